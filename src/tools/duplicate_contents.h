// Duplicates by content: listed files on disk whose bytes are equal. Found by
// size first, then a hash of the first 64 KB, then a hash of the whole file,
// each only within the groups the step before left, and confirmed byte for
// byte before they are reported, since the list invites deletions.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A listed file: the caller's number for it and its DOS name on disk.
struct ContentCandidate {
  uint32_t ref = 0;
  std::string dosName;
};

// How far the comparison is: the names looked at, then the files of equal
// sizes read (their first 64 KB; the rest of those still alike follows).
struct ContentProgress {
  enum Step : uint8_t { Looking, Reading } step = Looking;
  uint64_t done = 0, total = 0;
};
// Asked now and then while the comparison works; false stops it (Esc).
using ContentGoOn = std::function<bool(const ContentProgress&)>;

struct ContentGroups {
  // Each group: the refs of two or more files of equal content, ascending;
  // the groups in the order of their first refs.
  std::vector<std::vector<uint32_t>> groups;
  bool stopped = false;  // the caller stopped it; the groups confirmed until then
};

// The candidates come in the caller's order, refs ascending. A name that is
// no regular file (a symbolic link, a directory) or that is empty takes no
// part; names that reach one file (hard links, two paths to one directory)
// count once, as the first of them. A file that cannot be read, or that
// changes while it is read, is left out rather than taken for equal.
ContentGroups EqualContents(const std::vector<ContentCandidate>& candidates, const ContentGoOn& goOn);
