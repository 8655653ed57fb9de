// The running operation's lifecycle: its entry created under the
// installation's lock, its records synced before each change they describe,
// and its end: on disk before done (every changed file flushed, the
// directories of created and deleted files synced, then the entry marked
// complete), or its changes put back when it is refused, or left for the
// next start when it cannot finish.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "dos/host_io.h"
#include "dos/read_only_mode.h"
#include "journal/journal_internal.h"
#include "journal/write_capture.h"

void (*JournalChangeHook)() = nullptr;
void (*JournalStepHook)(JournalStep, const std::string&) = nullptr;

namespace Journal {

ActiveOperation Running;

[[noreturn]] void Refuse(const std::string& why) { throw OperationRefused("journal cannot be written (" + why + ")"); }
[[noreturn]] void RefuseErrno(int err) { Refuse(std::strerror(err)); }

void Append(const Journal::Record& r) { Journal::Encode(r, Running.unsynced); }

void Step(JournalStep step, const std::string& path) {
  if (JournalStepHook) JournalStepHook(step, path);
}

// A BBS file the operation changes could not be written: the operation is
// refused, and what it changed so far is put back by its caller.
[[noreturn]] void RefuseWrite(const std::string& dosName, int err) {
  throw OperationRefused("cannot write " + dosName + " (" + std::strerror(err) + ")");
}

// No change is made without the installation's lock: an operation that
// takes it late (the record editor) takes it at its first change at the latest.
void CreateRunningEntry() {
  uint64_t sequence = 0;
  const int fd = Journal::CreateEntry(sequence);
  const std::string fresh = Journal::EntryPath(sequence, "new");
  Running.fd = fd;
  Running.sequence = sequence;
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
    close(fd);
    Running.fd = -1;
    Running.sequence = 0;
    Running.written = 0;
    throw;
  }
}

void EnsureLocked() {
  if (!Journal::HoldsInstallationLock()) Journal::LockInstallation(Running.title);
  // An operation that took the lock late gets its entry only now, so that
  // entries stay numbered in the order their writers ran.
  if (Running.fd >= 0) return;
  try {
    CreateRunningEntry();
  } catch (...) {
    Unlock();
    throw;
  }
}

void Unlock() { Journal::UnlockInstallation(); }

std::string ParentOf(const std::string& host) {
  const size_t slash = host.rfind('/');
  return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : host.substr(0, slash);
}

// A changed file, opened again to flush it (a file no longer there needs
// nothing: -1).
int OpenToFlush(const std::string& host) {
  const int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  struct stat st;
  if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    close(fd);
    return -1;
  }
  return fd;
}

// Makes changed files durable: their data (pages written through a mapping
// included) flushed with fdatasync, never syncfs, which would also flush what
// the nodes have not yet chosen to. The writeback of a run of files is started
// first, so that the disk takes them together and each flush mostly waits;
// each file is opened once, and at most FlushRun are open at a time.
// False (errno set, `failed` the host path) when a flush fails.
bool SyncFiles(const std::vector<std::string>& hosts, std::string& failed) {
  constexpr size_t FlushRun = 256;
  std::vector<std::pair<int, const std::string*>> open;
  open.reserve(std::min(hosts.size(), FlushRun));
  const auto closeAll = [&open] {
    for (const auto& f : open) close(f.first);
    open.clear();
  };
  for (size_t start = 0; start < hosts.size(); start += FlushRun) {
    for (size_t i = start; i < hosts.size() && i < start + FlushRun; ++i) {
      const int fd = OpenToFlush(hosts[i]);
      if (fd < 0) continue;
      sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
      open.emplace_back(fd, &hosts[i]);
    }
    for (const auto& [fd, host] : open) {
      if (fdatasync(fd) != 0) {
        const int err = errno;
        failed = *host;
        closeAll();
        errno = err;
        return false;
      }
      Step(JournalStep::DataSynced, *host);
    }
    closeAll();
  }
  return true;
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
  if (!Running.unsynced.empty()) {
    if (!PWriteAll(Running.fd, Running.unsynced.data(), Running.unsynced.size(), Running.written)) RefuseErrno(errno);
    Running.written += Running.unsynced.size();
    Running.unsynced.clear();
  }
  if (fdatasync(Running.fd) != 0) RefuseErrno(errno);
  const std::string count = Journal::EncodeCount(Running.changes);
  if (!PWriteAll(Running.fd, count.data(), count.size(), Journal::CountAt)) RefuseErrno(errno);
  Step(JournalStep::JournalSynced);
}

void ChangeHook() {
  if (JournalChangeHook) JournalChangeHook();
}

// Forgets the running operation (its lock is released apart, after a roll-back).
void ResetActive() {
  if (Running.fd >= 0) close(Running.fd);
  for (int fd : Running.closedLater) close(fd);
  Running = ActiveOperation{};
}

}  // namespace Journal

namespace {

using namespace Journal;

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
  if (Running.on) {
    ++Running.depth;
    if (lock == LockAt::Begin) EnsureLocked();
    return;
  }
  if (ReadOnlyMode) throw OperationRefused("read-only mode");
  if (Journal::InstallDir().empty()) Refuse("no installation");
  Journal::PrepareDirectories();
  Running = ActiveOperation{};
  Running.undoes = undoes;
  Running.title = title;
  Running.unsynced = EntryHead(title, undoes);
  Running.on = true;
  Running.depth = 1;
  // The lock before the entry: entries are numbered in the order their
  // writers ran. One that takes it late gets both at its first change.
  if (lock == LockAt::FirstChange) return;
  try {
    EnsureLocked();
  } catch (...) {
    ResetActive();
    throw;
  }
}

// Removes the running operation's entry: it holds no change.
void DropEntry() {
  if (Running.fd < 0) return;
  unlink(Journal::EntryPath(Running.sequence, "op").c_str());
  Journal::ForgetEntry(Running.sequence);
}

}  // namespace

using namespace Journal;

namespace Journal {

void BeginUndo(const std::string& title, uint64_t undoes) { BeginEntry(title, undoes, LockAt::Begin); }

}  // namespace Journal

void BeginOperation(const std::string& title, LockAt lock) { BeginEntry(title, 0, lock); }

void LockOperation() {
  if (Running.on) EnsureLocked();
}

void DetailOperationTitle(const std::string& detail) {
  if (!Running.on || Running.changes != 0 || !Running.files.empty()) return;
  Running.title += ": " + detail;
  // Nothing but the head is in the entry yet, so it is written anew.
  const std::string head = EntryHead(Running.title, Running.undoes);
  if (Running.fd < 0) {
    Running.unsynced = head;
    return;
  }
  if (!PWriteAll(Running.fd, head.data(), head.size(), 0) || ftruncate(Running.fd, off_t(head.size())) != 0 ||
      fdatasync(Running.fd) != 0)
    RefuseErrno(errno);
  Running.written = head.size();
  Running.unsynced.clear();
  Journal::RetitleLock(Running.title);
}

bool OperationActive() { return Running.on; }

void EndOperation() {
  if (!Running.on) return;
  if (--Running.depth > 0) return;
  if (Running.fd < 0) {
    // It never got so far as its first change: no entry, nothing to make durable.
    ResetActive();
    Unlock();
    return;
  }
  Flush();
  // The last batch's word on what it did not make.
  if (!Running.unsynced.empty()) SyncJournal();
  const uint64_t sequence = Running.sequence;
  if (Running.changes == 0 && Running.undoes == 0) {
    DropEntry();
    ResetActive();
    Unlock();
    return;
  }
  // On disk before done: every file it changed, then the directories in
  // which it created or deleted files, and only then the entry marked
  // complete. A file that cannot be flushed refuses the operation.
  std::vector<std::string> hosts;
  hosts.reserve(Running.files.size());
  for (const KnownFile& f : Running.files) hosts.push_back(f.host);
  std::string failed;
  if (!SyncFiles(hosts, failed)) RefuseWrite(Running.files[Running.byHost[failed]].dosName, errno);
  SyncDirectories(Running.directories);
  Journal::RenameNoReplace(Journal::EntryPath(sequence, "op"), Journal::EntryPath(sequence, "ok"));
  Journal::SyncDirectory(Journal::InstallDir());
  Step(JournalStep::Done);
  ResetActive();
  // Pruning writes to the journal's directory too: still under the lock.
  Journal::Prune();
  Unlock();
}

bool AbortOperation() {
  if (!Running.on) return true;
  // Waiting revisions were never made; what was journaled and synced may have been.
  const uint64_t sequence = Running.sequence;
  const int fd = Running.fd;
  Running.fd = -1;
  ResetActive();
  if (fd < 0) {
    // It never got so far as its entry: nothing to put back.
    Unlock();
    return true;
  }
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
  close(fd);
  Unlock();
  return whole;
}

void AbandonOperation() {
  if (!Running.on) return;
  // The writes the operation made before its error stay made, as without a
  // journal; one that cannot be made now is left to the roll-back. Whoever
  // waited for their outcomes is gone with the error.
  for (PendingRevision& p : Running.pending) p.outcome = nullptr;
  try {
    if (Running.fd >= 0) Flush();
  } catch (...) {
  }
  // An operation that ended before its first change leaves nothing to offer.
  if (Running.changes == 0) DropEntry();
  ResetActive();
  Unlock();
}

namespace Journal {

bool SyncEntryFiles(const Entry& entry) {
  std::set<std::string> directories;
  std::vector<const Record*> names;
  std::vector<std::string> hosts;
  for (const Record& r : entry.records) {
    if (r.type == File) {
      hosts.push_back(r.host());
      if (r.file >= names.size()) names.resize(size_t(r.file) + 1, nullptr);
      names[r.file] = &r;
    }
  }
  std::string failed;
  if (!SyncFiles(hosts, failed)) return false;
  for (const Record& r : entry.records)
    if ((r.type == Create || r.type == Delete) && r.file < names.size() && names[r.file])
      directories.insert(ParentOf(names[r.file]->host()));
  SyncDirectories(directories);
  return true;
}

}  // namespace Journal

void ResetJournal() {
  InstallWriteCapture();
  AbandonOperation();
  ResetActive();
  Journal::ReleaseInstallationLock();
  Journal::ResetStore();
  JournalChangeHook = nullptr;
  JournalStepHook = nullptr;
  SetInstallationLockWait(nullptr);
}
