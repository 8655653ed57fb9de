// The repairs a move makes over the whole file base: group numbers and path
// numbers that name the moved entry, and the file list of a moved area.
#pragma once
#include <cstdint>

// Every group byte `oldGroup` of FILES.EZY becomes the low byte of `newGroup`.
void RenumberGroupReferences(uint16_t oldGroup, uint16_t newGroup);
// Every pathNumber `oldPath` in FILES.EZY and in the file lists of the named
// areas becomes `newPath`. A missing file list is skipped; any other failure
// to open or read one is a run-time error.
void RenumberPathReferences(uint16_t oldPath, uint16_t newPath);
// The file list header file of area `target` becomes a copy of that of area
// `source` with every file's pathNumber set to `target` (an empty file when
// the source has none).
void CopyFileHeaders(uint16_t source, uint16_t target);
