// The capture of changes: the running operation's entry, and each change the
// file layer reports written into it (and synced) before the change is made.
//
// A revision (a field changed only while it still holds what the operation
// read) waits in a batch: its record is synced once for the batch, and then
// each revision is made from a fresh read of its bytes, so a node's write
// since, to the same bytes or any others, is never lost. Every other change
// is made at once after its record is synced; a record write changes only
// the bytes that differ. Anything that could see a waiting revision (a read
// of its bytes, a close, any other change) makes the batch first.
#include "journal/write_capture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <set>
#include <string_view>
#include <unordered_map>

#include "journal/entry_store.h"
#include "journal/journal_change_hook.h"
#include "journal/undo_journal.h"
#include "dos/dos_error.h"
#include "dos/fault_injection.h"
#include "dos/file_changes.h"
#include "dos/host_io.h"
#include "dos/read_only_mode.h"

void (*JournalChangeHook)() = nullptr;
void (*JournalStepHook)(JournalStep, const std::string&) = nullptr;

namespace {

// A batch is made when it holds this many revisions or bytes, or is this old.
constexpr size_t BatchWrites = 4096;
// Revisions of one file that lie within this many bytes are made as one
// window when the batch is made.
constexpr uint64_t FreshReadWindow = 64 * 1024;
constexpr size_t BatchBytes = size_t(1) << 20;
constexpr int64_t BatchAgeNs = 50'000'000;
// At most this many closed files are kept open for the batch's revisions.
constexpr size_t ClosedLaterLimit = 256;

// The bytes and names of the waiting revisions lie in two buffers of the
// batch, so that a revision costs no allocation of its own.
struct PendingRevision {
  int fd;
  uint64_t dev, ino;
  uint64_t offset;
  size_t at, length;  // old bytes at `at`, new ones behind them, in ActiveOperation::pendingBytes
  size_t name;        // in ActiveOperation::pendingNames
  Revision* outcome;  // the caller's, or nullptr
  uint32_t change;    // its number among the entry's changes
};

// The waiting revisions of one file, and the bytes they span, so that an
// access outside them (the next block of a pass) is told apart at once.
struct PendingOfFile {
  std::vector<uint32_t> revisions;
  uint64_t from = UINT64_MAX, to = 0;
};

struct InodeKey {
  uint64_t dev, ino;
  bool operator==(const InodeKey&) const = default;
};
struct InodeHash {
  size_t operator()(const InodeKey& k) const { return size_t(k.ino * 0x9E3779B97F4A7C15ull ^ k.dev); }
};

// The bytes the operation read last, while nothing of its own has changed
// them: a record is read afresh just before it is written, and those bytes
// are what the journal keeps as the record's old contents.
struct LastRead {
  int fd = -1;
  uint64_t offset = 0;
  std::string bytes;
};
constexpr size_t LastReadLimit = 4096;

struct KnownFile {
  uint64_t dev = 0, ino = 0;
  bool hasInode = false;
  std::string host;
  std::string dosName;
};

// What the journal knows of an open descriptor, by its number.
struct FdInode {
  bool known = false;
  uint64_t dev = 0, ino = 0;
  int64_t file = -1;  // its index among the entry's files, once named
};

struct ActiveOperation {
  bool on = false;
  int depth = 0;
  int fd = -1;
  uint64_t written = 0;  // bytes of the entry on disk
  uint64_t sequence = 0;
  uint64_t undoes = 0;
  bool locked = false;  // holds the installation's lock
  std::string title;
  std::string unsynced;
  // The directories in which the operation created or deleted files.
  std::set<std::string> directories;
  std::vector<KnownFile> files;
  std::unordered_map<InodeKey, uint32_t, InodeHash> byInode;
  std::unordered_map<std::string, uint32_t> byHost;
  std::vector<FdInode> fds;  // indexed by descriptor
  std::vector<int> closedLater;  // closed descriptors that still have waiting revisions
  std::vector<PendingRevision> pending;
  std::unordered_map<InodeKey, PendingOfFile, InodeHash> pendingByInode;
  PendingOfFile* lastPending = nullptr;  // the entry of pendingByInode last added to
  InodeKey lastPendingKey{0, 0};
  std::string pendingBytes;
  // The bytes of the last Revise record, which the next one need not repeat.
  std::string lastRevisionBytes;
  std::vector<WindowRevision> window;  // the revisions of one window of a batch being made
  std::vector<std::string> pendingNames;
  LastRead lastRead;
  std::string readBuffer;
  int64_t oldestPendingNs = 0;
  uint32_t blobs = 0;
  uint32_t changes = 0;
};
ActiveOperation op;

int64_t NowNs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

[[noreturn]] void Refuse(const std::string& why) {
  throw OperationRefused("journal cannot be written (" + why + ")");
}
[[noreturn]] void RefuseErrno(int err) { Refuse(std::strerror(err)); }

void Append(const Journal::Record& r) { Journal::Encode(r, op.unsynced); }

void Step(JournalStep step, const std::string& path = std::string()) {
  if (JournalStepHook) JournalStepHook(step, path);
}

// A BBS file the operation changes could not be written: the operation is
// refused, and what it changed so far is put back by its caller.
[[noreturn]] void RefuseWrite(const std::string& dosName, int err) {
  throw OperationRefused("cannot write " + dosName + " (" + std::strerror(err) + ")");
}

// No change is made without the installation's lock: an operation that
// takes it late (the record editor) takes it at its first change at the latest.
void EnsureLocked() {
  if (op.locked) return;
  Journal::LockInstallation(op.title);
  op.locked = true;
}

void Unlock() {
  if (!op.locked) return;
  op.locked = false;
  Journal::UnlockInstallation();
}

std::string ParentOf(const std::string& host) {
  const size_t slash = host.rfind('/');
  return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : host.substr(0, slash);
}

// Makes a changed file durable: its data (pages written through a mapping
// included) flushed with fdatasync, never syncfs, which would also flush what
// the nodes have not yet chosen to. A file no longer there needs nothing.
// False (errno set) when the flush fails.
bool SyncFile(const std::string& host) {
  const int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return true;
  struct stat st;
  bool ok = true;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) ok = fdatasync(fd) == 0;
  const int err = errno;
  close(fd);
  errno = err;
  if (ok) Step(JournalStep::DataSynced, host);
  return ok;
}

void SyncDirectories(const std::set<std::string>& directories) {
  for (const std::string& dir : directories) {
    Journal::SyncDirectory(dir);
    Step(JournalStep::DirectorySynced, dir);
  }
}

// Writes and syncs the records, then the count of changes they hold: a
// count is never ahead of the records on disk.
void SyncJournal() {
  if (!op.unsynced.empty()) {
    if (!PWriteAll(op.fd, op.unsynced.data(), op.unsynced.size(), op.written)) RefuseErrno(errno);
    op.written += op.unsynced.size();
    op.unsynced.clear();
  }
  if (fdatasync(op.fd) != 0) RefuseErrno(errno);
  const std::string count = Journal::EncodeCount(op.changes);
  if (!PWriteAll(op.fd, count.data(), count.size(), Journal::CountAt)) RefuseErrno(errno);
  Step(JournalStep::JournalSynced);
}

void ChangeHook() {
  if (JournalChangeHook) JournalChangeHook();
}

// Syncs the journal, then makes the waiting revisions in their order. The
// revisions of one file that lie close together (a pass's block) are made
// as one window (ReviseWindow): each only while its bytes still hold what
// the operation read, and only the bytes that differ.
void Flush() {
  if (op.unsynced.empty() && op.pending.empty()) return;
  SyncJournal();
  // The batch is taken out first: a write that fails ends the operation, and
  // nothing after it may see the batch again.
  struct Batch {
    std::vector<PendingRevision> revisions;
    std::string bytes;
    std::vector<std::string> names;
    std::vector<int> closing;
    Batch() {
      revisions.swap(op.pending);
      bytes.swap(op.pendingBytes);
      names.swap(op.pendingNames);
      closing.swap(op.closedLater);
      op.pendingByInode.clear();
      op.lastPending = nullptr;
    }
    ~Batch() {
      for (int fd : closing) close(fd);
      // The buffers go back for the next batch, keeping their room.
      if (op.pending.empty() && op.pendingBytes.empty() && op.pendingNames.empty()) {
        revisions.clear();
        bytes.clear();
        names.clear();
        revisions.swap(op.pending);
        bytes.swap(op.pendingBytes);
        names.swap(op.pendingNames);
      }
    }
  } batch;
  const std::vector<PendingRevision>& all = batch.revisions;
  const RevisionWindows windows;
  std::vector<uint32_t> unmade;
  for (size_t i = 0; i < all.size();) {
    // The run of revisions of this file, in their order, that one window holds.
    uint64_t from = all[i].offset, to = all[i].offset + all[i].length;
    size_t end = i + 1;
    while (end < all.size() && all[end].fd == all[i].fd) {
      const uint64_t f = std::min(from, all[end].offset), t = std::max(to, all[end].offset + all[end].length);
      if (t - f > FreshReadWindow) break;
      from = f;
      to = t;
      ++end;
    }
    op.window.clear();
    for (size_t k = i; k < end; ++k) {
      const char* old = batch.bytes.data() + all[k].at;
      op.window.push_back({all[k].offset, old, old + all[k].length, all[k].length, Revision::Changed});
    }
    // Bytes someone else changed since the operation read them keep his
    // change; the journal's record of them then matches nothing, and the
    // undo leaves them alone.
    const std::string& name = batch.names[all[i].name];
    // The file layer's failure point: each window is one write of it.
    if (const int fault = FileOpFault(FileOp::Write, name)) RefuseWrite(name, fault == FaultShortCount ? ENOSPC : EIO);
    if (!ReviseWindow(all[i].fd, from, to, op.window.data(), op.window.size(), ChangeHook)) RefuseWrite(name, errno);
    for (size_t k = i; k < end; ++k) {
      const Revision made = op.window[k - i].made;
      if (all[k].outcome) *all[k].outcome = made;
      if (made != Revision::Written) unmade.push_back(all[k].change);
    }
    i = end;
  }
  // The journal says which of its revisions were not made, so that an undo
  // puts back nothing the operation did not change: synced at once, before
  // any later change, so that a roll-back after a crash never writes the old
  // bytes over a node's write of the same new ones.
  if (!unmade.empty()) {
    Journal::EncodeUnmade(unmade, op.unsynced);
    SyncJournal();
  }
}

bool PendingOverlaps(uint64_t dev, uint64_t ino, uint64_t offset, uint64_t length) {
  auto same = op.pendingByInode.find({dev, ino});
  if (same == op.pendingByInode.end()) return false;
  const PendingOfFile& file = same->second;
  if (offset >= file.to || offset + length <= file.from) return false;
  for (uint32_t i : file.revisions) {
    const PendingRevision& w = op.pending[i];
    if (offset < w.offset + w.length && w.offset < offset + length) return true;
  }
  return false;
}

void KnowFd(int fd, uint64_t dev, uint64_t ino) {
  if (fd < 0) return;
  if (size_t(fd) >= op.fds.size()) op.fds.resize(size_t(fd) + 1);
  op.fds[size_t(fd)] = {true, dev, ino, -1};
}

bool InodeOf(int fd, uint64_t& dev, uint64_t& ino) {
  if (fd >= 0 && size_t(fd) < op.fds.size() && op.fds[size_t(fd)].known) {
    dev = op.fds[size_t(fd)].dev;
    ino = op.fds[size_t(fd)].ino;
    return true;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) return false;
  dev = uint64_t(st.st_dev);
  ino = uint64_t(st.st_ino);
  KnowFd(fd, dev, ino);
  return true;
}

uint32_t NoteFile(const std::string& host, const std::string& dosName, bool hasInode, uint64_t dev,
                  uint64_t ino) {
  auto known = hasInode ? op.byInode.find({dev, ino}) : op.byInode.end();
  if (known != op.byInode.end()) return known->second;
  auto named = op.byHost.find(host);
  if (named != op.byHost.end()) {
    KnownFile& k = op.files[named->second];
    if (hasInode && !k.hasInode) {
      k.hasInode = true;
      k.dev = dev;
      k.ino = ino;
      op.byInode[{dev, ino}] = named->second;
    }
    return named->second;
  }
  Journal::Record r;
  r.type = Journal::File;
  r.file = uint32_t(op.files.size());
  r.host() = host;
  r.dosName() = dosName;
  Append(r);
  op.byHost.emplace(host, r.file);
  op.files.push_back({dev, ino, hasInode, std::move(r.host()), dosName});
  if (hasInode) op.byInode[{dev, ino}] = r.file;
  return r.file;
}

uint32_t NameOfFd(int fd, uint64_t dev, uint64_t ino, const std::string& dosName, const std::string& host) {
  auto known = op.byInode.find({dev, ino});
  if (known != op.byInode.end()) return known->second;
  if (!host.empty() && host[0] == '/') return NoteFile(host, dosName, true, dev, ino);
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char buf[4096];
  ssize_t n = readlink(link, buf, sizeof buf - 1);
  if (n <= 0) Refuse("cannot name an open file");
  return NoteFile(std::string(buf, size_t(n)), dosName, true, dev, ino);
}

uint32_t FileIndexOfFd(int fd, uint64_t dev, uint64_t ino, const std::string& dosName, const std::string& host) {
  // A pass changes one file many times: its index is kept with its descriptor.
  FdInode* slot = fd >= 0 && size_t(fd) < op.fds.size() ? &op.fds[size_t(fd)] : nullptr;
  if (slot && slot->known && slot->dev == dev && slot->ino == ino && slot->file >= 0) return uint32_t(slot->file);
  const uint32_t file = NameOfFd(fd, dev, ino, dosName, host);
  if (slot && slot->known && slot->dev == dev && slot->ino == ino) slot->file = file;
  return file;
}

uint32_t FileIndexOfHost(const std::string& host, const std::string& dosName) {
  struct stat st;
  if (stat(host.c_str(), &st) == 0) return NoteFile(host, dosName, true, uint64_t(st.st_dev), uint64_t(st.st_ino));
  return NoteFile(host, dosName, false, 0, 0);
}

// Copies bytes [from, end) of an open file into `path`, created exclusively,
// and syncs it. False (errno set) on failure, with nothing left at `path`.
bool CopyOut(int fd, uint64_t from, uint64_t end, const std::string& path) {
  int out = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (out < 0) return false;
  std::string block;
  bool ok = true;
  for (uint64_t at = from; ok && at < end;) {
    const size_t want = size_t(std::min<uint64_t>(end - at, 1 << 16));
    if (!PReadUpTo(fd, block, want, at)) ok = false;
    if (!ok || block.empty()) break;
    ok = PWriteAll(out, block.data(), block.size(), at - from);
    at += block.size();
  }
  ok = ok && fsync(out) == 0;
  const int err = errno;
  close(out);
  if (!ok) {
    unlink(path.c_str());
    errno = err;
  }
  return ok;
}

// Copies bytes [from, end) of an open file into a new blob of the entry, synced.
std::string CopyToBlob(int fd, uint64_t from, uint64_t end) {
  std::string name = Journal::BlobName(op.sequence, ++op.blobs);
  if (!CopyOut(fd, from, end, Journal::InJournal(name))) RefuseErrno(errno);
  return name;
}

// A file about to be deleted, taken into the journal under the blob name:
// moved in when the file system allows, else copied under a name of its
// own, synced, and only then given the blob's name, so that a blob is never
// a part of a file. False when it could be neither moved nor copied.
bool TakeIntoJournal(const std::string& host, const std::string& dosName, const std::string& blob, bool& moved) {
  errno = EXDEV;
  moved = FileOpFault(FileOp::Rename, dosName) == FaultNone && rename(host.c_str(), blob.c_str()) == 0;
  if (moved) {
    Journal::SyncDirectory(Journal::InstallDir());
    return true;
  }
  // The device numbers do not tell: a bind mount of one file system refuses
  // the rename all the same. So the copy is tried whatever made it fail.
  errno = EXDEV;
  if (FileOpFault(FileOp::Rename, dosName) != FaultNone) return false;
  int in = open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st;
  const std::string part = blob + ".part";
  bool ok = fstat(in, &st) == 0 && CopyOut(in, 0, uint64_t(st.st_size), part);
  const int err = errno;
  close(in);
  if (ok && !Journal::RenameNoReplace(part, blob)) {
    unlink(part.c_str());
    ok = false;
  }
  if (ok) Journal::SyncDirectory(Journal::InstallDir());
  errno = err;
  return ok;
}

// Forgets the running operation (its lock is released apart, after a roll-back).
void ResetActive() {
  if (op.fd >= 0) close(op.fd);
  for (int fd : op.closedLater) close(fd);
  const bool locked = op.locked;
  op = ActiveOperation{};
  op.locked = locked;
}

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

Journal::Record BeginRecord(const std::string& title, uint64_t undoes) {
  Journal::Record begin;
  begin.type = Journal::Begin;
  begin.title() = title;
  begin.undoes = undoes;
  begin.installation() = Journal::InstallationKey();
  return begin;
}

// The entry's first bytes: magic, a count of no changes, the Begin record.
std::string EntryHead(const std::string& title, uint64_t undoes) {
  std::string head(Journal::Magic, sizeof Journal::Magic);
  head += Journal::EncodeCount(0);
  Journal::Encode(BeginRecord(title, undoes), head);
  return head;
}

void BeginEntry(const std::string& title, uint64_t undoes, LockAt lock) {
  InstallWriteCapture();
  if (op.on) {
    ++op.depth;
    if (lock == LockAt::Begin) EnsureLocked();
    return;
  }
  if (ReadOnlyMode) throw OperationRefused("read-only mode");
  if (Journal::InstallDir().empty()) Refuse("no installation");
  Journal::PrepareDirectories();
  // The lock before the entry: entries are numbered in the order their writers ran.
  const bool locked = lock == LockAt::Begin;
  if (locked) Journal::LockInstallation(title);
  uint64_t sequence = 0;
  int fd = -1;
  try {
    fd = Journal::CreateEntry(sequence);
  } catch (...) {
    if (locked) Journal::UnlockInstallation();
    throw;
  }
  op = ActiveOperation{};
  op.locked = locked;
  op.fd = fd;
  op.sequence = sequence;
  op.undoes = undoes;
  op.title = title;
  op.unsynced = EntryHead(title, undoes);
  const std::string fresh = Journal::EntryPath(sequence, "new");
  try {
    // The lock shows every other program that this entry is running, not interrupted.
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    if (fcntl(fd, F_OFD_SETLK, &fl) != 0) RefuseErrno(errno);
    SyncJournal();
    if (!Journal::RenameNoReplace(fresh, Journal::EntryPath(sequence, "op"))) RefuseErrno(errno);
    Journal::SyncDirectory(Journal::InstallDir());
  } catch (...) {
    unlink(fresh.c_str());
    ResetActive();
    Unlock();
    throw;
  }
  op.on = true;
  op.depth = 1;
}

// Removes the running operation's entry: it holds no change.
void DropEntry() {
  unlink(Journal::EntryPath(op.sequence, "op").c_str());
  Journal::ForgetEntry(op.sequence);
}

}  // namespace

namespace Journal {

void BeginUndo(const std::string& title, uint64_t undoes) { BeginEntry(title, undoes, LockAt::Begin); }

}  // namespace Journal

void InstallWriteCapture() { SetFileChangeWatcher(&Watcher); }

void BeginOperation(const std::string& title, LockAt lock) { BeginEntry(title, 0, lock); }

void LockOperation() {
  if (op.on) EnsureLocked();
}

void DetailOperationTitle(const std::string& detail) {
  if (!op.on || op.changes != 0 || !op.files.empty()) return;
  op.title += ": " + detail;
  // Nothing but the head is in the entry yet, so it is written anew.
  const std::string head = EntryHead(op.title, op.undoes);
  if (!PWriteAll(op.fd, head.data(), head.size(), 0) || ftruncate(op.fd, off_t(head.size())) != 0 ||
      fdatasync(op.fd) != 0)
    RefuseErrno(errno);
  op.written = head.size();
  op.unsynced.clear();
  if (op.locked) Journal::RetitleLock(op.title);
}

bool OperationActive() { return op.on; }

void EndOperation() {
  if (!op.on) return;
  if (--op.depth > 0) return;
  Flush();
  // The last batch's word on what it did not make.
  if (!op.unsynced.empty()) SyncJournal();
  const uint64_t sequence = op.sequence;
  if (op.changes == 0 && op.undoes == 0) {
    DropEntry();
    ResetActive();
    Unlock();
    return;
  }
  // On disk before done: every file it changed, then the directories in
  // which it created or deleted files, and only then the entry marked
  // complete. A file that cannot be flushed refuses the operation.
  for (const KnownFile& f : op.files)
    if (!SyncFile(f.host)) RefuseWrite(f.dosName, errno);
  SyncDirectories(op.directories);
  Journal::RenameNoReplace(Journal::EntryPath(sequence, "op"), Journal::EntryPath(sequence, "ok"));
  Journal::SyncDirectory(Journal::InstallDir());
  Step(JournalStep::Done);
  ResetActive();
  // Pruning writes to the journal's directory too: still under the lock.
  Journal::Prune();
  Unlock();
}

bool AbortOperation() {
  if (!op.on) return true;
  // Waiting revisions were never made; what was journaled and synced may have been.
  const uint64_t sequence = op.sequence;
  const int fd = op.fd;
  op.fd = -1;
  ResetActive();
  bool whole = false;
  try {
    const Journal::Entry entry = Journal::ReadEntry(sequence);
    const UndoOutcome put = Journal::ApplyUndo(entry);
    whole = put.failed == 0 && Journal::SyncEntryFiles(entry);
    // What could not be put back stays as an interrupted entry for the operator.
    if (whole && put.skipped == 0) Journal::ForgetEntry(sequence);
  } catch (...) {
    whole = false;
  }
  if (fd >= 0) close(fd);
  Unlock();
  return whole;
}

void AbandonOperation() {
  if (!op.on) return;
  // The writes the operation made before its error stay made, as without a
  // journal; one that cannot be made now is left to the roll-back. Whoever
  // waited for their outcomes is gone with the error.
  for (PendingRevision& p : op.pending) p.outcome = nullptr;
  try {
    Flush();
  } catch (...) {
  }
  // An operation that ended before its first change leaves nothing to offer.
  if (op.changes == 0) DropEntry();
  ResetActive();
  Unlock();
}

namespace Journal {

bool SyncEntryFiles(const Entry& entry) {
  std::set<std::string> directories;
  std::vector<const Record*> names;
  for (const Record& r : entry.records) {
    if (r.type == File) {
      if (!SyncFile(r.host())) return false;
      if (r.file >= names.size()) names.resize(size_t(r.file) + 1, nullptr);
      names[r.file] = &r;
    }
  }
  for (const Record& r : entry.records)
    if ((r.type == Create || r.type == Delete) && r.file < names.size() && names[r.file])
      directories.insert(ParentOf(names[r.file]->host()));
  SyncDirectories(directories);
  return true;
}

}  // namespace Journal

bool JournalWrite(int fd, uint64_t offset, const void* data, size_t length, const std::string& dosName,
                  const std::string& host) {
  if (!op.on || length == 0) return false;
  // The bytes of the operation's own last read are used once at most.
  LastRead fresh;
  fresh.bytes.swap(op.lastRead.bytes);
  fresh.fd = op.lastRead.fd;
  fresh.offset = op.lastRead.offset;
  op.lastRead.fd = -1;
  struct GiveBack {
    LastRead& fresh;
    ~GiveBack() {
      fresh.bytes.clear();
      op.lastRead.bytes.swap(fresh.bytes);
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
    if (!PReadUpTo(fd, op.readBuffer, beforeLength, offset)) {
      // A write-only descriptor: read the bytes through one of our own.
      int rd = open(("/proc/self/fd/" + std::to_string(fd)).c_str(), O_RDONLY | O_CLOEXEC);
      if (rd < 0 || !PReadUpTo(rd, op.readBuffer, beforeLength, offset)) {
        if (rd >= 0) close(rd);
        Refuse("cannot read the bytes before a write");
      }
      close(rd);
    }
    before = op.readBuffer;
  }
  // Bytes that are there already need no write and no undo.
  if (before.size() == length && std::memcmp(before.data(), data, length) == 0) return true;
  EnsureLocked();
  const uint32_t file = FileIndexOfFd(fd, dev, ino, dosName, host);
  const std::string_view after(static_cast<const char*>(data), length);
  Journal::EncodeWrite(file, offset, size, before, after, op.unsynced);
  ++op.changes;
  Flush();
  ChangeHook();
  // A write that extends the file is made by the caller, which needs its count.
  if (offset + length > size) return false;
  // Inside the file only the bytes that change are written: a node's write
  // to any other byte of the record since it was read stays.
  if (!WriteChangedRuns(fd, offset, before.data(), data, length)) RefuseWrite(dosName, errno);
  return true;
}

bool JournalRevise(int fd, uint64_t offset, const void* old, const void* now, size_t length,
                   const std::string& dosName, const std::string& host, Revision* outcome) {
  if (!op.on || length == 0) return false;
  op.lastRead.fd = -1;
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
  const bool same = op.lastRevisionBytes.size() == 2 * length &&
                    std::memcmp(op.lastRevisionBytes.data(), old, length) == 0 &&
                    std::memcmp(op.lastRevisionBytes.data() + length, now, length) == 0;
  Journal::EncodeRevision(file, offset, before, after, same, op.unsynced);
  if (!same) {
    op.lastRevisionBytes.assign(before.data(), length);
    op.lastRevisionBytes.append(after.data(), length);
  }
  ++op.changes;
  if (op.pending.empty()) op.oldestPendingNs = NowNs();
  if (op.pendingNames.empty() || op.pendingNames.back() != dosName) op.pendingNames.push_back(dosName);
  // A pass adds revision after revision to one file.
  if (!op.lastPending || op.lastPendingKey.dev != dev || op.lastPendingKey.ino != ino) {
    op.lastPending = &op.pendingByInode[{dev, ino}];
    op.lastPendingKey = {dev, ino};
  }
  PendingOfFile& pendingOfFile = *op.lastPending;
  pendingOfFile.revisions.push_back(uint32_t(op.pending.size()));
  pendingOfFile.from = std::min(pendingOfFile.from, offset);
  pendingOfFile.to = std::max(pendingOfFile.to, offset + length);
  op.pending.push_back(
      {fd, dev, ino, offset, op.pendingBytes.size(), length, op.pendingNames.size() - 1, outcome, op.changes - 1});
  op.pendingBytes.append(before.data(), length);
  op.pendingBytes.append(after.data(), length);
  // Descriptors are a limited resource too: closed files kept open for the
  // batch are not let pile up.
  if (op.pending.size() >= BatchWrites || op.pendingBytes.size() >= BatchBytes ||
      op.closedLater.size() >= ClosedLaterLimit ||
      (op.pending.size() % 64 == 0 && NowNs() - op.oldestPendingNs >= BatchAgeNs))
    Flush();
  return true;
}

void JournalMakeRevisions() {
  if (op.on) Flush();
}

void JournalOpened(int fd, uint64_t dev, uint64_t ino) {
  if (!op.on) return;
  KnowFd(fd, dev, ino);
}

void JournalBeforeAccess(int fd, uint64_t offset, uint64_t length) {
  op.lastRead.fd = -1;
  if (op.pending.empty()) return;
  uint64_t dev = 0, ino = 0;
  if (!InodeOf(fd, dev, ino) || PendingOverlaps(dev, ino, offset, length)) Flush();
}

void JournalAfterRead(int fd, uint64_t offset, const void* data, size_t length) {
  if (!op.on || length > LastReadLimit) return;
  op.lastRead.fd = fd;
  op.lastRead.offset = offset;
  op.lastRead.bytes.assign(static_cast<const char*>(data), length);
}

bool JournalBeforeClose(int fd) {
  if (!op.on) return false;
  if (op.lastRead.fd == fd) op.lastRead.fd = -1;
  // Every descriptor with waiting revisions is among the known ones.
  if (fd < 0 || size_t(fd) >= op.fds.size() || !op.fds[size_t(fd)].known) return false;
  FdInode& known = op.fds[size_t(fd)];
  const InodeKey key{known.dev, known.ino};
  known = FdInode{};
  auto same = op.pendingByInode.find(key);
  if (same == op.pendingByInode.end()) return false;
  // The journal keeps a descriptor with waiting revisions open until they
  // are made, so a file closed after each pass (a file list in a
  // renumbering) does not cost a sync of its own.
  for (uint32_t i : same->second.revisions)
    if (op.pending[i].fd == fd) {
      op.closedLater.push_back(fd);
      return true;
    }
  return false;
}

void JournalBeforeTruncate(int fd, uint64_t newLength, const std::string& dosName, const std::string& host) {
  if (!op.on) return;
  op.lastRead.fd = -1;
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
  ++op.changes;
  Flush();
  ChangeHook();
}

void JournalBeforeCreate(const std::string& host, const std::string& dosName) {
  if (!op.on) return;
  op.lastRead.fd = -1;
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
    op.directories.insert(ParentOf(host));
  }
  Append(r);
  ++op.changes;
  Flush();
  ChangeHook();
}

bool JournalDelete(const std::string& host, const std::string& dosName) {
  if (!op.on) return false;
  op.lastRead.fd = -1;
  EnsureLocked();
  Flush();
  struct stat st;
  if (stat(host.c_str(), &st) != 0) return false;
  op.directories.insert(ParentOf(host));
  Journal::Record r;
  r.type = Journal::Delete;
  r.file = FileIndexOfHost(host, dosName);
  r.mode = uint32_t(st.st_mode & 07777);
  r.moved = true;
  r.blob() = Journal::BlobName(op.sequence, ++op.blobs);
  Append(r);
  ++op.changes;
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
  if (op.on) RefuseWrite(dosName, err);
}

void RefuseIfReadOnlyWrite(const std::string& dosName) {
  if (!op.on && !ReadOnlyMode) return;
  throw OperationRefused(ReadOnlyMode ? "read-only mode" : "read-only file " + dosName);
}

void ResetJournal() {
  InstallWriteCapture();
  AbandonOperation();
  ResetActive();
  op.locked = false;
  Journal::ReleaseInstallationLock();
  Journal::ResetStore();
  JournalChangeHook = nullptr;
  JournalStepHook = nullptr;
  SetInstallationLockWait(nullptr);
}
