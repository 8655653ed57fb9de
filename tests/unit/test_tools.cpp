// The tools' pieces that need no whole program: the confirmed change of a
// field, the scrolling output window, the uploader comparison on
// damaged records.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bbsdata/records.h"
#include "panes/pane.h"
#include "dos/dos_file.h"
#include "terminal/video.h"
#include "sample_writer.h"
#include "dos/text_helpers.h"
#include "startup/global_state.h"
#include "test_support.h"
#include "journal/journal_change_hook.h"
#include "journal/undo_journal.h"
#include "tools/made_revision_lines.h"
#include "tools/output_window.h"
#include "tools/record_revision.h"
#include "tools/tools.h"

namespace {

using Rec = RecordBytes<16>;

class RecordRevision : public ::testing::Test {
 protected:
  std::string dir, host, dos;
  DosFile f;
  void SetUp() override {
    dir = MakeTempDir();
    host = dir + "/REC.DAT";
    dos = SampleDosDirectory(dir) + "REC.DAT";
    WriteHostFile(host, std::string(16, 'a') + std::string(16, 'b') + std::string(16, 'c'));
    ASSERT_EQ(OpenFile(f, dos, OpenMode::ReadWriteDenyNone, 16), 0);
    timespec old[2] = {{946684800, 0}, {946684800, 0}};
    utimensat(AT_FDCWD, host.c_str(), old, 0);
  }
  void TearDown() override {
    CloseFile(f);
    RemoveTree(dir);
  }
  bool Written() {
    struct stat st;
    stat(host.c_str(), &st);
    return st.st_mtim.tv_sec != 946684800;
  }
};

// The tool saw record 1 as sixteen 'b's and changes bytes 4 to 7 of it
// (a field at 2..9 that must still hold what it saw); meanwhile the BBS
// may have written the record.
TEST_F(RecordRevision, OnlyTheChangedBytesAreWrittenAndOnlyWhileTheFieldHoldsWhatWasSeen) {
  struct Case {
    const char* what;
    std::string bbsWrote;  // record 1 on disk when the tool writes
    bool qualifies;
    std::string changeTo;  // bytes 4..7 of the tool's copy
    bool result;
    std::string after;  // record 1 afterwards
  } cases[] = {
      {"untouched since", std::string(16, 'b'), true, "XXXX", true, "bbbbXXXXbbbbbbbb"},
      {"the BBS wrote other bytes", "BBbbbbbbbbBBBBBB", true, "XXXX", true, "BBbbXXXXbbBBBBBB"},
      {"the BBS wrote the field", "bbbbbbbbbZbbbbbb", true, "XXXX", false, "bbbbbbbbbZbbbbbb"},
      {"no longer qualifies", std::string(16, 'b'), false, "XXXX", false, std::string(16, 'b')},
      {"same bytes", std::string(16, 'b'), true, "bbbb", true, std::string(16, 'b')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteHostFile(host, std::string(16, 'a') + c.bbsWrote + std::string(16, 'c'));
    Rec seen;
    seen.bytes.fill('b');
    const bool result = ReviseField(f, 1, seen, 2, 8, [&](Rec& r) {
      for (size_t i = 0; i < 4; ++i) r.SetByte(4 + i, uint8_t(c.changeTo[i]));
      // Outside the field: never written.
      r.SetByte(15, 'Q');
      return c.qualifies;
    });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(ReadHostFile(host), std::string(16, 'a') + c.after + std::string(16, 'c'));
  }
}

TEST_F(RecordRevision, ARecordReadAfreshIsChangedAsItIsNow) {
  // The BBS rewrote record 1 after the tool had looked at it.
  WriteHostFile(host, std::string(16, 'a') + "BBS-CHANGED-IT.." + std::string(16, 'c'));
  std::string seen;
  EXPECT_TRUE(ReviseRecord<Rec>(f, 1, [&](Rec& r) {
    seen.assign(reinterpret_cast<const char*>(r.data()), 16);
    r.SetByte(0, 'X');
    return true;
  }));
  EXPECT_EQ(seen, "BBS-CHANGED-IT..");
  EXPECT_EQ(ReadHostFile(host), std::string(16, 'a') + "XBS-CHANGED-IT.." + std::string(16, 'c'));
  WriteHostFile(host, std::string(16, 'a') + std::string(8, 'b'));
  bool called = false;
  EXPECT_FALSE(ReviseRecord<Rec>(f, 1, [&](Rec&) { return called = true; }));
  EXPECT_FALSE(called);
}

TEST_F(RecordRevision, NothingIsWrittenUnlessTheBytesChange) {
  Rec seen;
  seen.bytes.fill('b');
  EXPECT_TRUE(ReviseField(f, 1, seen, 0, 16, [](Rec&) { return true; }));
  EXPECT_FALSE(ReviseField(f, 1, seen, 0, 16, [](Rec& r) {
    r.SetByte(0, 'X');
    return false;
  }));
  EXPECT_FALSE(Written());
}

TEST_F(RecordRevision, ARecordCutOffMeanwhileIsLeftAlone) {
  WriteHostFile(host, std::string(16, 'a') + std::string(8, 'b'));
  Rec seen;
  seen.bytes.fill('b');
  EXPECT_FALSE(ReviseField(f, 1, seen, 0, 16, [](Rec& r) {
    r.SetByte(12, 'X');
    return true;
  }));
  EXPECT_EQ(ReadHostFile(host), std::string(16, 'a') + std::string(8, 'b'));
}

class OutputWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGlobalState();
    Panes[1].column = 42;
  }
  void TearDown() override { ResetGlobalState(); }
};

TEST_F(OutputWindow, LinesScrollUpInTheRightPanesListAreaOnly) {
  for (int y = 1; y <= 25; ++y) {
    PutCell(41, uint8_t(y), '|', 7);
    PutCell(80, uint8_t(y), '|', 7);
  }
  for (int i = 1; i <= 11; ++i) ShowOutputLine("changed FILE" + std::to_string(i) + ".ZIP");
  // The newest line ends the line, so the bottom row is the fresh blank one.
  EXPECT_EQ(Row(21, 42, 79), std::string(38, ' '));
  EXPECT_EQ(Row(20, 42, 79), PadRight("changed FILE11.ZIP", 38));
  EXPECT_EQ(Row(12, 42, 79), PadRight("changed FILE3.ZIP", 38));
  EXPECT_EQ(Row(11, 41, 80), std::string(1, '|') + std::string(38, ' ') + "|");
  for (int y = 1; y <= 25; ++y) {
    EXPECT_EQ(Row(y, 41, 41), "|") << y;
    EXPECT_EQ(Row(y, 80, 80), "|") << y;
  }
  // The whole screen is the text window again.
  EXPECT_EQ(Crt.winX1, 1);
  EXPECT_EQ(Crt.winY1, 1);
  EXPECT_EQ(Crt.winX2, 80);
  EXPECT_EQ(Crt.winY2, 25);
}

TEST_F(OutputWindow, LongLinesWrapAndControlBytesShowAsGlyphs) {
  const std::string path = "changed D:\\" + std::string(40, 'P') + "\\FILES.BBS";  // 61 characters
  ShowOutputLine(path);
  ShowOutputLine(std::string("a\nb\x1B[2Jc\x07\r\bd", 11));
  EXPECT_EQ(Row(18, 42, 79), path.substr(0, 38));
  EXPECT_EQ(Row(19, 42, 79), PadRight(path.substr(38), 38));
  EXPECT_EQ(Row(20, 42, 79), PadRight(std::string("a\nb\x1B[2Jc\x07\r\bd", 11), 38));
  EXPECT_EQ(Row(21, 42, 79), std::string(38, ' '));
}

// A report draws only what the window still shows, and draws it as line
// after line of ShowOutputLine would have: same cells, same attributes, the
// same text window and cursor after it.
TEST_F(OutputWindow, AReportLeavesTheWindowAsLineByLineDrawingDoes) {
  auto lineText = [](int i) {
    std::string t = "changed FILE" + std::to_string(i) + ".ZIP";
    if (i % 7 == 3) t += std::string(40 + i % 30, char('A' + i % 26));  // wraps onto a second row or a third
    return t;
  };
  for (const int lines : {0, 1, 5, 9, 10, 11, 12, 25, 240}) {
    ResetGlobalState();
    Panes[1].column = 42;
    for (int i = 0; i < lines; ++i) {
      TextAttr(uint8_t(0x07 + i % 3 * 0x10));
      ShowOutputLine(lineText(i));
    }
    const std::vector<uint8_t> drawn(VideoMemory, VideoMemory + VideoBytes);
    const CrtState crt = Crt;
    ResetGlobalState();
    Panes[1].column = 42;
    {
      OutputReport report;
      for (int i = 0; i < lines; ++i) {
        TextAttr(uint8_t(0x07 + i % 3 * 0x10));
        report.Line("changed ", lineText(i).substr(8));
      }
    }
    EXPECT_EQ(std::vector<uint8_t>(VideoMemory, VideoMemory + VideoBytes), drawn) << lines << " lines";
    EXPECT_EQ(Crt.textAttr, crt.textAttr);
    EXPECT_EQ(Crt.curX, crt.curX);
    EXPECT_EQ(Crt.curY, crt.curY);
    EXPECT_EQ(Crt.winX2, crt.winX2);
    EXPECT_EQ(Crt.winY2, crt.winY2);
  }
}

// #08's status rows: as they always were where the counts are small, and
// every count in full, inside the status area, where they are not.
TEST(CheckStatusRows, FitTheStatusAreaWhateverTheCounts) {
  const ShortString keys = "ENTER SHOW THE ENTRY   ESC BACK TO THE TOOLS";
  EXPECT_EQ(CheckStatusRows({"CHECKED 20 AREAS"}, 1, 0, 2, 2),
            (std::vector<ShortString>{"CHECKED 20 AREAS", "O OFFLINE (1 MISSING)  R REMOVE  B ONLINE (0 BACK)",
                                      "S SIZES (2)  A ADOPT (2 EXTRA)", keys}));
  EXPECT_EQ(CheckStatusRows({}, 0, 0, 0, 0)[0], "") << "no message: row 4 stays blank";
  EXPECT_EQ(CheckStatusRows({"109336 CHANGED", "3 ALREADY SO"}, 109336, 0, 0, 0),
            (std::vector<ShortString>{"109336 CHANGED, 3 ALREADY SO",
                                      "O OFFLINE (109336 MISSING)  R REMOVE  B ONLINE (0 BACK)",
                                      "S SIZES (0)  A ADOPT (0 EXTRA)", keys}));
  const uint64_t most = UINT64_MAX;
  const struct {
    std::vector<ShortString> message;
    uint64_t missing, back, sizes, extra;
  } cases[] = {
      {{"4294967295 CHANGED", "4294967295 ALREADY SO", "4294967295 CHANGED SINCE - LEFT ALONE"},
       4294967295u,
       4294967295u,
       4294967295u,
       7},
      {{"STOPPED: 65535 OF 65535 AREAS CHECKED"}, most, most, most, 7},
      {{"1 CHANGED", "2 ALREADY SO", "3 CHANGED SINCE - LEFT ALONE"}, most, 0, most, 7},
  };
  for (const auto& c : cases) {
    const std::vector<ShortString> rows = CheckStatusRows(c.message, c.missing, c.back, c.sizes, c.extra);
    std::string all;
    for (const ShortString& r : rows) {
      EXPECT_LE(r.size(), 57u) << r;
      all += r + "|";
    }
    EXPECT_LE(rows.size(), 4u) << all;
    EXPECT_NE(all.find("(" + std::to_string(c.missing) + " MISSING)"), std::string::npos) << all;
    EXPECT_NE(all.find("(" + std::to_string(c.back) + " BACK)"), std::string::npos) << all;
    EXPECT_NE(all.find("S SIZES (" + std::to_string(c.sizes) + ")"), std::string::npos) << all;
    EXPECT_NE(all.find("A ADOPT (" + std::to_string(c.extra) + " EXTRA)"), std::string::npos) << all;
    EXPECT_NE(all.find(c.message[0]), std::string::npos) << "the message's first piece stays: " << all;
  }
}

TEST(UploaderMatches, ComparesTheWholeUpperCasedNameWithinItsCapacity) {
  struct Case {
    std::string stored;
    uint8_t lengthByte;  // 0: the stored text's own length
    std::string from;
    bool matches;
  } cases[] = {
      {"Sysop", 0, "SYSOP", true},
      {"sYsOp", 0, "SYSOP", true},
      {"Sysop2", 0, "SYSOP", false},
      {"Sys", 0, "SYSOP", false},
      {"", 0, "", true},
      {"\x84gir", 0, "\x84GIR", true},
      {"\x84gir", 0, "\x8EGIR", false},
      {std::string(35, 'z'), 200, std::string(35, 'Z'), true},  // a length byte past the field counts as 35
  };
  for (const Case& c : cases) {
    FileHeaderRecord r;
    r.setUploader(c.stored);
    if (c.lengthByte) r.SetByte(35, c.lengthByte);
    EXPECT_EQ(UploaderMatches(r.data(), c.from), c.matches) << c.stored << " / " << c.from;
  }
}

}  // namespace

namespace {

class MadeLines : public RecordRevision {
 protected:
  void SetUp() override {
    RecordRevision::SetUp();
    ResetGlobalState();
    Panes[1].column = 42;
    SetJournalInstallation(dir);
  }
  void TearDown() override {
    ResetGlobalState();
    RemoveTree(JournalDirectory());
    RecordRevision::TearDown();
  }
};

}  // namespace

// A bulk tool lists a record as changed only once its revision was made,
// and not at all when a node changed the record before the batch got to it.
TEST_F(MadeLines, ARecordIsListedOnlyOnceItsRevisionWasMade) {
  static std::string file;
  file = host;
  BeginOperation("REVISE TWO");
  OutputReport report;
  MadeRevisionLines lines(report);
  const std::string seen[2] = {std::string(16, 'a'), std::string(16, 'b')};
  const std::string now[2] = {std::string(16, 'A'), std::string(16, 'B')};
  for (uint64_t r = 0; r < 2; ++r)
    ReviseBytes(f, r * 16, seen[r].data(), now[r].data(), 16, lines.Expect("changed REC", std::to_string(r)));
  lines.ListDecided();
  report.Draw();
  EXPECT_EQ(Row(20, 42, 79), std::string(38, ' ')) << "nothing is made yet";
  // Before the batch makes its first revision, a node writes record 1.
  JournalChangeHook = [] {
    std::string bytes = ReadHostFile(file);
    bytes.replace(16, 16, std::string(16, 'N'));
    WriteHostFile(file, bytes);
    JournalChangeHook = nullptr;
  };
  lines.Finish();
  report.Draw();
  EndOperation();
  EXPECT_EQ(Row(20, 42, 79), PadRight("changed REC0", 38));
  EXPECT_EQ(Row(19, 42, 79), std::string(38, ' '));
  EXPECT_EQ(ReadHostFile(host).substr(0, 32), std::string(16, 'A') + std::string(16, 'N'));
}
