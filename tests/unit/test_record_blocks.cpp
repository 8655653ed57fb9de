// Record files read in blocks: every whole record once, in order, whatever
// the block size; a last record cut short is no record; records appended
// during a pass are read too.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bbsdata/record_blocks.h"
#include "bbsdata/record_bytes.h"
#include "dos/drives.h"
#include "test_support.h"

namespace {

// Small files are written on the host under root, opened as C:\DATA.BIN with a record length of
// 16, and read back through RecordBlocks or ReadRecordsAt. Since each record is filled with its
// own index, a skipped, repeated or misplaced record shows in its bytes as well as in the count.
// One test changes the file while it is open; the others only read it.
class RecordBlocksTest : public DriveCTest {};

constexpr uint32_t Size = 16;
struct Small : RecordBytes<Size> {};

// Records whose every byte is their index, and `tail` bytes of one more.
std::string Records(int count, int tail = 0) {
  std::string s;
  for (int i = 0; i < count; ++i) s += std::string(Size, char(i));
  return s + std::string(size_t(tail), char(count));
}

TEST_F(RecordBlocksTest, EveryWholeRecordOnceInOrder) {
  // A block of 64 bytes has room for four records, so 4 ends on a block edge and 5 goes one past
  // it. A block of 1 byte is smaller than a record and must still yield all nine.
  struct Case {
    int records, tail;
    size_t blockBytes;
  } cases[] = {
      {0, 0, 64}, {0, 5, 64}, {1, 0, 64}, {4, 0, 64}, {5, 0, 64}, {9, 7, 64}, {9, 7, 1}, {100, 3, 1000},
  };
  for (const Case& c : cases) {
    WriteHostFile(root + "/DATA.BIN", Records(c.records, c.tail));
    DosFile f;
    ASSERT_EQ(OpenFile(f, "C:\\DATA.BIN", OpenMode::ReadDenyNone, Size), 0);
    RecordBlocks<Small> blocks(f, 0, c.blockBytes);
    int seen = 0;
    while (blocks.Next()) {
      for (uint32_t i = 0; i < blocks.Count(); ++i) {
        EXPECT_EQ(blocks.Index(i), uint64_t(seen));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(blocks[i].data()), Size), std::string(Size, char(seen)));
        ++seen;
      }
    }
    EXPECT_EQ(seen, c.records) << c.records << " records, " << c.tail << " bytes more, blocks of " << c.blockBytes;
    CloseFile(f);
  }
}

TEST_F(RecordBlocksTest, RecordsAppendedDuringAPassAreRead) {
  WriteHostFile(root + "/DATA.BIN", Records(3));
  DosFile f;
  ASSERT_EQ(OpenFile(f, "C:\\DATA.BIN", OpenMode::ReadWriteDenyNone, Size), 0);
  RecordBlocks<Small> blocks(f, 0, 2 * Size);
  int seen = 0;
  while (blocks.Next()) {
    // Runs once, before the first block is counted. Records 0 to 2 keep their bytes, so the
    // rewrite acts as an append of records 3 to 5.
    if (seen == 0) WriteHostFile(root + "/DATA.BIN", Records(6));
    seen += int(blocks.Count());
  }
  EXPECT_EQ(seen, 6);
  CloseFile(f);
}

TEST_F(RecordBlocksTest, AWindowPastTheEndOrOverACutRecordReadsAsNoRecords) {
  WriteHostFile(root + "/DATA.BIN", Records(3, 9));
  DosFile f;
  ASSERT_EQ(OpenFile(f, "C:\\DATA.BIN", OpenMode::ReadDenyNone, Size), 0);
  struct Case {
    uint64_t first;
    uint32_t count, got;
  } cases[] = {{0, 2, 2}, {1, 10, 2}, {3, 4, 0}, {50, 4, 0}, {2, 0, 0}};
  for (const Case& c : cases) {
    // The EEh filling proves that ReadRecordsAt clears what it cannot fill: from record 1 with
    // count 10, two records are read and bytes 32 to 159 must be 0.
    std::vector<uint8_t> into(size_t(c.count) * Size, 0xEE);
    EXPECT_EQ(ReadRecordsAt(f, c.first, c.count, into.data()), c.got) << c.first;
    for (size_t b = size_t(c.got) * Size; b < into.size(); ++b) ASSERT_EQ(into[b], 0) << c.first << " byte " << b;
    for (uint32_t i = 0; i < c.got; ++i) EXPECT_EQ(into[size_t(i) * Size], uint8_t(c.first + i));
  }
  CloseFile(f);
}

}  // namespace
