// The journal's store and the capture of changes: one directory per
// installation, one entry file per operation ("<sequence>.op" while it runs or
// when it was interrupted, ".ok" when complete, ".cut" when an interruption has
// been seen), and beside it the old contents of deleted or emptied files.
//
// In-place record writes are batched: their journal records are synced once
// for the batch and only then are the writes made, in their order. Anything
// that could see a pending write (a read of its bytes, a close, any other kind
// of change) makes the batch first, so the operation never notices.
#include "journal/undo_journal.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <set>
#include <string_view>
#include <unordered_map>

#include "platform/dos_error.h"
#include "journal/journal_change_hook.h"
#include "journal/journal_store.h"
#include "journal/write_capture.h"
#include "platform/file_changes.h"
#include "platform/read_only_mode.h"

void (*JournalChangeHook)() = nullptr;

namespace {

using Journal::PReadUpTo;
using Journal::PWriteAll;

constexpr size_t DefaultMaxEntries = 100;
constexpr uint64_t DefaultMaxBytes = uint64_t(1) << 30;
// A batch is made when it holds this many writes or bytes, or is this old.
constexpr size_t BatchWrites = 1024;
constexpr size_t BatchBytes = size_t(1) << 20;
constexpr int64_t BatchAgeNs = 50'000'000;

std::string installDir;
size_t maxEntries = DefaultMaxEntries;
uint64_t maxBytes = DefaultMaxBytes;

// The bytes and names of the pending writes lie in two buffers of the batch,
// so that a write costs no allocation of its own.
struct PendingWrite {
  int fd;
  uint64_t dev, ino;
  uint64_t offset;
  size_t at, length;  // in ActiveOperation::pendingBytes
  size_t name;        // in ActiveOperation::pendingNames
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
};

struct FdInode {
  int fd;
  uint64_t dev, ino;
};

struct ActiveOperation {
  bool on = false;
  int depth = 0;
  int fd = -1;
  uint64_t sequence = 0;
  uint64_t undoes = 0;
  std::string unsynced;
  std::vector<KnownFile> files;
  std::unordered_map<InodeKey, uint32_t, InodeHash> byInode;
  std::unordered_map<std::string, uint32_t> byHost;
  std::vector<FdInode> fds;
  std::vector<int> closedLater;  // closed descriptors that still have pending writes
  std::vector<PendingWrite> pending;
  std::unordered_map<InodeKey, std::vector<uint32_t>, InodeHash> pendingByInode;
  std::string pendingBytes;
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

std::string StateRoot() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state && state[0] == '/') return std::string(state) + "/vardo";
  const char* home = std::getenv("HOME");
  std::string h = home && *home ? home : "";
  if (h.empty()) {
    const passwd* pw = getpwuid(getuid());
    if (pw && pw->pw_dir) h = pw->pw_dir;
  }
  return h + "/.local/state/vardo";
}

// Creates the missing directories of `path`, owner only; the journal's own
// two levels are made owner-only even when they existed.
int MakePrivateDirs(const std::string& path, size_t privateFrom) {
  for (size_t at = 1; at <= path.size(); ++at) {
    if (at != path.size() && path[at] != '/') continue;
    const std::string part = path.substr(0, at);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return errno;
    if (at >= privateFrom) {
      struct stat st;
      if (stat(part.c_str(), &st) != 0) return errno;
      if (!S_ISDIR(st.st_mode)) return ENOTDIR;
      if ((st.st_mode & 077) != 0 && chmod(part.c_str(), 0700) != 0) return errno;
    }
  }
  return 0;
}

void SyncDirectory(const std::string& dir) {
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

bool WriteAll(int fd, const char* data, size_t length) {
  while (length > 0) {
    ssize_t n = write(fd, data, length);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    data += n;
    length -= size_t(n);
  }
  return true;
}

void Append(const Journal::Record& r) { Journal::Encode(r, op.unsynced); }

void SyncJournal() {
  if (!op.unsynced.empty()) {
    if (!WriteAll(op.fd, op.unsynced.data(), op.unsynced.size())) RefuseErrno(errno);
    op.unsynced.clear();
  }
  if (fdatasync(op.fd) != 0) RefuseErrno(errno);
}

void ChangeHook() {
  if (JournalChangeHook) JournalChangeHook();
}

// Syncs the journal, then makes the pending writes in their order.
void Flush() {
  if (op.unsynced.empty() && op.pending.empty()) return;
  SyncJournal();
  // The batch is taken out first: a write that fails ends the operation, and
  // nothing after it may see the batch again.
  struct Batch {
    std::vector<PendingWrite> writes;
    std::string bytes;
    std::vector<std::string> names;
    std::vector<int> closing;
    Batch() {
      writes.swap(op.pending);
      bytes.swap(op.pendingBytes);
      names.swap(op.pendingNames);
      closing.swap(op.closedLater);
      op.pendingByInode.clear();
    }
    ~Batch() {
      for (int fd : closing) close(fd);
      // The buffers go back for the next batch, keeping their room.
      if (op.pending.empty() && op.pendingBytes.empty() && op.pendingNames.empty()) {
        writes.clear();
        bytes.clear();
        names.clear();
        writes.swap(op.pending);
        bytes.swap(op.pendingBytes);
        names.swap(op.pendingNames);
      }
    }
  } batch;
  for (const PendingWrite& w : batch.writes) {
    ChangeHook();
    if (!PWriteAll(w.fd, batch.bytes.data() + w.at, w.length, w.offset))
      ThrowRunTimeError(DosErr::WriteFault, "writing", batch.names[w.name]);
  }
}

bool PendingOverlaps(uint64_t dev, uint64_t ino, uint64_t offset, uint64_t length) {
  auto same = op.pendingByInode.find({dev, ino});
  if (same == op.pendingByInode.end()) return false;
  for (uint32_t i : same->second) {
    const PendingWrite& w = op.pending[i];
    if (offset < w.offset + w.length && w.offset < offset + length) return true;
  }
  return false;
}

bool InodeOf(int fd, uint64_t& dev, uint64_t& ino) {
  for (const FdInode& f : op.fds)
    if (f.fd == fd) {
      dev = f.dev;
      ino = f.ino;
      return true;
    }
  struct stat st;
  if (fstat(fd, &st) != 0) return false;
  dev = uint64_t(st.st_dev);
  ino = uint64_t(st.st_ino);
  op.fds.push_back({fd, dev, ino});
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
  r.host = host;
  r.dosName = dosName;
  Append(r);
  op.byHost.emplace(host, r.file);
  op.files.push_back({dev, ino, hasInode, std::move(r.host)});
  if (hasInode) op.byInode[{dev, ino}] = r.file;
  return r.file;
}

uint32_t FileIndexOfFd(int fd, uint64_t dev, uint64_t ino, const std::string& dosName, const std::string& host) {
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

uint32_t FileIndexOfHost(const std::string& host, const std::string& dosName) {
  struct stat st;
  if (stat(host.c_str(), &st) == 0) return NoteFile(host, dosName, true, uint64_t(st.st_dev), uint64_t(st.st_ino));
  return NoteFile(host, dosName, false, 0, 0);
}

// Copies bytes [from, end) of an open file into a new blob of the entry, synced.
std::string CopyToBlob(int fd, uint64_t from, uint64_t end) {
  const std::string name = Journal::BlobName(op.sequence, ++op.blobs);
  const std::string path = Journal::InJournal(name);
  int out = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (out < 0) RefuseErrno(errno);
  std::string block;
  for (uint64_t at = from; at < end;) {
    const size_t want = size_t(std::min<uint64_t>(end - at, 1 << 16));
    if (!PReadUpTo(fd, block, want, at) || block.empty()) break;
    if (!WriteAll(out, block.data(), block.size())) {
      const int err = errno;
      close(out);
      unlink(path.c_str());
      RefuseErrno(err);
    }
    at += block.size();
  }
  if (fsync(out) != 0) {
    const int err = errno;
    close(out);
    RefuseErrno(err);
  }
  close(out);
  return name;
}

struct EntryName {
  uint64_t sequence = 0;
  std::string state;
};

bool ParseEntryName(const char* name, EntryName& e) {
  if (std::strlen(name) < 18 || name[16] != '.') return false;
  for (int i = 0; i < 16; ++i)
    if (name[i] < '0' || name[i] > '9') return false;
  e.sequence = std::strtoull(std::string(name, 16).c_str(), nullptr, 10);
  e.state = name + 17;
  return e.state == "op" || e.state == "ok" || e.state == "cut";
}

// Every name in the journal directory.
std::vector<std::string> DirectoryNames() {
  std::vector<std::string> names;
  DIR* d = opendir(installDir.c_str());
  if (!d) return names;
  while (dirent* e = readdir(d)) names.push_back(e->d_name);
  closedir(d);
  return names;
}

uint64_t NextSequence() {
  uint64_t highest = 0;
  for (const std::string& n : DirectoryNames()) {
    if (n.size() >= 16 && std::all_of(n.begin(), n.begin() + 16, [](char c) { return c >= '0' && c <= '9'; }))
      highest = std::max<uint64_t>(highest, std::strtoull(n.substr(0, 16).c_str(), nullptr, 10));
  }
  return highest + 1;
}

bool HeldByOther(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct flock fl = {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  const bool held = fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
  close(fd);
  return held;
}

// The title and undo target from an entry's first record.
bool ReadBegin(const std::string& path, Journal::Record& begin) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::string head;
  bool ok = PReadUpTo(fd, head, 4096, 0);
  close(fd);
  if (!ok) return false;
  std::vector<Journal::Record> records = Journal::Decode(head);
  if (records.empty() || records[0].type != Journal::Begin) return false;
  begin = records[0];
  return true;
}

std::string EntryPath(uint64_t sequence, const char* state) {
  return Journal::InJournal(Journal::EntryName(sequence, state));
}

void ResetActive() {
  if (op.fd >= 0) close(op.fd);
  for (int fd : op.closedLater) close(fd);
  op = ActiveOperation{};
}

void Prune() {
  std::vector<JournalOperation> all = ListJournal();
  std::map<uint64_t, uint64_t> bytes;
  for (const std::string& n : DirectoryNames()) {
    if (n.size() < 17) continue;
    struct stat st;
    if (stat(Journal::InJournal(n).c_str(), &st) != 0) continue;
    bytes[std::strtoull(n.substr(0, 16).c_str(), nullptr, 10)] += uint64_t(st.st_size);
  }
  size_t count = 0;
  uint64_t total = 0;
  for (size_t i = all.size(); i-- > 0;) {
    ++count;
    total += bytes[all[i].sequence];
    const bool newest = i + 1 == all.size();
    if (!newest && !all[i].running && (count > maxEntries || total > maxBytes))
      Journal::ForgetEntry(all[i].sequence);
  }
}

void BeginEntry(const std::string& title, uint64_t undoes) {
  InstallWriteCapture();
  if (op.on) {
    ++op.depth;
    return;
  }
  if (ReadOnlyMode) throw OperationRefused("read-only mode");
  if (installDir.empty()) Refuse("no installation");
  const std::string root = StateRoot();
  if (int err = MakePrivateDirs(installDir, root.size())) RefuseErrno(err);
  {
    const std::string marker = installDir + "/installation";
    int fd = open(marker.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) close(fd);
  }
  int fd = -1;
  uint64_t sequence = 0;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    sequence = NextSequence() + uint64_t(attempt);
    fd = open(EntryPath(sequence, "new").c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) RefuseErrno(errno);
  }
  if (fd < 0) Refuse("no free entry name");
  op = ActiveOperation{};
  op.fd = fd;
  op.sequence = sequence;
  op.undoes = undoes;
  // The lock shows every other program that this entry is running, not interrupted.
  struct flock fl = {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  Journal::Record begin;
  begin.type = Journal::Begin;
  begin.title = title;
  begin.undoes = undoes;
  op.unsynced.assign(Journal::Magic, sizeof Journal::Magic);
  Append(begin);
  try {
    if (fcntl(fd, F_OFD_SETLK, &fl) != 0) RefuseErrno(errno);
    SyncJournal();
    if (rename(EntryPath(sequence, "new").c_str(), EntryPath(sequence, "op").c_str()) != 0) RefuseErrno(errno);
    SyncDirectory(installDir);
  } catch (...) {
    unlink(EntryPath(sequence, "new").c_str());
    ResetActive();
    throw;
  }
  op.on = true;
  op.depth = 1;
}

}  // namespace

namespace Journal {

std::string InJournal(const std::string& name) { return installDir + "/" + name; }

std::vector<Record> ReadEntryRecords(uint64_t sequence) {
  for (const char* state : {"op", "ok", "cut"}) {
    int fd = open(EntryPath(sequence, state).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    std::string bytes;
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && PReadUpTo(fd, bytes, size_t(st.st_size), 0);
    close(fd);
    if (ok) return Decode(bytes);
  }
  return {};
}

void BeginUndo(const std::string& title, uint64_t undoes) { BeginEntry(title, undoes); }

void ForgetEntry(uint64_t sequence) {
  const std::string prefix = EntryName(sequence, "").substr(0, 16);
  for (const std::string& n : DirectoryNames())
    if (n.compare(0, 16, prefix) == 0 && n.size() > 16 && (n[16] == '.' || n[16] == '-'))
      unlink(InJournal(n).c_str());
}

}  // namespace Journal

namespace {

// The file layer's watcher: each of its calls is the capture call of the same name.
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
  void BeforeTruncate(int fd, uint64_t newLength, const std::string& dosName, const std::string& host) override {
    JournalBeforeTruncate(fd, newLength, dosName, host);
  }
  bool Delete(const std::string& host, const std::string& dosName) override { return JournalDelete(host, dosName); }
  void BeforeReadOnlyWrite(const std::string& dosName) override { RefuseIfReadOnlyWrite(dosName); }
};

JournalWatcher Watcher;

}  // namespace

void InstallWriteCapture() { SetFileChangeWatcher(&Watcher); }

void SetJournalInstallation(const std::string& hostSystemDir) {
  InstallWriteCapture();
  std::string host = hostSystemDir;
  if (char* real = realpath(host.c_str(), nullptr)) {
    host = real;
    std::free(real);
  }
  while (host.size() > 1 && host.back() == '/') host.pop_back();
  // FNV-1a names the installation; the last directory name makes it readable.
  uint64_t hash = 1469598103934665603ull;
  for (unsigned char c : host) hash = (hash ^ c) * 1099511628211ull;
  char key[24];
  std::snprintf(key, sizeof key, "%016llx", static_cast<unsigned long long>(hash));
  std::string tail;
  for (char c : host.substr(host.rfind('/') + 1))
    if (std::isalnum(static_cast<unsigned char>(c)) && tail.size() < 24) tail.push_back(c);
  installDir = StateRoot() + "/" + key + (tail.empty() ? "" : "-" + tail);
}

std::string JournalDirectory() { return installDir; }

void BeginOperation(const std::string& title) { BeginEntry(title, 0); }

bool OperationActive() { return op.on; }

void EndOperation() {
  if (!op.on) return;
  if (--op.depth > 0) return;
  Flush();
  const uint64_t sequence = op.sequence;
  if (op.changes == 0 && op.undoes == 0) {
    unlink(EntryPath(sequence, "op").c_str());
    Journal::ForgetEntry(sequence);
    ResetActive();
    return;
  }
  rename(EntryPath(sequence, "op").c_str(), EntryPath(sequence, "ok").c_str());
  SyncDirectory(installDir);
  ResetActive();
  Prune();
}

void AbortOperation() {
  if (!op.on) return;
  // Pending writes were never made; what was journaled and synced may have been.
  const uint64_t sequence = op.sequence;
  const int fd = op.fd;
  op.fd = -1;
  ResetActive();
  UndoOutcome put = Journal::ApplyUndo(Journal::ReadEntryRecords(sequence));
  // What could not be put back stays as an interrupted entry for the operator.
  if (put.skipped == 0) Journal::ForgetEntry(sequence);
  if (fd >= 0) close(fd);
}

void AbandonOperation() {
  if (!op.on) return;
  // The writes the operation made before its error stay made, as without a
  // journal; one that cannot be made now is left to the roll-back.
  try {
    Flush();
  } catch (...) {
  }
  ResetActive();
}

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
  const uint32_t file = FileIndexOfFd(fd, dev, ino, dosName, host);
  const std::string_view after(static_cast<const char*>(data), length);
  Journal::EncodeWrite(file, offset, size, before, after, op.unsynced);
  ++op.changes;
  if (offset + length <= size) {
    if (op.pending.empty()) op.oldestPendingNs = NowNs();
    if (op.pendingNames.empty() || op.pendingNames.back() != dosName) op.pendingNames.push_back(dosName);
    op.pendingByInode[{dev, ino}].push_back(uint32_t(op.pending.size()));
    op.pending.push_back({fd, dev, ino, offset, op.pendingBytes.size(), length, op.pendingNames.size() - 1});
    op.pendingBytes.append(after.data(), after.size());
    if (op.pending.size() >= BatchWrites || op.pendingBytes.size() >= BatchBytes ||
        NowNs() - op.oldestPendingNs >= BatchAgeNs)
      Flush();
    return true;
  }
  // A write that extends the file is made by the caller, which needs its count.
  Flush();
  ChangeHook();
  return false;
}

void JournalOpened(int fd, uint64_t dev, uint64_t ino) {
  if (!op.on) return;
  for (FdInode& f : op.fds)
    if (f.fd == fd) {
      f.dev = dev;
      f.ino = ino;
      return;
    }
  op.fds.push_back({fd, dev, ino});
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
  // Every descriptor with pending writes is among the known ones.
  auto known = std::find_if(op.fds.begin(), op.fds.end(), [fd](const FdInode& f) { return f.fd == fd; });
  if (known == op.fds.end()) return false;
  const InodeKey key{known->dev, known->ino};
  op.fds.erase(known);
  auto same = op.pendingByInode.find(key);
  if (same == op.pendingByInode.end()) return false;
  // The journal keeps a descriptor with pending writes open until they are
  // made, so a file closed after each pass (a file list in a renumbering)
  // does not cost a sync of its own.
  for (uint32_t i : same->second)
    if (op.pending[i].fd == fd) {
      op.closedLater.push_back(fd);
      return true;
    }
  return false;
}

void JournalBeforeTruncate(int fd, uint64_t newLength, const std::string& dosName, const std::string& host) {
  if (!op.on) return;
  op.lastRead.fd = -1;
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
  if (newLength < size) r.blob = CopyToBlob(fd, newLength, size);
  Append(r);
  ++op.changes;
  Flush();
  ChangeHook();
}

void JournalBeforeCreate(const std::string& host, const std::string& dosName) {
  if (!op.on) return;
  op.lastRead.fd = -1;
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
      r.blob = CopyToBlob(fd, 0, r.oldSize);
    } catch (...) {
      close(fd);
      throw;
    }
    close(fd);
  } else {
    r.type = Journal::Create;
  }
  Append(r);
  ++op.changes;
  Flush();
  ChangeHook();
}

bool JournalDelete(const std::string& host, const std::string& dosName) {
  if (!op.on) return false;
  op.lastRead.fd = -1;
  Flush();
  struct stat st, dir;
  if (stat(host.c_str(), &st) != 0) return false;
  Journal::Record r;
  r.type = Journal::Delete;
  r.file = FileIndexOfHost(host, dosName);
  r.mode = uint32_t(st.st_mode & 07777);
  // On the journal's own file system the file is moved in, not copied.
  r.moved = stat(installDir.c_str(), &dir) == 0 && dir.st_dev == st.st_dev;
  r.blob = Journal::BlobName(op.sequence, ++op.blobs);
  if (!r.moved) {
    int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) RefuseErrno(errno);
    --op.blobs;
    try {
      r.blob = CopyToBlob(fd, 0, uint64_t(st.st_size));
    } catch (...) {
      close(fd);
      throw;
    }
    close(fd);
  }
  Append(r);
  ++op.changes;
  Flush();
  ChangeHook();
  if (!r.moved) return false;
  const std::string blob = Journal::InJournal(r.blob);
  if (rename(host.c_str(), blob.c_str()) != 0) return false;
  chmod(blob.c_str(), 0600);
  return true;
}

void RefuseIfReadOnlyWrite(const std::string& dosName) {
  if (!op.on && !ReadOnlyMode) return;
  throw OperationRefused(ReadOnlyMode ? "read-only mode" : "read-only file " + dosName);
}

std::vector<JournalOperation> ListJournal() {
  std::vector<JournalOperation> all;
  for (const std::string& n : DirectoryNames()) {
    EntryName e;
    if (!ParseEntryName(n.c_str(), e)) continue;
    Journal::Record begin;
    const std::string path = Journal::InJournal(n);
    if (!ReadBegin(path, begin)) continue;
    JournalOperation o;
    o.sequence = e.sequence;
    o.title = begin.title;
    o.undoes = begin.undoes;
    o.complete = e.state == "ok";
    o.dismissed = e.state == "cut";
    o.running = e.state == "op" && HeldByOther(path);
    all.push_back(o);
  }
  std::sort(all.begin(), all.end(),
            [](const JournalOperation& a, const JournalOperation& b) { return a.sequence < b.sequence; });
  return all;
}

namespace {
std::set<uint64_t> UndoneSet(const std::vector<JournalOperation>& all) {
  std::set<uint64_t> undone;
  for (const JournalOperation& o : all)
    if (o.undoes != 0 && o.complete) undone.insert(o.undoes);
  return undone;
}
}  // namespace

bool NewestUndoable(JournalOperation& found) {
  const std::vector<JournalOperation> all = ListJournal();
  const std::set<uint64_t> undone = UndoneSet(all);
  for (size_t i = all.size(); i-- > 0;) {
    const JournalOperation& o = all[i];
    if (o.undoes != 0 || o.running || undone.count(o.sequence)) continue;
    found = o;
    return true;
  }
  return false;
}

bool NewestInterrupted(JournalOperation& found) {
  const std::vector<JournalOperation> all = ListJournal();
  const std::set<uint64_t> undone = UndoneSet(all);
  for (size_t i = all.size(); i-- > 0;) {
    const JournalOperation& o = all[i];
    if (o.complete || o.dismissed || o.running || undone.count(o.sequence)) continue;
    found = o;
    return true;
  }
  return false;
}

void DismissInterrupted(uint64_t sequence) {
  const std::string from = EntryPath(sequence, "op");
  if (HeldByOther(from)) return;
  if (rename(from.c_str(), EntryPath(sequence, "cut").c_str()) == 0) SyncDirectory(installDir);
}

void SetJournalLimits(size_t entries, uint64_t bytes) {
  maxEntries = entries;
  maxBytes = bytes;
}

void ResetJournal() {
  InstallWriteCapture();
  AbandonOperation();
  ResetActive();
  installDir.clear();
  maxEntries = DefaultMaxEntries;
  maxBytes = DefaultMaxBytes;
  JournalChangeHook = nullptr;
}

namespace Journal {

bool PWriteAll(int fd, const char* data, size_t length, uint64_t offset) {
  while (length > 0) {
    ssize_t n = pwrite(fd, data, length, off_t(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    data += n;
    length -= size_t(n);
    offset += uint64_t(n);
  }
  return true;
}

// Reads up to `length` bytes; fewer at the end of the file.
bool PReadUpTo(int fd, std::string& out, size_t length, uint64_t offset) {
  out.resize(length);
  size_t got = 0;
  while (got < length) {
    ssize_t n = pread(fd, out.data() + got, length - got, off_t(offset + got));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) break;
    got += size_t(n);
  }
  out.resize(got);
  return true;
}

}  // namespace Journal
