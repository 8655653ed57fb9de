// Positioned host I/O and the confirmed change of a byte range.
#include "dos/host_io.h"

#include <signal.h>
#include <setjmp.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

bool PReadInto(int fd, void* into, size_t length, uint64_t offset, size_t& got) {
  auto* p = static_cast<char*>(into);
  got = 0;
  while (got < length) {
    ssize_t n = pread(fd, p + got, length - got, off_t(offset + got));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) break;
    got += size_t(n);
  }
  return true;
}

bool PReadUpTo(int fd, std::string& out, size_t length, uint64_t offset) {
  out.resize(length);
  size_t got = 0;
  const bool ok = PReadInto(fd, out.data(), length, offset, got);
  out.resize(got);
  return ok;
}

bool PWriteAll(int fd, const void* data, size_t length, uint64_t offset) {
  const auto* p = static_cast<const char*>(data);
  while (length > 0) {
    ssize_t n = pwrite(fd, p, length, off_t(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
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
    if (!PWriteAll(fd, b + i, end - i, offset + i)) return false;
    i = end;
  }
  return true;
}

Revision ReviseHostBytes(int fd, uint64_t offset, const void* old, const void* now, size_t length) {
  if (length == 0) return Revision::AlreadyThere;
  // Small ranges (a field of a record) are read onto the stack.
  unsigned char small[512];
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
  if (first == length) return Revision::AlreadyThere;
  while (a[last - 1] == b[last - 1]) --last;
  return PWriteAll(fd, b + first, last - first, offset + first) ? Revision::Written : Revision::Failed;
}

namespace {

// A bus error while a window is mapped is a file cut under the mapping: it
// leaves the window, which goes on the other way. Any other bus error goes
// to the handler that was there before.
thread_local sigjmp_buf* BusEscape = nullptr;
struct sigaction BusBefore;
int WindowsDepth = 0;

void OnBusError(int) {
  if (BusEscape) siglongjmp(*BusEscape, 1);
  sigaction(SIGBUS, &BusBefore, nullptr);
  raise(SIGBUS);
}

void GuardOn() {
  if (WindowsDepth++ > 0) return;
  struct sigaction sa {};
  sa.sa_handler = OnBusError;
  sigemptyset(&sa.sa_mask);
  // Left by a jump, the handler must not leave the signal blocked.
  sa.sa_flags = SA_NODEFER;
  sigaction(SIGBUS, &sa, &BusBefore);
}

void GuardOff() {
  if (--WindowsDepth == 0) sigaction(SIGBUS, &BusBefore, nullptr);
}

uint64_t PageSize() {
  static const uint64_t size = uint64_t(sysconf(_SC_PAGESIZE));
  return size;
}

// The check and the change of one revision on bytes the caller just read.
Revision Made(const char* fresh, WindowRevision& r, char* writable, int fd) {
  if (std::memcmp(fresh, r.old, r.length) != 0)
    return std::memcmp(fresh, r.now, r.length) == 0 ? Revision::AlreadyThere : Revision::Changed;
  size_t first = 0, last = r.length;
  while (first < r.length && r.old[first] == r.now[first]) ++first;
  if (first == r.length) return Revision::AlreadyThere;
  while (r.old[last - 1] == r.now[last - 1]) --last;
  if (writable) {
    std::memcpy(writable + first, r.now + first, last - first);
    return Revision::Written;
  }
  return PWriteAll(fd, r.now + first, last - first, r.offset + first) ? Revision::Written : Revision::Failed;
}

// Maps the pages the revisions lie in writable ahead, a run of pages per
// call: a page's first touch would otherwise cost a fault to read it and
// another to write it. A page prefaulted for a revision that then finds
// someone else's bytes is only marked dirty, its bytes unchanged. Where the
// kernel cannot (too old, or the file is cut), the touches fault as before.
void PrefaultWritable(char* window, uint64_t start, const WindowRevision* revisions, size_t count) {
#ifdef MADV_POPULATE_WRITE
  const uint64_t page = PageSize();
  uint64_t runFrom = 0, runTo = 0;  // page-aligned, relative to `start`
  auto populate = [&] {
    if (runTo > runFrom) madvise(window + runFrom, size_t(runTo - runFrom), MADV_POPULATE_WRITE);
  };
  for (size_t k = 0; k < count; ++k) {
    const uint64_t first = revisions[k].offset - start;
    const uint64_t from = first - first % page;
    const uint64_t last = first + revisions[k].length;
    const uint64_t to = (last + page - 1) / page * page;
    if (from <= runTo && to >= runFrom) {
      runFrom = std::min(runFrom, from);
      runTo = std::max(runTo, to);
      continue;
    }
    populate();
    runFrom = from;
    runTo = to;
  }
  populate();
#else
  (void)window, (void)start, (void)revisions, (void)count;
#endif
}

// The revisions from `done` on, in the mapped pages; `done` counts those made.
void ReviseMapped(int fd, uint64_t from, uint64_t to, WindowRevision* revisions, size_t count, void (*before)(),
                  volatile size_t& done) {
  const uint64_t start = from - from % PageSize();
  const size_t length = size_t(to - start);
  void* mapped = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, off_t(start));
  if (mapped == MAP_FAILED) return;
  struct Unmap {
    void* at;
    size_t length;
    ~Unmap() {
      BusEscape = nullptr;
      munmap(at, length);
    }
  } unmap{mapped, length};
  char* window = static_cast<char*>(mapped);
  PrefaultWritable(window, start, revisions + done, count - done);
  sigjmp_buf escape;
  if (sigsetjmp(escape, 0) != 0) return;
  BusEscape = &escape;
  for (size_t k = done; k < count; k = done) {
    WindowRevision& r = revisions[k];
    if (before) before();
    char* bytes = window + (r.offset - start);
    r.made = Made(bytes, r, bytes, fd);
    done = k + 1;
  }
}

}  // namespace

RevisionWindows::RevisionWindows() { GuardOn(); }
RevisionWindows::~RevisionWindows() { GuardOff(); }

bool ReviseWindow(int fd, uint64_t from, uint64_t to, WindowRevision* revisions, size_t count, void (*before)()) {
  volatile size_t done = 0;
  {
    const RevisionWindows guard;
    ReviseMapped(fd, from, to, revisions, count, before, done);
  }
  if (done == count) return true;
  // The rest from one fresh read of the window.
  const size_t span = size_t(to - from);
  std::unique_ptr<char[]> fresh(new char[span]);
  size_t got = 0;
  if (!PReadInto(fd, fresh.get(), span, from, got)) return false;
  for (size_t k = done; k < count; ++k) {
    WindowRevision& r = revisions[k];
    if (before) before();
    const size_t at = size_t(r.offset - from);
    r.made = got >= at + r.length ? Made(fresh.get() + at, r, nullptr, fd) : Revision::Changed;
    if (r.made == Revision::Failed) return false;
  }
  return true;
}
