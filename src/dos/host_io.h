// Positioned reads and writes of host descriptors, retried on interruption,
// and the one way a byte range is changed under the feet of other writers:
// read afresh, confirmed, and only the bytes that differ written.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Reads up to `length` bytes at `offset` into `out`; fewer at the end of the
// file. False on a read error.
bool PReadUpTo(int fd, std::string& out, size_t length, uint64_t offset);
// The same into a buffer of the caller's (`got` the bytes read), so that a
// window read again and again costs no clearing of a string.
bool PReadInto(int fd, void* into, size_t length, uint64_t offset, size_t& got);
// Writes all `length` bytes at `offset`. False (errno set) on failure.
bool PWriteAll(int fd, const void* data, size_t length, uint64_t offset);
// Writes each run of bytes in which `now` differs from `old` (the range's
// content as last read), so that a byte someone else writes meanwhile
// outside those runs is never written over. False (errno set) on failure.
bool WriteChangedRuns(int fd, uint64_t offset, const void* old, const void* now, size_t length);

enum class Revision : uint8_t {
  Written,       // the range held `old`; the bytes that differ now hold `now`
  AlreadyThere,  // the range held `now` already
  Changed,       // it held something else, or the file ends inside it: nothing written
  Failed,        // a read or write error (errno set)
};
// Reads [offset, offset + length) afresh and, when it still holds `old`,
// writes the part of `now` from its first to its last differing byte in
// one write: every byte of that write was just confirmed.
Revision ReviseHostBytes(int fd, uint64_t offset, const void* old, const void* now, size_t length);

// One revision of a window (ReviseWindow): bytes [offset, offset + length)
// from `old` to `now`, and what became of it.
struct WindowRevision {
  uint64_t offset;
  const char* old;
  const char* now;
  size_t length;
  Revision made;
};
// Makes revisions of one file that all lie in [from, to), in their order,
// each only while its bytes still hold `old` and only the bytes that differ
// from it. They are made in the file's own pages, mapped for as long as it
// takes: each check lies a few instructions before its change (a write a
// BBS node made a moment ago is seen), and no revision costs a system call
// of its own. Where the file cannot be mapped, or is cut while it is, the
// rest are read afresh in one read and written one by one. `before` is
// called before each is made. False on a read or write error (errno set);
// what was made until then stays made.
bool ReviseWindow(int fd, uint64_t from, uint64_t to, WindowRevision* revisions, size_t count, void (*before)());
// Holds what ReviseWindow needs to survive a file cut under its mapping for
// as long as it lives, so that the windows of a batch share it.
class RevisionWindows {
 public:
  RevisionWindows();
  ~RevisionWindows();
  RevisionWindows(const RevisionWindows&) = delete;
  RevisionWindows& operator=(const RevisionWindows&) = delete;
};
