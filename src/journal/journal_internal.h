// The journal's internal header: the calls between its parts (the entry
// store: the installation's directory, its entries and their blobs; the
// checks that decide whether the journal and an entry may be trusted; the
// installation's lock; the undo) and the running operation that the
// capture, its batch of revisions, its files and its lifecycle share.
#pragma once
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dos/host_io.h"
#include "journal/journal_change_hook.h"
#include "journal/journal_format.h"
#include "journal/undo_journal.h"

namespace Journal {

// The installation's journal directory ("" before SetJournalInstallation)
// and the installation's key, the host path of its system directory.
const std::string& InstallDir();
const std::string& InstallationKey();
// Full host path of a file inside the journal directory.
std::string InJournal(const std::string& name);
std::string EntryPath(uint64_t sequence, const char* state);
// $XDG_STATE_HOME/vardo (default ~/.local/state/vardo), where every
// installation's journal directory lies.
std::string StateRootDirectory();
// Forgets the installation and the limits.
void ResetStore();

// What is wrong with the journal's directories (the state root's "vardo"
// and the installation's), naming the directory; "" when each is a real
// directory of the running user that no one else may write and that its
// owner may list, search and write, or is not there yet.
std::string DirectoryProblem();
// Creates the missing directories, owner only, and checks them. Throws
// OperationRefused with the reason.
void PrepareDirectories();
// What makes an entry untrustworthy for the running installation (another
// installation's key, a file outside its drives or named inconsistently, a
// blob outside the journal directory); "" when it may be undone.
std::string EntryProblem(const Entry& entry, uint64_t sequence);

// A new entry "<sequence>.new", created exclusively under a sequence number
// that no entry in any state holds. Returns its descriptor; throws
// OperationRefused.
int CreateEntry(uint64_t& sequence);
// Renames within the journal directory, never over an existing name. False
// (errno set) on failure.
bool RenameNoReplace(const std::string& from, const std::string& to);
void SyncDirectory(const std::string& dir);
// The entry `sequence` in any state, as far as it can be read.
Entry ReadEntry(uint64_t sequence, Keep keep = Keep::All);
// Removes an entry and its blobs from the journal.
void ForgetEntry(uint64_t sequence);
// The oldest entries beyond the limits go.
void Prune();
// The installation's lock (installation_lock.cpp), held by every operation,
// undo and roll-back while it writes; taking it again while held does nothing.
// Waits while another process holds it, telling the hook set with
// SetInstallationLockWait; throws OperationRefused when the hook gives up or
// the lock file cannot be opened. `title` is what the waiters are told.
void LockInstallation(const std::string& title);
void RetitleLock(const std::string& title);
void UnlockInstallation();
bool HoldsInstallationLock();
// Drops it whatever the state (a reset).
void ReleaseInstallationLock();
// Makes what a roll-back put back durable: every file the entry names, and
// the directories in which it created or deleted files. False when a file
// cannot be flushed.
bool SyncEntryFiles(const Entry& entry);
// BeginOperation for an undo: the entry names the operation it undoes.
void BeginUndo(const std::string& title, uint64_t undoes);
// Puts back what the entry changed, newest first, through the capture calls
// (journaled when an operation is active, directly otherwise).
UndoOutcome ApplyUndo(const Entry& entry);

// ---------------------------------------------------------------- the running operation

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
  std::string title;
  std::string unsynced;
  // The directories in which the operation created or deleted files.
  std::set<std::string> directories;
  std::vector<KnownFile> files;
  std::unordered_map<InodeKey, uint32_t, InodeHash> byInode;
  std::unordered_map<std::string, uint32_t> byHost;
  std::vector<FdInode> fds;      // indexed by descriptor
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

// The running operation (operation_lifecycle.cpp).
extern ActiveOperation Running;

// Refusals: the journal cannot take the change, or a BBS file could not be
// written (the operation is refused, and what it changed so far is put back
// by its caller).
[[noreturn]] void Refuse(const std::string& why);
[[noreturn]] void RefuseErrno(int err);
[[noreturn]] void RefuseWrite(const std::string& dosName, int err);

// The lifecycle (operation_lifecycle.cpp): a record added to the unsynced
// part of the entry; the records written and synced, then their count; the
// test hooks; the installation's lock taken at the first change at the
// latest, and given back; the flush of changed files and of the
// directories they were created or deleted in; the operation forgotten.
void Append(const Record& r);
void SyncJournal();
void Step(JournalStep step, const std::string& path = std::string());
void ChangeHook();
// Creates the running operation's entry (numbered, its head synced, held
// as running); EnsureLocked does when the operation has none yet.
void CreateRunningEntry();
void EnsureLocked();
void Unlock();
std::string ParentOf(const std::string& host);
bool SyncFiles(const std::vector<std::string>& hosts, std::string& failed);
void SyncDirectories(const std::set<std::string>& directories);
void ResetActive();

// The batch of waiting revisions (pending_revisions.cpp): one queued (its
// record already appended and counted), whether the batch is due, the batch
// made, and whether a range of a file has a waiting revision.
void QueueRevision(int fd, uint64_t dev, uint64_t ino, uint64_t offset, std::string_view before, std::string_view after,
                   const std::string& dosName, Revision* outcome);
bool BatchDue();
void Flush();
bool PendingOverlaps(uint64_t dev, uint64_t ino, uint64_t offset, uint64_t length);

// The files and blobs of the entry (file_identities.cpp): what a descriptor
// is, the index of a file among the entry's files (its File record written
// the first time), a part of a file copied into a blob, and a file taken
// into the journal in place of its deletion.
void KnowFd(int fd, uint64_t dev, uint64_t ino);
bool InodeOf(int fd, uint64_t& dev, uint64_t& ino);
uint32_t FileIndexOfFd(int fd, uint64_t dev, uint64_t ino, const std::string& dosName, const std::string& host);
uint32_t FileIndexOfHost(const std::string& host, const std::string& dosName);
std::string CopyToBlob(int fd, uint64_t from, uint64_t end);
bool TakeIntoJournal(const std::string& host, const std::string& dosName, const std::string& blob, bool& moved);

}  // namespace Journal
