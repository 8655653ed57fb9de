// Whole-file helpers: record files read whole, and the copies and deletions
// of areas that move or are erased.
#pragma once
#include <algorithm>
#include <cstddef>
#include <vector>

#include "dos/dos_error.h"
#include "dos/dos_file.h"
#include "dos/short_string.h"

// A record file read whole, at most `limit` records (a record number is a
// 16-bit word). A missing one reads as empty when missingIsEmpty (false is
// returned); any other failure is the run-time error, as for every data file
// the program cannot read.
template <typename Record>
bool ReadWholeFile(const ShortString& name, std::vector<Record>& out, bool missingIsEmpty, size_t limit = 65535) {
  out.clear();
  DosFile f;
  const int err = OpenFile(f, name, OpenMode::ReadDenyNone, Record::size);
  if (missingIsEmpty && (err == DosErr::FileNotFound || err == DosErr::PathNotFound)) return false;
  if (err != 0) ThrowRunTimeError(err, "opening", name);
  out.resize(std::min<size_t>(size_t(FileSizeRecords(f)), limit));
  out.resize(BlockRead(f, out.data(), uint32_t(out.size())));
  CloseFile(f);
  return true;
}

// A missing source gives an empty target; a short write (a full disk) is
// run-time error 101, the target keeping what was written.
void CopyWholeFile(const ShortString& source, const ShortString& target);
// A search that fails for another reason than a missing file or directory
// (an unreadable directory) is a run-time error: taken for "nothing there",
// a move would copy an empty list and then delete the real one.
void DeleteMatchingFiles(const ShortString& pattern);
// Whether the source of a copy is there: false when the file or its
// directory is missing, a run-time error when the directory cannot be searched.
bool CopySourceExists(const ShortString& path);
