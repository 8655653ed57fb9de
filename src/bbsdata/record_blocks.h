// Record files read in large blocks: one positioned read brings many whole
// records, where a read per record would cost a system call each. Used by
// the page listing (ten records at a time) and by every pass over a whole
// file (the repairs and scans of the file base).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/dos_file.h"

// Reads up to `count` whole records from record `first` on into `into`
// (room for `count` records); what no whole record filled (past the end of
// the file, or the bytes of a last record cut short) is zeroed. Returns the
// whole records read. A read failure is run-time error 100, as in BlockRead.
uint32_t ReadRecordsAt(DosFile& f, uint64_t first, uint32_t count, uint8_t* into);

// A whole file front to back, block by block:
//
//   RecordBlocks blocks(file);
//   while (blocks.Next())
//     for (uint32_t i = 0; i < blocks.Count(); ++i) ... blocks.At(i) ... blocks.Index(i) ...
//
// The pass goes on to the end of the file as it is when it gets there, so
// records appended meanwhile are read too; it ends at the first read that
// brings no whole record.
class RecordBlocks {
 public:
  static constexpr size_t DefaultBlockBytes = 256 * 1024;

  // Blocks of about `blockBytes` (at least one record), from record `first` on.
  explicit RecordBlocks(DosFile& file, uint64_t first = 0, size_t blockBytes = DefaultBlockBytes);
  // Reads the next block; false when it holds no whole record.
  bool Next();
  // Whole records in the current block.
  uint32_t Count() const { return count_; }
  // Record i of the current block (the file's record size).
  const uint8_t* At(uint32_t i) const { return block_.data() + size_t(i) * file_.recordSize; }
  uint8_t* At(uint32_t i) { return block_.data() + size_t(i) * file_.recordSize; }
  // The file's record index of record i of the current block.
  uint64_t Index(uint32_t i) const { return first_ + i; }
  // Copies record i into a record type of the file's record size.
  template <typename Record>
  Record Get(uint32_t i) const {
    Record r;
    std::memcpy(r.data(), At(i), Record::size);
    return r;
  }

 private:
  DosFile& file_;
  std::vector<uint8_t> block_;
  uint32_t capacity_ = 0;  // records per block
  uint64_t first_ = 0;     // of the current block
  uint64_t next_ = 0;      // of the next block
  uint32_t count_ = 0;
};
