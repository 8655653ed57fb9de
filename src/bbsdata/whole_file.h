// Whole-file helpers used when areas move or are erased.
#pragma once
#include "dos/short_string.h"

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
