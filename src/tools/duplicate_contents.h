// Duplicates by content: listed files on disk whose bytes are equal. Found by
// size first; the files of one size are then read together, a block at a
// time, and parted wherever their blocks differ, so that files found equal
// are equal byte for byte (the list invites deletions) and each is read once.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dos/dos_file.h"

// How far the comparison is: the names looked at, then the files of equal
// sizes taken into the comparison.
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

// The files are numbered 0 to count - 1 in the caller's order, each with the
// identity the caller's look at it found (a file that is no regular file, or
// is empty, takes no part); `dosNameOf` gives each one's DOS name on disk
// when it is read (a base of a million files need not hold a million names).
// Files of one identity (hard links, two paths to one directory) count once,
// as the first of them. A file that cannot be read, is another file when it
// is opened, or changes its size while it is read, is left out rather than
// taken for equal.
ContentGroups EqualContents(const std::vector<FileIdentity>& identities,
                            const std::function<std::string(uint32_t)>& dosNameOf, const ContentGoOn& goOn);
// The same for names not yet looked at: each one identified first (a
// symbolic link takes no part).
ContentGroups EqualContents(uint32_t count, const std::function<std::string(uint32_t)>& dosNameOf,
                            const ContentGoOn& goOn);
