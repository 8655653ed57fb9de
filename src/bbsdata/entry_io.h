// One entry of a record file by its list position. Lists of areas, paths and
// protocols run to the area count or to 60 entries, not to the end of the
// file, so a position may lie past the file's last whole record: it reads as
// a free entry, and writing there first fills the gap with free records.
#pragma once
#include <cstdint>
#include "dos/dos_file.h"

// True when the record lies within the file's whole records.
bool EntryInFile(const DosFile& f, uint64_t index);
// Reads record `index` into buf (the file's record size); past the end the
// buffer is all zero bytes. Returns EntryInFile.
bool ReadEntry(DosFile& f, uint64_t index, void* buf);
// Writes buf as record `index`. Past the end, zero records are written first
// from the end of the last whole record on (a half record there is
// overwritten from its start), one record per write, so the file stays a
// whole number of records.
void WriteEntry(DosFile& f, uint64_t index, const void* buf);
// Writes a record of zero bytes at `index` when it lies within the file;
// past the end the entry already reads as free and nothing is written.
void ClearEntry(DosFile& f, uint64_t index);
