// Duplicates by content: listed files on disk whose bytes are equal. Found by
// size first, then a hash of the first 64 KB, then a hash of the whole file,
// each only within the groups the step before left, and confirmed byte for
// byte before they are reported, since the list invites deletions.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// How far the comparison is: the names looked at, then the files of equal
// sizes read (their first 64 KB; the rest of those still alike follows).
struct ContentProgress {
  enum Step : uint8_t { Looking, Reading } step = Looking;
  uint64_t done = 0, total = 0;
};
// Asked now and then while the comparison works; false stops it (Esc).
using ContentGoOn = std::function<bool(const ContentProgress&)>;

struct ContentGroups {
  // Each group: the numbers of two or more files of equal content,
  // ascending; the groups in the order of their first numbers.
  std::vector<std::vector<uint32_t>> groups;
  bool stopped = false;  // the caller stopped it; the groups confirmed until then
};

// The files are numbered 0 to count - 1 in the caller's order; `dosNameOf`
// gives each one's DOS name on disk when it is needed (a base of a million
// files need not hold a million names). A name that is no regular file (a
// symbolic link, a directory) or that is empty takes no part; names that
// reach one file (hard links, two paths to one directory) count once, as the
// first of them. A file that cannot be read, or that changes while it is
// read, is left out rather than taken for equal.
ContentGroups EqualContents(uint32_t count, const std::function<std::string(uint32_t)>& dosNameOf,
                            const ContentGoOn& goOn);
