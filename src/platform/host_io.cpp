// Positioned host I/O and the confirmed change of a byte range.
#include "platform/host_io.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

bool PReadUpTo(int fd, std::string& out, size_t length, uint64_t offset) {
  out.resize(length);
  size_t got = 0;
  while (got < length) {
    ssize_t n = pread(fd, out.data() + got, length - got, off_t(offset + got));
    if (n < 0) {
      // An interrupted read moved nothing and got is unchanged, so the same range is asked for
      // again.
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) break;
    got += size_t(n);
  }
  // Drops the zero bytes that resize added beyond the end of the file: asking for 100 with 30 left
  // gives a 30-byte string and still true, so callers must check the size.
  out.resize(got);
  return true;
}

bool PWriteAll(int fd, const void* data, size_t length, uint64_t offset) {
  const auto* p = static_cast<const char*>(data);
  while (length > 0) {
    ssize_t n = pwrite(fd, p, length, off_t(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // No progress would repeat this loop forever, and a zero return sets no errno, so one is
    // supplied.
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    p += n;
    length -= size_t(n);
    offset += uint64_t(n);
  }
  return true;
}

bool WriteChangedRuns(int fd, uint64_t offset, const void* old, const void* now, size_t length) {
  const auto* a = static_cast<const unsigned char*>(old);
  const auto* b = static_cast<const unsigned char*>(now);
  for (size_t i = 0; i < length;) {
    if (a[i] == b[i]) {
      ++i;
      continue;
    }
    size_t end = i + 1;
    while (end < length && a[end] != b[end]) ++end;
    // Runs written before a failure stay written, so false can leave the range partly changed.
    if (!PWriteAll(fd, b + i, end - i, offset + i)) return false;
    i = end;
  }
  return true;
}

Revision ReviseHostBytes(int fd, uint64_t offset, const void* old, const void* now, size_t length) {
  if (length == 0) return Revision::AlreadyThere;
  // Small ranges (a field of a record) are read onto the stack.
  unsigned char small[512];
  // Declared outside the branch because fresh may point into it until the comparisons are done.
  std::string large;
  unsigned char* fresh = small;
  if (length > sizeof small) {
    large.resize(length);
    fresh = reinterpret_cast<unsigned char*>(large.data());
  }
  size_t got = 0;
  while (got < length) {
    ssize_t n = pread(fd, fresh + got, length - got, off_t(offset + got));
    if (n < 0) {
      if (errno == EINTR) continue;
      return Revision::Failed;
    }
    if (n == 0) return Revision::Changed;
    got += size_t(n);
  }
  const auto* a = static_cast<const unsigned char*>(old);
  const auto* b = static_cast<const unsigned char*>(now);
  if (std::memcmp(fresh, a, length) != 0)
    return std::memcmp(fresh, b, length) == 0 ? Revision::AlreadyThere : Revision::Changed;
  size_t first = 0, last = length;
  while (first < length && a[first] == b[first]) ++first;
  // Equal old and now end here; past this point a differing byte exists, which stops the backward
  // scan before last reaches 0.
  if (first == length) return Revision::AlreadyThere;
  while (a[last - 1] == b[last - 1]) --last;
  // With old ABCDEF and now AXYDEZ, first is 1 and last is 6, so XYDEZ goes out, unchanged D and E
  // included.
  return PWriteAll(fd, b + first, last - first, offset + first) ? Revision::Written : Revision::Failed;
}
