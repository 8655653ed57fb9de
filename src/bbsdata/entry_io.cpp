// Entries by list position, with positions past the end of the file read as
// free and written by extending the file with free records.
#include "bbsdata/entry_io.h"

#include <cstring>
#include <vector>

bool EntryInFile(const DosFile& f, uint64_t index) { return index < FileSizeRecords(f); }

bool ReadEntry(DosFile& f, uint64_t index, void* buf) {
  if (!EntryInFile(f, index)) {
    std::memset(buf, 0, f.recordSize);
    return false;
  }
  SeekRecord(f, index);
  ReadRecord(f, buf);
  return true;
}

void WriteEntry(DosFile& f, uint64_t index, const void* buf) {
  const uint64_t end = FileSizeRecords(f);
  if (index > end) {
    const std::vector<uint8_t> zero(f.recordSize, 0);
    for (uint64_t i = end; i < index; ++i) {
      SeekRecord(f, i);
      WriteRecord(f, zero.data());
    }
  }
  SeekRecord(f, index);
  WriteRecord(f, buf);
}

void ClearEntry(DosFile& f, uint64_t index) {
  if (!EntryInFile(f, index)) return;
  const std::vector<uint8_t> zero(f.recordSize, 0);
  SeekRecord(f, index);
  WriteRecord(f, zero.data());
}
