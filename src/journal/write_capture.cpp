// The capture of changes: each change the file layer reports written into
// the running operation's entry (and synced) before the change is made. A
// revision joins the batch (pending_revisions.cpp); every other change is
// made at once after its record is synced, and a record write changes only
// the bytes that differ.
#include "journal/write_capture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "dos/file_changes.h"
#include "dos/host_io.h"
#include "dos/read_only_mode.h"
#include "journal/journal_internal.h"

using namespace Journal;

namespace {

// The journal's side of the file layer: each call is the capture call of the same name.
class JournalWatcher final : public FileChangeWatcher {
 public:
  void Opened(int fd, uint64_t dev, uint64_t ino) override { JournalOpened(fd, dev, ino); }
  void BeforeCreate(const std::string& host, const std::string& dosName) override {
    JournalBeforeCreate(host, dosName);
  }
  bool BeforeClose(int fd) override { return JournalBeforeClose(fd); }
  void BeforeAccess(int fd, uint64_t offset, uint64_t length) override { JournalBeforeAccess(fd, offset, length); }
  void AfterRead(int fd, uint64_t offset, const void* data, size_t length) override {
    JournalAfterRead(fd, offset, data, length);
  }
  bool Write(int fd, uint64_t offset, const void* data, size_t length, const std::string& dosName,
             const std::string& host) override {
    return JournalWrite(fd, offset, data, length, dosName, host);
  }
  bool Revise(int fd, uint64_t offset, const void* old, const void* now, size_t length, const std::string& dosName,
              const std::string& host, Revision* outcome) override {
    return JournalRevise(fd, offset, old, now, length, dosName, host, outcome);
  }
  void MakeRevisions() override { JournalMakeRevisions(); }
  void BeforeTruncate(int fd, uint64_t newLength, const std::string& dosName, const std::string& host) override {
    JournalBeforeTruncate(fd, newLength, dosName, host);
  }
  bool Delete(const std::string& host, const std::string& dosName) override { return JournalDelete(host, dosName); }
  void BeforeReadOnlyWrite(const std::string& dosName) override { RefuseIfReadOnlyWrite(dosName); }
  void WriteFailed(const std::string& dosName, int err) override { RefuseFailedWrite(dosName, err); }
};

JournalWatcher Watcher;

}  // namespace

void InstallWriteCapture() { SetFileChangeWatcher(&Watcher); }

bool JournalWrite(int fd, uint64_t offset, const void* data, size_t length, const std::string& dosName,
                  const std::string& host) {
  if (!Running.on || length == 0) return false;
  // The bytes of the operation's own last read are used once at most.
  LastRead fresh;
  fresh.bytes.swap(Running.lastRead.bytes);
  fresh.fd = Running.lastRead.fd;
  fresh.offset = Running.lastRead.offset;
  Running.lastRead.fd = -1;
  struct GiveBack {
    LastRead& fresh;
    ~GiveBack() {
      fresh.bytes.clear();
      Running.lastRead.bytes.swap(fresh.bytes);
    }
  } giveBack{fresh};
  uint64_t dev = 0, ino = 0;
  if (!InodeOf(fd, dev, ino)) return false;
  if (PendingOverlaps(dev, ino, offset, length)) Flush();
  std::string_view before;
  // The size matters only to a write that lengthens the file; one inside the
  // bytes just read records its own end as the old size.
  uint64_t size = offset + length;
  if (fresh.fd == fd && offset >= fresh.offset && offset - fresh.offset <= fresh.bytes.size() &&
      fresh.bytes.size() - (offset - fresh.offset) >= length) {
    before = std::string_view(fresh.bytes).substr(size_t(offset - fresh.offset), length);
  } else {
    struct stat st;
    if (fstat(fd, &st) != 0) return false;
    size = uint64_t(st.st_size);
    const size_t beforeLength = offset < size ? size_t(std::min<uint64_t>(length, size - offset)) : 0;
    if (!PReadUpTo(fd, Running.readBuffer, beforeLength, offset)) {
      // A write-only descriptor: read the bytes through one of our own.
      int rd = open(("/proc/self/fd/" + std::to_string(fd)).c_str(), O_RDONLY | O_CLOEXEC);
      if (rd < 0 || !PReadUpTo(rd, Running.readBuffer, beforeLength, offset)) {
        if (rd >= 0) close(rd);
        Refuse("cannot read the bytes before a write");
      }
      close(rd);
    }
    before = Running.readBuffer;
  }
  // Bytes that are there already need no write and no undo.
  if (before.size() == length && std::memcmp(before.data(), data, length) == 0) return true;
  EnsureLocked();
  const uint32_t file = FileIndexOfFd(fd, dev, ino, dosName, host);
  const std::string_view after(static_cast<const char*>(data), length);
  Journal::EncodeWrite(file, offset, size, before, after, Running.unsynced);
  ++Running.changes;
  Flush();
  ChangeHook();
  // A write that extends the file is made by the caller, which needs its count.
  if (offset + length > size) return false;
  // Inside the file only the bytes that change are written: a node's write
  // to any other byte of the record since it was read stays.
  if (!WriteChangedRuns(fd, offset, before.data(), data, length)) RefuseWrite(dosName, errno);
  return true;
}

bool JournalRevise(int fd, uint64_t offset, const void* old, const void* now, size_t length, const std::string& dosName,
                   const std::string& host, Revision* outcome) {
  if (!Running.on || length == 0) return false;
  Running.lastRead.fd = -1;
  if (std::memcmp(old, now, length) == 0) {
    if (outcome) *outcome = Revision::AlreadyThere;
    return true;
  }
  uint64_t dev = 0, ino = 0;
  if (!InodeOf(fd, dev, ino)) return false;
  EnsureLocked();
  if (PendingOverlaps(dev, ino, offset, length)) Flush();
  const uint32_t file = FileIndexOfFd(fd, dev, ino, dosName, host);
  const std::string_view before(static_cast<const char*>(old), length), after(static_cast<const char*>(now), length);
  // A bulk repair changes the same bytes into the same bytes everywhere:
  // they are written down once.
  const bool same = Running.lastRevisionBytes.size() == 2 * length &&
                    std::memcmp(Running.lastRevisionBytes.data(), old, length) == 0 &&
                    std::memcmp(Running.lastRevisionBytes.data() + length, now, length) == 0;
  Journal::EncodeRevision(file, offset, before, after, same, Running.unsynced);
  if (!same) {
    Running.lastRevisionBytes.assign(before.data(), length);
    Running.lastRevisionBytes.append(after.data(), length);
  }
  ++Running.changes;
  QueueRevision(fd, dev, ino, offset, before, after, dosName, outcome);
  if (BatchDue()) Flush();
  return true;
}

void JournalInsteadOfLast(int fd, uint64_t offset, const void* old, const void* now, size_t length,
                          const std::string& dosName, const std::string& host) {
  if (!Running.on || Running.changes == 0) return;
  uint64_t dev = 0, ino = 0;
  if (!InodeOf(fd, dev, ino)) return;
  Journal::Record r;
  r.type = Journal::Instead;
  r.file = FileIndexOfFd(fd, dev, ino, dosName, host);
  r.offset = offset;
  r.undoes = Running.changes - 1;
  r.before.assign(static_cast<const char*>(old), length);
  r.after.assign(static_cast<const char*>(now), length);
  // Synced with the next change or the operation's end: an undo that does
  // not find it leaves the appended bytes alone, as without it.
  Append(r);
}

void JournalOpened(int fd, uint64_t dev, uint64_t ino) {
  if (!Running.on) return;
  KnowFd(fd, dev, ino);
}

void JournalBeforeAccess(int fd, uint64_t offset, uint64_t length) {
  Running.lastRead.fd = -1;
  if (Running.pending.empty()) return;
  uint64_t dev = 0, ino = 0;
  if (!InodeOf(fd, dev, ino) || PendingOverlaps(dev, ino, offset, length)) Flush();
}

void JournalAfterRead(int fd, uint64_t offset, const void* data, size_t length) {
  if (!Running.on || length > LastReadLimit) return;
  Running.lastRead.fd = fd;
  Running.lastRead.offset = offset;
  Running.lastRead.bytes.assign(static_cast<const char*>(data), length);
}

bool JournalBeforeClose(int fd) {
  if (!Running.on) return false;
  if (Running.lastRead.fd == fd) Running.lastRead.fd = -1;
  // Every descriptor with waiting revisions is among the known ones.
  if (fd < 0 || size_t(fd) >= Running.fds.size() || !Running.fds[size_t(fd)].known) return false;
  FdInode& known = Running.fds[size_t(fd)];
  const InodeKey key{known.dev, known.ino};
  known = FdInode{};
  auto same = Running.pendingByInode.find(key);
  if (same == Running.pendingByInode.end()) return false;
  // The journal keeps a descriptor with waiting revisions open until they
  // are made, so a file closed after each pass (a file list in a
  // renumbering) does not cost a sync of its own.
  for (uint32_t i : same->second.revisions)
    if (Running.pending[i].fd == fd) {
      Running.closedLater.push_back(fd);
      return true;
    }
  return false;
}

void JournalBeforeTruncate(int fd, uint64_t newLength, const std::string& dosName, const std::string& host) {
  if (!Running.on) return;
  Running.lastRead.fd = -1;
  EnsureLocked();
  Flush();
  struct stat st;
  if (fstat(fd, &st) != 0) return;
  const uint64_t size = uint64_t(st.st_size);
  if (size == newLength) return;
  Journal::Record r;
  r.type = Journal::Truncate;
  r.file = FileIndexOfFd(fd, uint64_t(st.st_dev), uint64_t(st.st_ino), dosName, host);
  r.offset = newLength;
  r.oldSize = size;
  if (newLength < size) r.blob() = CopyToBlob(fd, newLength, size);
  Append(r);
  ++Running.changes;
  Flush();
  ChangeHook();
}

void JournalBeforeCreate(const std::string& host, const std::string& dosName) {
  if (!Running.on) return;
  Running.lastRead.fd = -1;
  EnsureLocked();
  Flush();
  struct stat st;
  Journal::Record r;
  r.file = FileIndexOfHost(host, dosName);
  if (stat(host.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode) || st.st_size == 0) return;
    int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) RefuseErrno(errno);
    r.type = Journal::Truncate;
    r.offset = 0;
    r.oldSize = uint64_t(st.st_size);
    try {
      r.blob() = CopyToBlob(fd, 0, r.oldSize);
    } catch (...) {
      close(fd);
      throw;
    }
    close(fd);
  } else {
    r.type = Journal::Create;
    Running.directories.insert(ParentOf(host));
  }
  Append(r);
  ++Running.changes;
  Flush();
  ChangeHook();
}

bool JournalDelete(const std::string& host, const std::string& dosName) {
  if (!Running.on) return false;
  Running.lastRead.fd = -1;
  EnsureLocked();
  Flush();
  struct stat st;
  if (stat(host.c_str(), &st) != 0) return false;
  Running.directories.insert(ParentOf(host));
  Journal::Record r;
  r.type = Journal::Delete;
  r.file = FileIndexOfHost(host, dosName);
  r.mode = uint32_t(st.st_mode & 07777);
  r.moved = true;
  r.blob() = Journal::BlobName(Running.sequence, ++Running.blobs);
  Append(r);
  ++Running.changes;
  Flush();
  ChangeHook();
  const std::string blob = Journal::InJournal(r.blob());
  bool moved = false;
  // Nothing is deleted that the journal has not safely taken: refused, the
  // file stays, and what the operation changed so far is put back.
  if (!TakeIntoJournal(host, dosName, blob, moved))
    throw OperationRefused("journal cannot take " + dosName + " (" + std::strerror(errno) + ")");
  chmod(blob.c_str(), 0600);
  // A copy is in the journal; the caller deletes the file itself.
  return moved;
}

void RefuseFailedWrite(const std::string& dosName, int err) {
  if (Running.on) RefuseWrite(dosName, err);
}

void RefuseIfReadOnlyWrite(const std::string& dosName) {
  if (!Running.on && !ReadOnlyMode) return;
  throw OperationRefused(ReadOnlyMode ? "read-only mode" : "read-only file " + dosName);
}
