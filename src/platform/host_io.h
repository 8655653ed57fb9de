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
