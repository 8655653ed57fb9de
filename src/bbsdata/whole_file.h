// Whole-file helpers used when areas move or are erased.
#pragma once
#include "screen/short_string.h"

// A missing source gives an empty target; a short write (a full disk) is
// run-time error 101, the target keeping what was written.
void CopyWholeFile(const ShortString& source, const ShortString& target);
void DeleteMatchingFiles(const ShortString& pattern);
