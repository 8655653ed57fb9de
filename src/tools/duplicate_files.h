// The duplicates tool's two runs over the whole file base: entries of equal
// names, and listed files on disk of equal contents under other names.
#pragma once
#include <cstdint>
#include <vector>

#include "bbsdata/file_base_scan.h"
#include "tools/duplicate_contents.h"
#include "tools/duplicate_names.h"
#include "tools/file_find.h"
#include "tools/found_file.h"

// Hands every entry of the base (scan of ListsOnly()) to `names` and forms
// its groups; stopped by `progress`, the groups of what was read.
ScanOutcome GatherNameDuplicates(FileBaseScan& scan, NameDuplicates& names, const ScanProgress& progress);

struct ContentDuplicates {
  std::vector<FoundFile> files;               // the listed files found on disk, in file-base order
  std::vector<uint64_t> diskSizes;            // per file: its size on disk, the size compared
  std::vector<std::vector<uint32_t>> groups;  // indexes into files; in each, not all names alike
  ScanOutcome scan;
  bool stopped = false;  // the scan or the comparison was stopped
};

// The scan's options for the files on disk: the directories read and each
// listed file asked its size and identity, the one stat the comparison makes.
inline ScanOptions WithDirectories() { return ScanOptions{.directories = true, .sizes = true}; }

// The listed files (not deleted) found on disk in their path directories as
// the check finds them (scan of WithDirectories()), symbolic links left out,
// compared by content. Groups whose files all have one name (in any letter
// case) are left to the duplicates by name.
ContentDuplicates FindContentDuplicates(FileBaseScan& scan, const ScanProgress& progress, const ContentGoOn& goOn);
