// Changing one field of a record in a file the BBS writes at the same time.
// The tool decides from the record as it read it; the field is written only
// while it still holds those bytes, right after reading them afresh, and
// only the bytes that change: whatever the BBS wrote since, to that field or
// to any other byte of the record, stays.
#pragma once
#include <cstddef>
#include <cstdint>

#include "dos/dos_file.h"

// Hands a copy of `seen` (record `index` as the tool read it) to revise,
// which changes it and returns true, or returns false when the record does
// not qualify. Of the changed copy only bytes [at, at + length) count: they
// are written on condition that the file still holds the seen bytes there
// (ReviseBytes). Returns false when revise did, or when the bytes are no
// longer those seen. `outcome`, when given, gets what became of the change
// once it is made (ReviseBytes), Changed when revise returned false.
template <typename Record, typename Revise>
bool ReviseField(DosFile& f, uint64_t index, const Record& seen, size_t at, size_t length, Revise revise,
                 Revision* outcome = nullptr) {
  Record changed = seen;
  if (!revise(changed)) {
    if (outcome) *outcome = Revision::Changed;
    return false;
  }
  return ReviseBytes(f, index * Record::size + at, seen.data() + at, changed.data() + at, length, outcome);
}

// Reads record `index` of f afresh and hands the copy to revise, which
// changes it and returns true, or returns false when the record no longer
// qualifies. The changed bytes are written on condition that the whole
// record still holds what that read gave, so the decision stands on bytes
// that are still there. Returns what revise returned (false when the record
// is gone, the file having been cut meanwhile, or has changed since).
template <typename Record, typename Revise>
bool ReviseRecord(DosFile& f, uint64_t index, Revise revise) {
  Record fresh;
  SeekRecord(f, index);
  if (BlockRead(f, fresh.data(), 1) != 1) return false;
  return ReviseField(f, index, fresh, 0, Record::size, revise);
}
