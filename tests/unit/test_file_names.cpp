// Names of the per-area file lists and message headers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "bbsdata/file_names.h"
#include "bbsdata/installation.h"

namespace {

// Stores a length byte and then the letters, without a terminator. Bytes of a longer earlier text
// stay behind the new one, so the length alone marks the end; it holds at most 255.
void SetConfigText(size_t offset, const std::string& s) {
  ConfigRecord[offset] = uint8_t(s.size());
  std::memcpy(&ConfigRecord[offset + 1], s.data(), s.size());
}

class FileNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The configuration record is global, so the paths are set after the reset, which would
    // otherwise undo them.
    ResetInstallationState();
    SetConfigText(513, "C:\\EZY\\FILEBASE\\");
    SetConfigText(452, "D:\\MAIL\\");
  }
  void TearDown() override { ResetInstallationState(); }
};

// A directory holds 100 areas and its number is (n - 1) / 100 + 1: area 100 gives 99 / 100 + 1 = 1
// and area 101 gives 2. Area 0 wraps to 65535 / 100 + 1 = 656, the directory of area 65535.
TEST_F(FileNamesTest, FileListNames) {
  struct Case {
    uint16_t n;
    uint8_t part;
    const char* expected;
  } cases[] = {
      {7, 1, "C:\\EZY\\FILEBASE\\AREA1\\FLH00007.BBS"},
      {7, 2, "C:\\EZY\\FILEBASE\\AREA1\\FLT00007.BBS"},
      {100, 2, "C:\\EZY\\FILEBASE\\AREA1\\FLT00100.BBS"},
      {101, 1, "C:\\EZY\\FILEBASE\\AREA2\\FLH00101.BBS"},
      {200, 1, "C:\\EZY\\FILEBASE\\AREA2\\FLH00200.BBS"},
      {65535, 1, "C:\\EZY\\FILEBASE\\AREA656\\FLH65535.BBS"},
      // Any part but 1 is the text file.
      {1, 0, "C:\\EZY\\FILEBASE\\AREA1\\FLT00001.BBS"},
      {1, 255, "C:\\EZY\\FILEBASE\\AREA1\\FLT00001.BBS"},
      // Area 0 wraps in 16 bits: (0 - 1) is 65535.
      {0, 1, "C:\\EZY\\FILEBASE\\AREA656\\FLH00000.BBS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(FileListFileName(c.n, c.part), c.expected);
  }
}

// Message areas are grouped the same way: 249 / 100 + 1 = 3.
TEST_F(FileNamesTest, MessageHeaderNames) {
  EXPECT_EQ(MessageHeaderFileName(250, 1), "D:\\MAIL\\AREA3\\MH00250.BBS");
  EXPECT_EQ(MessageHeaderFileName(250, 2), "D:\\MAIL\\AREA3\\MT00250.BBS");
  EXPECT_EQ(MessageHeaderFileName(1, 1), "D:\\MAIL\\AREA1\\MH00001.BBS");
}

// No backslash is added, so a stored path without one runs into the directory name, and an empty
// path gives a relative name.
TEST_F(FileNamesTest, BasePathIsAppendedAsStored) {
  SetConfigText(513, "C:\\FB");
  EXPECT_EQ(FileListFileName(7, 1), "C:\\FBAREA1\\FLH00007.BBS");
  SetConfigText(452, "");
  EXPECT_EQ(MessageHeaderFileName(7, 1), "AREA1\\MH00007.BBS");
}

}  // namespace
