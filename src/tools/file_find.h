// The find tool's run over the whole file base: the scan's entries held
// against the query, the description texts read only when words were given
// and only for areas with an entry whose name matches.
#pragma once
#include <cstdint>
#include <functional>

#include "bbsdata/file_base_scan.h"
#include "tools/find_match.h"
#include "tools/found_file.h"

struct FindOutcome {
  uint64_t files = 0;      // entries found
  uint32_t areas = 0;      // areas with at least one of them
  uint32_t areaCount = 0;  // records of FILES.EZY
  uint32_t areasDone = 0;  // how far the search got
  bool complete = false;   // false: stopped
};

using ScanProgress = std::function<bool(ScanPhase, uint32_t area, uint32_t areaCount)>;

// Searches the installation found at start-up. `found` gets every entry
// found, in file-base order; `progress` is told of each area and stops the
// search by returning false. The scan keeps the area and path tables for the
// caller. A FILES.EZY that cannot be read is the run-time error; a text file
// that cannot be read holds no words.
FindOutcome RunFind(FileBaseScan& scan, const FindQuery& query, const std::function<void(const FoundFile&)>& found,
                    const ScanProgress& progress);

// The scan's options for the whole-base tools that need no directories.
inline ScanOptions ListsOnly() { return ScanOptions{.directories = false, .sizes = false}; }
