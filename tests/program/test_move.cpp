// Move (F6, Ctrl-F6, Shift-F6) through the file manager, checked on the bytes
// of every file of the installation afterwards; message and protocol moves
// through their managers' operations on panes opened directly.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bbsdata/records.h"
#include "move_model.h"
#include "dos/fault_injection.h"
#include "dos/text_helpers.h"
#include "transfer_fixture.h"

namespace {

using namespace transfer_test;
using namespace move_model;

// Cursor positions in the keys count from 0, areas and paths from 1: Position("A", 2, "A", 7)
// stands on areas 3 and 8, the numbers AreaMove is given. Groups are numbered from 0, so there
// both agree. A finished move takes the cursors one line down, here from 2 and 7 to 3 and 8,
// unless they are on the last entry.
struct MoveCase {
  const char* name;
  std::function<void(TransferTest&)> tweak;
  std::string keys;
  std::function<void(FileSnapshot&)> expect;
  // Both cursors' entries afterwards, and the kinds both panes end on (0: not checked).
  int leftAfter, rightAfter;
  uint8_t kindsAfter;
};

class MoveTest : public TransferTest {
 public:
  void RunCases(const std::vector<MoveCase>& cases) {
    for (const MoveCase& c : cases) {
      SCOPED_TRACE(c.name);
      // A case without a tweak must pass nullptr: a lambda around an empty std::function would
      // throw when called.
      Install(c.tweak ? std::function<void()>([&] { c.tweak(*this); }) : nullptr);
      // Copied after Install, so that what the tweak changed belongs to the starting point. The
      // model then edits this copy, and files the move should not touch are compared as well.
      FileSnapshot expected = before;
      c.expect(expected);
      EXPECT_EQ(RunFileManager(c.keys), 0);
      ExpectFiles(expected);
      EXPECT_EQ(int(Current(Panes[0])), c.leftAfter);
      EXPECT_EQ(int(Current(Panes[1])), c.rightAfter);
      if (c.kindsAfter) {
        EXPECT_EQ(Panes[0].kind, c.kindsAfter);
        EXPECT_EQ(Panes[1].kind, c.kindsAfter);
      }
      // The checks above read the cursors and kinds that the manager left in Panes, so the reset
      // has to wait until here.
      ResetGlobalState();
    }
  }
};

void Unchanged(FileSnapshot&) {}

// A free area with a stray list naming path 2, and a named area without one.
void StrayAndMissingLists(TransferTest& t) {
  // Area 15's list becomes a copy of area 2's, so files naming path 2 stand under a free record.
  // With area 6's list gone, the renumbering also meets a missing file and has to carry on.
  WriteHostFile(t.Host(HeaderFileOf(15)), ReadHostFile(t.Host(HeaderFileOf(2))));
  RemoveTree(t.Host(HeaderFileOf(6)));
}

// Area 1's second file gets a description of 3000 bytes at the end of its text file.
void LongDescription(TransferTest& t) {
  std::string text = ReadHostFile(t.Host(TextFileOf(1)));
  std::string headers = ReadHostFile(t.Host(HeaderFileOf(1)));
  std::string h = headers.substr(128, 128);
  // The new text starts where the text file ends now. This offset goes into the header's first
  // four bytes, lowest byte first (5000, hex 1388, becomes 88 13 00 00), and the length into the
  // word at 4.
  const uint32_t offset = uint32_t(text.size());
  for (int k = 0; k < 4; ++k) h[size_t(k)] = char((offset >> (8 * k)) & 0xFF);
  h = WithWord(h, 4, 3000);
  std::string description;
  // The letters repeat every 26 bytes, and 2048 is not a multiple of 26: byte 0 is A while byte
  // 2048 is U. A copy that began its second block of 2048 at the start again would not match.
  for (int i = 0; i < 3000; ++i) description.push_back(char('A' + i % 26));
  headers.replace(128, 128, h);
  WriteHostFile(t.Host(TextFileOf(1)), text + description);
  WriteHostFile(t.Host(HeaderFileOf(1)), headers);
}

TEST_F(MoveTest, FileManagerCases) {
  RunCases({
      {"F6 moves area 3 to 8 with its lists", nullptr, Position("A", 2, "A", 7) + F6,
       [](FileSnapshot& e) { AreaMove(e, 3, 8); }, 3, 8, FileAreas},
      {"F6 moves path 2 to 5 with every reference", StrayAndMissingLists, Position("P", 1, "P", 4) + F6,
       [](FileSnapshot& e) { PathMove(e, 2, 5); }, 2, 5, FilePaths},
      {"F6 moves group 2 to 6 and the areas' group bytes follow", nullptr, Position("", 2, "", 6) + F6,
       [](FileSnapshot& e) { GroupMove(e, 2, 6); }, 3, 7, FileGroups},
      {"F6 moves a file to the end of another area's list", nullptr, FileLists(1, 1, 2) + F6,
       [](FileSnapshot& e) { FileMove(e, 1, 1, 2); }, 2, 1, FileList},
      {"F6 moves a file to the end of its own list", nullptr, FileLists(1, 1, 1) + F6,
       [](FileSnapshot& e) { FileMove(e, 1, 1, 1); }, 2, 1, FileList},
      {"F6 moves a description longer than 2048 bytes whole", LongDescription, FileLists(1, 1, 3) + F6,
       [](FileSnapshot& e) { FileMove(e, 1, 1, 3); }, 2, 1, FileList},
      {"Ctrl-F6 moves area 4 and path 4 to 9, files of every path to 9", nullptr, Position("A", 3, "A", 8) + CtrlF6,
       [](FileSnapshot& e) { AreaWithPathMove(e, 4, 9); }, 4, 9, FileAreas},
      {"Ctrl-F6 from the area view to the path view", nullptr, Position("A", 3, "P", 8) + "c",
       [](FileSnapshot& e) { AreaWithPathMove(e, 4, 9); }, 4, 9, 0},
      {"Shift-F6 on the path view: the area first, then the path", nullptr, Position("P", 3, "P", 8) + ShiftF6,
       [](FileSnapshot& e) {
         // The area's record and lists already stand at 9 when the path move renumbers what names
         // path 4. On the area view the two steps go the other way round.
         AreaMove(e, 4, 9);
         PathMove(e, 4, 9);
       },
       4, 9, FilePaths},
      {"Shift-F6 on the area view: the path first, then the area", nullptr, Position("A", 3, "P", 8) + "Y",
       [](FileSnapshot& e) {
         PathMove(e, 4, 9);
         AreaMove(e, 4, 9);
       },
       4, 9, FileAreas},
      {"Shift-F6 with both cursors on the last entries keeps them", nullptr, Position("P", 19, "P", 19) + ShiftF6,
       Unchanged, 19, 19, FilePaths},
      {"Shift-F6 with the other cursor on the last entry keeps it there", nullptr, Position("P", 18, "P", 19) + ShiftF6,
       [](FileSnapshot& e) {
         AreaMove(e, 19, 20);
         PathMove(e, 19, 20);
       },
       19, 19, FilePaths},

      {"F6 from the area view to the path view does nothing", nullptr, Position("A", 2, "P", 7) + F6, Unchanged, 2, 7,
       0},
      {"Shift-F6 on the file groups does nothing", nullptr, Position("", 2, "", 6) + ShiftF6, Unchanged, 2, 6,
       FileGroups},
      {"Shift-F6 on file lists does nothing", nullptr, FileLists(1, 1, 2) + ShiftF6, Unchanged, 1, 0, FileList},

      {"F6 of an area onto itself keeps it and its lists", nullptr, Position("A", 4, "A", 4) + F6, Unchanged, 5, 5,
       FileAreas},
      {"F6 of a path onto itself keeps it", nullptr, Position("P", 4, "P", 4) + F6, Unchanged, 5, 5, FilePaths},
      {"F6 of a group onto itself keeps it", nullptr, Position("", 3, "", 3) + F6, Unchanged, 4, 4, FileGroups},
      {"Ctrl-F6 onto the same number in the other view keeps both", nullptr, Position("P", 4, "A", 4) + CtrlF6,
       Unchanged, 5, 5, 0},
      {"Shift-F6 onto the same number keeps both, cursors one down", nullptr, Position("A", 4, "A", 4) + ShiftF6,
       Unchanged, 5, 5, FileAreas},

      {"F6 of an area from past the end of FILES.EZY moves a free entry",
       [](TransferTest& t) { t.Truncate(FilesEzy, 16 * 128); }, Position("A", 17, "A", 2) + F6,
       [](FileSnapshot& e) { AreaMove(e, 18, 3); }, 18, 3, FileAreas},
      {"F6 of an area to past the end extends FILES.EZY with free records",
       [](TransferTest& t) { t.Truncate(FilesEzy, 16 * 128 + 40); }, Position("A", 1, "A", 19) + F6,
       [](FileSnapshot& e) {
         // The file was cut to 16 records and 40 bytes of the next. The model drops that torn
         // piece, 2088 bytes down to 2048, before the area move adds whole records behind it.
         e[FilesEzy].resize(16 * 128);
         AreaMove(e, 2, 20);
       },
       2, 19, FileAreas},
      {"F6 of a path to past the end extends FILEPATH.EZY", [](TransferTest& t) { t.Truncate(FilePathEzy, 12 * 256); },
       Position("P", 1, "P", 16) + F6, [](FileSnapshot& e) { PathMove(e, 2, 17); }, 2, 17, FilePaths},
  });
}

// A write error stops the move half way so that its progress lines can be read from the screen.
// The keys hold no F6: they place the cursors, and the manager ends when they are used up. The
// fault is armed after that, so its count begins with the move itself.
TEST_F(MoveTest, ProgressLinesShowWhileAPathMoveRuns) {
  Install();
  StartProgram();
  PushKeys(Position("P", 1, "P", 4));
  try {
    FileManager();
  } catch (const KeyScriptExhausted&) {
  }
  // The third write is area 2's own record (after the target path and
  // area 1's file naming path 2): the progress lines then name area 2.
  ArmFileFault({FileOp::Write, 3, 101, false});
  EXPECT_THROW(OnActivePane(MoveSingle), RunTimeError);
  EXPECT_EQ(Text(20, 4, 37), "MOViNG PATH-ENTRY #2 to PATH-ENTRY #5");
  EXPECT_EQ(Text(20, 5, 27), "FIXING FILES IN AREA #00002");
}

TEST_F(MoveTest, AGroupAboveIndex255IsRefusedUntilTheNextKey) {
  // 300 records of 48 bytes make index 256 a real entry, so the refusal comes from the number and
  // not from the end of the file.
  Install([&] {
    std::string groups = ReadHostFile(Host("FILEGRP.EZY"));
    groups.resize(300 * 48, '\0');
    WriteHostFile(Host("FILEGRP.EZY"), groups);
  });
  const std::string keys = Position("", 2, "", 256) + F6;
  // The script stops at the refusal, so the message is still up when the text is read. The second
  // run adds one key, which clears it.
  EXPECT_EQ(RunFileManager(keys), 0);
  EXPECT_EQ(Text(20, 4, 45), "GROUP NUMBERS ABOVE 255 CANNOT BE REFERRED TO");
  ExpectFiles(before);
  ResetGlobalState();

  EXPECT_EQ(RunFileManager(keys + "x"), 0);
  ExpectFiles(before);
  EXPECT_EQ(Current(Panes[0]), 2u);  // no finish: the cursors stay
  EXPECT_EQ(Current(Panes[1]), 256u);
  EXPECT_EQ(Text(20, 4, 45).find("GROUP NUMBERS"), std::string::npos);
  ResetGlobalState();

  // Index 255 is still a group byte.
  FileSnapshot expected = before;
  // 255 is the largest number one byte holds. No new Install is needed, as the refused runs left
  // the files equal to `before`.
  GroupMove(expected, 2, 255);
  EXPECT_EQ(RunFileManager(Position("", 2, "", 255) + F6), 0);
  ExpectFiles(expected);
}

TEST_F(MoveTest, AFileMoveGrowsOnlyTheOtherPanesList) {
  Install();
  EXPECT_EQ(RunFileManager(FileLists(1, 1, 1) + F6), 0);
  // Both panes show area 1's list. The file is added behind index 5, and the target pane's end
  // moves to 6 while the active pane keeps its old one. Row 13 is the second pane line, where the
  // file was and a free entry now stands.
  EXPECT_EQ(Panes[0].lastIndex, 5);
  EXPECT_EQ(Panes[1].lastIndex, 6);
  EXPECT_EQ(Text(2, 13, 10), " [UnUsed] ");
}

struct DirectMove {
  const char* name;
  uint8_t kind;
  uint16_t s, t;
  std::function<void(const TransferTest&, FileSnapshot&)> expect;
};

TEST_F(MoveTest, RecordMovesOfTheOtherManagersKinds) {
  // Builds the expectation for moving one record. The source is read and put in place before it is
  // freed; the other way round the blank record would be copied. The inner closure captures by
  // value because it outlives this call.
  auto record = [](const char* file, size_t size, int s, int t) {
    return [=](const TransferTest&, FileSnapshot& e) {
      PutRecord(e, file, size_t(t), RecordOrFree(e, file, s, size));
      Free(e, file, s, size);
    };
  };
  // The move onto itself has its own empty expectation: `record` with s equal to t would write the
  // record and then free it.
  const DirectMove cases[] = {
      {"message group 1 to 3", MessageGroups, 1, 3, record("MSGGRP.EZY", 48, 1, 3)},
      {"message area 2 to 4, its message files stay", MessageAreas, 1, 3, record("MESSAGES.EZY", 272, 1, 3)},
      {"protocol 2 to 9", Protocols, 1, 8, record("PROTOCOL.EZY", 478, 1, 8)},
      {"protocol 2 onto itself", Protocols, 1, 1, [](const TransferTest&, FileSnapshot&) {}},
      {"VX-APPL record 1 to 5", AddOnAppl, 0, 4, record("VX-APPL.BBS", 700, 0, 4)},
      {"VX-one record 7 to 2", AddOnOne, 6, 1, record("VX-one.dat", 182, 6, 1)},
      {"VX-kick record 2 to 4", AddOnKick, 1, 3, record("VX-kick.BBS", 500, 1, 3)},
  };
  for (const DirectMove& c : cases) {
    SCOPED_TRACE(c.name);
    Install();
    FileSnapshot expected = before;
    c.expect(*this, expected);
    OpenBoth(c.kind, c.s, c.t);
    OnActivePane(MoveOneToOne);  // the mode means nothing outside the area lists
    ExpectFiles(expected);
    EXPECT_EQ(Current(Panes[0]), uint32_t(c.s + 1));
    ResetGlobalState();
  }
}

}  // namespace
