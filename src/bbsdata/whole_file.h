// Whole-file helpers used when areas move or are erased.
#pragma once
#include "screen/short_string.h"

void CopyWholeFile(const ShortString& source, const ShortString& target);
void DeleteMatchingFiles(const ShortString& pattern);
