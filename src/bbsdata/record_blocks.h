// Record files read in large blocks: one positioned read brings many whole
// records, where a read per record would cost a system call each. Used by
// the page listing (ten records at a time) and by every pass over a whole
// file (the repairs and scans of the file base).
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "dos/dos_file.h"

// Reads up to `count` whole records from record `first` on into `into`
// (room for `count` records); what no whole record filled (past the end of
// the file, or the bytes of a last record cut short) is zeroed. Returns the
// whole records read. A read failure is run-time error 100, as in BlockRead.
uint32_t ReadRecordsAt(DosFile& f, uint64_t first, uint32_t count, uint8_t* into);

// The records of their default block size.
constexpr size_t DefaultRecordBlockBytes = 256 * 1024;

// A whole file of `Record`s (the file's record size) front to back, block
// by block:
//
//   RecordBlocks<FileHeaderRecord> blocks(file);
//   while (blocks.Next())
//     for (uint32_t i = 0; i < blocks.Count(); ++i) ... blocks[i] ... blocks.Index(i) ...
//
// The pass goes on to the end of the file as it is when it gets there, so
// records appended meanwhile are read too; it ends with the first block that
// comes back short of a whole block (the file ended there when it was read).
template <typename Record>
class RecordBlocks {
  static_assert(sizeof(Record) == Record::size, "records lie one after the other in a block");

 public:
  // Blocks of about `blockBytes` (at least one record), from record `first` on.
  explicit RecordBlocks(DosFile& file, uint64_t first = 0, size_t blockBytes = DefaultRecordBlockBytes)
      : file_(file), own_(std::max<size_t>(1, blockBytes / Record::size)), block_(&own_), next_(first) {}
  // The same in a block the caller keeps (its size is the block's), so that
  // a pass over many files takes its memory once.
  RecordBlocks(DosFile& file, std::vector<Record>& block, uint64_t first = 0)
      : file_(file), block_(&block), next_(first) {
    if (block_->empty()) block_->resize(1);
  }
  // Reads the next block; false when it holds no whole record.
  bool Next() {
    if (ended_) return false;
    first_ = next_;
    SeekRecord(file_, first_);
    count_ = BlockRead(file_, block_->data(), uint32_t(block_->size()));
    next_ = first_ + count_;
    ended_ = count_ < block_->size();
    return count_ > 0;
  }
  // Whole records in the current block.
  uint32_t Count() const { return count_; }
  const Record& operator[](uint32_t i) const { return (*block_)[i]; }
  Record& operator[](uint32_t i) { return (*block_)[i]; }
  // The file's record index of record i of the current block.
  uint64_t Index(uint32_t i) const { return first_ + i; }

 private:
  DosFile& file_;
  std::vector<Record> own_;
  std::vector<Record>* block_;
  uint64_t first_ = 0;  // of the current block
  uint64_t next_ = 0;   // of the next block
  uint32_t count_ = 0;
  bool ended_ = false;
};
