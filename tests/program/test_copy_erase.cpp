// Copy (F5 and its variants) and erase (F8) run through the file manager, or
// on panes opened directly for the kinds of the other managers, each checked
// on the bytes of every file of the installation afterwards.
#include <cstring>
#include <functional>
#include <string>

#include "bbsdata/records.h"
#include "dos/fault_injection.h"
#include "dos/text_helpers.h"

#include "transfer_fixture.h"

namespace {

using namespace transfer_test;

const char* const FilesEzy = "FILES.EZY";
const char* const FilePathEzy = "FILEPATH.EZY";

// One run of the file manager: `keys` are typed on a fresh installation, and `expect` edits a copy
// of the snapshot into the state the files must have afterwards.
struct KeyCase {
  const char* name;
  std::function<void(TransferTest&)> tweak;  // before the snapshot, may be empty
  std::string keys;
  // Called before the keys run, so the records it reads through the fixture are still the
  // originals.
  std::function<void(const TransferTest&, FileSnapshot&)> expect;
};

class CopyEraseTest : public TransferTest {
 public:
  // Each case gets its own installation and is compared over all files, so an unwanted write
  // elsewhere fails it too. The trace puts the case's name into the failure message.
  void RunCases(const std::vector<KeyCase>& cases) {
    for (const KeyCase& c : cases) {
      SCOPED_TRACE(c.name);
      // The tweak runs inside Install, so its changes are part of `before` and do not count as
      // differences. A case without one passes nullptr.
      Install(c.tweak ? std::function<void()>([&] { c.tweak(*this); }) : nullptr);
      FileSnapshot expected = before;
      c.expect(*this, expected);
      EXPECT_EQ(RunFileManager(c.keys), 0);
      ExpectFiles(expected);
      // Clears the program's state so that the next case does not start with this one's panes and
      // cursors.
      ResetGlobalState();
    }
  }
};

// The expected result of copying area `from` to `to`, both counted from 1: the same record, but
// with the target's number as path number. Area 5 copied to 7 is record 4 put at record 6 with 7
// at offset 41.
void CopyArea(const TransferTest& t, FileSnapshot& e, int from, int to) {
  std::string r = t.Rec(FilesEzy, size_t(from - 1), 128);
  // A source past the end or only half there counts as free. The path number is still written, so
  // the target is not all zeros: 18 copied to 3 leaves zeros with 3 at offset 41.
  if (r.size() < 128) r = Zeros(128);
  PutRecord(e, FilesEzy, size_t(to - 1), WithWord(r, 41, uint16_t(to)));
}

// For cases where the snapshot must come out unchanged.
void Nothing(const TransferTest&, FileSnapshot&) {}

// Position counts entries from 0, so "A", 4 is area 5 and "P", 2 is path 3; groups are themselves
// numbered from 0. Cases with the same index on both sides check the rule that a copy onto itself
// writes nothing.
TEST_F(CopyEraseTest, FileManagerCases) {
  RunCases({
      {"F5 copies area 5 to 7 with its new path number", nullptr, Position("A", 4, "A", 6) + F5,
       [](const TransferTest& t, FileSnapshot& e) { CopyArea(t, e, 5, 7); }},
      {"Shift-F5 copies as F5", nullptr, Position("A", 4, "A", 6) + ShiftF5,
       [](const TransferTest& t, FileSnapshot& e) { CopyArea(t, e, 5, 7); }},
      {"Ctrl-F5 typed as b copies as F5", nullptr, Position("A", 4, "A", 6) + "b",
       [](const TransferTest& t, FileSnapshot& e) { CopyArea(t, e, 5, 7); }},
      {"F5 copies path 3 to 9 with its own number", nullptr, Position("P", 2, "P", 8) + F5,
       [](const TransferTest& t, FileSnapshot& e) {
         // Record 2 goes to record 8, and only the word at 133 differs from the source: it becomes
         // 9, the target's number.
         PutRecord(e, FilePathEzy, 8, WithWord(t.Rec(FilePathEzy, 2, 256), 133, 9));
       }},
      {"F5 copies group 0 to 3, no area changes", nullptr, Position("", 0, "", 3) + F5,
       [](const TransferTest& t, FileSnapshot& e) { PutRecord(e, "FILEGRP.EZY", 3, t.Rec("FILEGRP.EZY", 0, 48)); }},
      {"F5 from areas to paths does nothing", nullptr, Position("A", 4, "P", 6) + F5, Nothing},
      {"F5 in file lists does nothing", nullptr, FileLists(1, 1, 2) + F5, Nothing},
      // Onto its own position (the same record in both panes) F5 writes
      // nothing: not its own number into the record, no free records.
      {"F5 on one area onto itself keeps its path number",
       [](TransferTest& t) {
         std::string files = ReadHostFile(t.Host(FilesEzy));
         // A copy would store 8 here, so a path number of 3 makes an unwanted write visible.
         files[7 * 128 + 41] = 3;  // area 8 pointing at path 3
         WriteHostFile(t.Host(FilesEzy), files);
       },
       Position("A", 7, "A", 7) + F5, Nothing},
      {"F5 on one path onto itself keeps its own number",
       [](TransferTest& t) {
         std::string paths = ReadHostFile(t.Host(FilePathEzy));
         // As above, a write would turn the 4 into 9.
         paths[8 * 256 + 133] = 4;  // path 9 numbered 4
         WriteHostFile(t.Host(FilePathEzy), paths);
       },
       Position("P", 8, "P", 8) + F5, Nothing},
      {"F5 past the end of FILES.EZY onto itself does not extend it",
       [](TransferTest& t) { t.Truncate(FilesEzy, 16 * 128); }, Position("A", 18, "A", 18) + F5, Nothing},
      {"F5 from past the end of FILES.EZY clears the target", [](TransferTest& t) { t.Truncate(FilesEzy, 16 * 128); },
       Position("A", 17, "A", 2) + F5, [](const TransferTest& t, FileSnapshot& e) { CopyArea(t, e, 18, 3); }},
      {"F5 to past the end of FILES.EZY extends it with free records",
       [](TransferTest& t) { t.Truncate(FilesEzy, 16 * 128); }, Position("A", 1, "A", 19) + F5,
       [](const TransferTest& t, FileSnapshot& e) { CopyArea(t, e, 2, 20); }},
      {"F5 over a half record at the end overwrites it from its start",
       [](TransferTest& t) { t.Truncate(FilesEzy, 16 * 128 + 50); }, Position("A", 1, "A", 16) + F5,
       [](const TransferTest& t, FileSnapshot& e) {
         // 16 * 128 + 50 is 2098 bytes. The 50 odd bytes go first, so that record 17 starts at
         // 2048 and the file ends at 2176.
         e[FilesEzy].resize(16 * 128);
         CopyArea(t, e, 2, 17);
       }},
      {"F5 from a half record copies a free entry", [](TransferTest& t) { t.Truncate(FilesEzy, 16 * 128 + 50); },
       Position("A", 16, "A", 1) + F5, [](const TransferTest& t, FileSnapshot& e) { CopyArea(t, e, 17, 2); }},

      {"F8 on area 12 clears it and deletes its lists", nullptr, Position("A", 11, "A", 0) + F8,
       [](const TransferTest&, FileSnapshot& e) {
         // The record becomes zeros and the file keeps its length. The lists must be gone from the
         // disk, not merely empty, hence erase.
         PutRecord(e, FilesEzy, 11, Zeros(128));
         e.erase(HeaderFileOf(12));
         e.erase(TextFileOf(12));
       }},
      {"F8 on path 5 clears it, areas keep the number", nullptr, Position("P", 4, "A", 0) + F8,
       [](const TransferTest&, FileSnapshot& e) { PutRecord(e, FilePathEzy, 4, Zeros(256)); }},
      {"F8 on a file marks it deleted, all else kept", nullptr, FileLists(1, 1, 2) + F8,
       [](const TransferTest& t, FileSnapshot& e) {
         // Index 1 is the second file of area 1. The OR keeps the other flags of byte 6, so 0x01
         // would become 0x21, and the text file is untouched.
         std::string h = t.Rec(HeaderFileOf(1), 1, 128);
         PutRecord(e, HeaderFileOf(1), 1, WithByte(h, 6, uint8_t(h[6] | 0x20)));
       }},
      {"F8 on the file groups changes nothing", nullptr, Position("", 2, "", 2) + F8, Nothing},
      {"F8 past the end of FILES.EZY writes nothing but deletes the lists",
       [](TransferTest& t) { t.Truncate(FilesEzy, 16 * 128); }, Position("A", 17, "A", 0) + F8,
       [](const TransferTest&, FileSnapshot& e) {
         // With 16 records left, area 18 has no record to clear, and FILES.EZY must not grow for
         // it; its lists go all the same.
         e.erase(HeaderFileOf(18));
         e.erase(TextFileOf(18));
       }},
      {"Repeated F8 clears a run of areas", nullptr, Position("A", 5, "A", 0) + F8 + F8 + F8,
       [](const TransferTest&, FileSnapshot& e) {
         // F8 moves the cursor one entry down, so three presses from index 5 clear areas 6, 7 and
         // 8 without an arrow key.
         for (int area = 6; area <= 8; ++area) {
           PutRecord(e, FilesEzy, size_t(area - 1), Zeros(128));
           e.erase(HeaderFileOf(area));
           e.erase(TextFileOf(area));
         }
       }},
  });
}

// Checks the panes rather than the files: after the copy the cursors have gone from 4 to 5 and
// from 6 to 7.
TEST_F(CopyEraseTest, CopyShowsTheTargetAndMovesBothCursors) {
  Install();
  EXPECT_EQ(RunFileManager(Position("A", 4, "A", 6) + F5), 0);
  EXPECT_EQ(Current(Panes[0]), 5u);
  EXPECT_EQ(Current(Panes[1]), 7u);
  FileAreaRecord area5;
  std::memcpy(area5.data(), Rec(FilesEzy, 4, 128).data(), 128);
  // The right pane must already show the copied record: the target's number 7 with the name of
  // area 5.
  EXPECT_EQ(Text(42, 18, 38), PadRight(" #00007-" + area5.areaName(), 38));
}

// The line is only on the screen during the copy, so the copy is stopped half-way by a failing
// read and the screen is read then.
TEST_F(CopyEraseTest, CopyProgressLineIsShownWhileItRuns) {
  Install();
  StartProgram();
  PushKeys(Position("A", 4, "A", 6));
  // Running out of keys is expected here: it leaves the manager with both panes open and the
  // cursors on areas 5 and 7. The fault is armed only afterwards, so that it meets the copy and
  // not the reads made while opening.
  try {
    FileManager();
  } catch (const KeyScriptExhausted&) {
  }
  // Reading record 5 fails: the progress line is what the screen shows then.
  ArmFileFault({FileOp::Read, 1, 100, false});
  EXPECT_THROW(OnActivePane(CopyEntry), RunTimeError);
  EXPECT_EQ(Text(20, 4, 25), "COPYING AREA #5to AREA #7");
  // The read fails before anything is written, so no file may differ.
  ExpectFiles(before);
}

// One operation called on open panes without keys, for kinds the file manager does not show.
// Besides the files it checks how the panes follow the change.
struct DirectCase {
  const char* name;
  uint8_t kind;
  std::function<void(TransferTest&)> tweak;
  // Cursor positions of the left and right pane, counted from 0; an erase works on `s` alone.
  uint16_t s, t;
  std::function<void(const TransferTest&, FileSnapshot&)> expect;
  // After the erase or copy: the left cursor's entry and both lastIndex values.
  int cursorAfter, leftLast, rightLast;
};

class DirectTransferTest : public TransferTest {
 public:
  // Both panes show the same kind, so a file cut shorter must lower lastIndex in both. The tweak
  // has to come before OpenBoth, because a pane keeps the lastIndex it found on opening.
  void RunCases(const std::vector<DirectCase>& cases, TransferOperation operation) {
    for (const DirectCase& c : cases) {
      SCOPED_TRACE(c.name);
      Install(c.tweak ? std::function<void()>([&] { c.tweak(*this); }) : nullptr);
      FileSnapshot expected = before;
      c.expect(*this, expected);
      OpenBoth(c.kind, c.s, c.t);
      OnActivePane(operation);
      ExpectFiles(expected);
      EXPECT_EQ(int(Current(Panes[0])), c.cursorAfter);
      EXPECT_EQ(int(Panes[0].lastIndex), c.leftLast);
      EXPECT_EQ(int(Panes[1].lastIndex), c.rightLast);
      ResetGlobalState();
    }
  }
};

// Cuts a half record at the end off as well: 4 * 500 + 77 bytes kept to 3 records are 1500.
std::string KeepRecords(const std::string& file, size_t records, size_t size) { return file.substr(0, records * size); }

// Erasing the last add-on record shortens the file, while one in the middle becomes zeros and the
// cursor moves on. Protocols are never cut off: their lastIndex stays 59 however short the file
// is, and the cursor moves on even when nothing was written.
TEST_F(DirectTransferTest, EraseOfProtocolsAndAddOnRecords) {
  RunCases(
      {
          {"the last of four VX-kick records is cut off", AddOnKick, nullptr, 3, 0,
           [](const TransferTest&, FileSnapshot& e) { e["VX-kick.BBS"] = KeepRecords(e["VX-kick.BBS"], 3, 500); }, 2, 2,
           2},
          {"the last of two: one record left", AddOnKick, [](TransferTest& t) { t.Truncate("VX-kick.BBS", 2 * 500); },
           1, 1, [](const TransferTest&, FileSnapshot& e) { e["VX-kick.BBS"] = KeepRecords(e["VX-kick.BBS"], 1, 500); },
           0, 0, 0},
          {"the only record: the file is empty, lastIndex stays 0", AddOnAppl,
           [](TransferTest& t) { t.Truncate("VX-APPL.BBS", 700); }, 0, 0,
           [](const TransferTest&, FileSnapshot& e) { e["VX-APPL.BBS"] = ""; }, 0, 0, 0},
          {"a middle record becomes free, the file keeps its length", AddOnOne, nullptr, 3, 0,
           [](const TransferTest&, FileSnapshot& e) { PutRecord(e, "VX-one.dat", 3, Zeros(182)); }, 4, 7, 7},
          {"the last record of a file with a half record behind it", AddOnKick,
           [](TransferTest& t) { t.Truncate("VX-kick.BBS", 4 * 500 + 77); }, 3, 0,
           [](const TransferTest&, FileSnapshot& e) { e["VX-kick.BBS"] = KeepRecords(e["VX-kick.BBS"], 3, 500); }, 2, 2,
           2},
          {"a protocol becomes zeros", Protocols, nullptr, 1, 0,
           [](const TransferTest&, FileSnapshot& e) { PutRecord(e, "PROTOCOL.EZY", 1, Zeros(478)); }, 2, 59, 59},
          {"a protocol past the end of the file writes nothing", Protocols,
           [](TransferTest& t) { t.Truncate("PROTOCOL.EZY", 3 * 478); }, 10, 0,
           [](const TransferTest&, FileSnapshot&) {}, 11, 59, 59},
      },
      EraseEntry);
}

// The panes still believe in four records when the file has only two, so the entry under the
// cursor no longer exists.
TEST_F(DirectTransferTest, EraseOfTheLastAddOnRecordAfterTheFileShrankWritesNothing) {
  Install();
  OpenBoth(AddOnKick, 3, 3);
  Truncate("VX-kick.BBS", 2 * 500);
  // The snapshot is taken again because the cut was made after Install; the old one would still
  // hold four records.
  before = TakeSnapshot(dir);
  OnActivePane(EraseEntry);
  ExpectFiles(before);
  EXPECT_EQ(Panes[0].lastIndex, 3);
  EXPECT_EQ(Panes[1].lastIndex, 3);
}

// The panes show different add-on files here. Cutting VX-kick.BBS lowers the left lastIndex from 3
// to 2, and the right pane keeps its 5.
TEST_F(DirectTransferTest, EraseOnlyInTheOtherPaneOfTheSameKindLowersItsLastIndex) {
  Install();
  StartProgram();
  OpenPane(Panes[0], AddOnKick);
  OpenPane(Panes[1], AddOnAppl);
  Place(Panes[0], 3);
  OnActivePane(EraseEntry);
  EXPECT_EQ(Panes[0].lastIndex, 2);
  EXPECT_EQ(Panes[1].lastIndex, 5);
}

// Unlike areas and paths, these records hold no number to adjust and are copied byte for byte.
// Only the left cursor is checked; it moves on by one.
TEST_F(DirectTransferTest, CopyOfProtocolsAndAddOnRecords) {
  RunCases(
      {
          {"protocol 1 to 8", Protocols, nullptr, 0, 7,
           [](const TransferTest& t, FileSnapshot& e) {
             PutRecord(e, "PROTOCOL.EZY", 7, t.Rec("PROTOCOL.EZY", 0, 478));
           },
           1, 59, 59},
          {"protocol 2 to 10 past the end extends the file", Protocols,
           [](TransferTest& t) { t.Truncate("PROTOCOL.EZY", 3 * 478); }, 1, 9,
           [](const TransferTest& t, FileSnapshot& e) {
             // The file grows from 3 records to 10, 4780 bytes, with the copy as its last record.
             PutRecord(e, "PROTOCOL.EZY", 9, t.Rec("PROTOCOL.EZY", 1, 478));
           },
           2, 59, 59},
          {"VX-one record 1 to 4", AddOnOne, nullptr, 0, 3,
           [](const TransferTest& t, FileSnapshot& e) { PutRecord(e, "VX-one.dat", 3, t.Rec("VX-one.dat", 0, 182)); },
           1, 7, 7},
      },
      CopyEntry);
}

}  // namespace
