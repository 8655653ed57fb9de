// The tools' pieces that need no whole program: the fresh re-read before a
// record is written, the scrolling output window, the uploader comparison on
// damaged records.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "bbsdata/records.h"
#include "panes/pane.h"
#include "platform/dos_file.h"
#include "platform/video.h"
#include "sample_writer.h"
#include "screen/text_helpers.h"
#include "startup/global_state.h"
#include "test_support.h"
#include "tools/output_window.h"
#include "tools/record_revision.h"
#include "tools/tools.h"

namespace {

using Rec = RecordBytes<16>;

std::string Row(int y, int x1, int x2) {
  std::string s;
  for (int x = x1; x <= x2; ++x) s.push_back(char(VideoMemory[((y - 1) * ScreenCols + (x - 1)) * 2]));
  return s;
}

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

TEST_F(RecordRevision, TheChangeIsMadeOnTheRecordAsItIsNowAndWrittenInPlace) {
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
}

TEST_F(RecordRevision, NothingIsWrittenUnlessTheBytesChange) {
  struct Case {
    const char* what;
    bool qualifies;
    char newByte;
  } cases[] = {{"no longer qualifies", false, 'X'}, {"same bytes", true, 'b'}};
  for (const Case& c : cases) {
    bool result = ReviseRecord<Rec>(f, 1, [&](Rec& r) {
      r.SetByte(0, uint8_t(c.newByte));
      return c.qualifies;
    });
    EXPECT_EQ(result, c.qualifies) << c.what;
    EXPECT_FALSE(Written()) << c.what;
  }
  EXPECT_EQ(ReadHostFile(host), std::string(16, 'a') + std::string(16, 'b') + std::string(16, 'c'));
}

TEST_F(RecordRevision, ARecordCutOffMeanwhileIsLeftAlone) {
  WriteHostFile(host, std::string(16, 'a') + std::string(8, 'b'));
  bool called = false;
  EXPECT_FALSE(ReviseRecord<Rec>(f, 1, [&](Rec&) { return called = true; }));
  EXPECT_FALSE(called);
  EXPECT_EQ(ReadHostFile(host).size(), 24u);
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

TEST(UploaderMatches, ComparesTheWholeUpperCasedNameWithinItsCapacity) {
  struct Case {
    std::string stored;
    uint8_t lengthByte;  // 0: the stored text's own length
    std::string from;
    bool matches;
  } cases[] = {
      {"Sysop", 0, "SYSOP", true},   {"sYsOp", 0, "SYSOP", true},     {"Sysop2", 0, "SYSOP", false},
      {"Sys", 0, "SYSOP", false},    {"", 0, "", true},               {"\x84gir", 0, "\x84GIR", true},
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
