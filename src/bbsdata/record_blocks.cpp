// Record files read in large blocks.
#include "bbsdata/record_blocks.h"

#include <cstring>

uint32_t ReadRecordsAt(DosFile& f, uint64_t first, uint32_t count, uint8_t* into) {
  SeekRecord(f, first);
  if (count == 0) return 0;
  const uint32_t got = BlockRead(f, into, count);
  // The bytes of a last record cut short arrive too; its slot must read as
  // no record, as it would had the read stopped before it.
  const size_t whole = size_t(got) * f.recordSize;
  std::memset(into + whole, 0, size_t(count) * f.recordSize - whole);
  return got;
}
