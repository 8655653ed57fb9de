// Changing one record of a file the BBS writes at the same time: the record
// is read again just before its write, so that a change the BBS made since
// the tool first looked is neither lost nor acted on blindly.
#pragma once
#include <cstdint>

#include "platform/dos_file.h"

// Reads record `index` of f afresh and hands the copy to revise, which
// changes it and returns true, or returns false when the record no longer
// qualifies. The record is written back, in one positioned write, only when
// its bytes changed. Returns what revise returned (false when the record is
// gone, the file having been cut meanwhile).
template <typename Record, typename Revise>
bool ReviseRecord(DosFile& f, uint64_t index, Revise revise) {
  Record fresh;
  SeekRecord(f, index);
  if (BlockRead(f, fresh.data(), 1) != 1) return false;
  Record changed = fresh;
  if (!revise(changed)) return false;
  if (changed.bytes != fresh.bytes) {
    SeekRecord(f, index);
    WriteRecord(f, changed.data());
  }
  return true;
}
