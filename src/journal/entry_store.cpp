// The journal's store: one directory per installation under the state root,
// one entry file per operation ("<sequence>.op" while it runs or when it was
// interrupted, ".ok" when complete, ".cut" when an interruption has been
// seen), and beside it the old contents of deleted or emptied files. Entries
// are created exclusively and change state without ever replacing a name.
#include "journal/journal_internal.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

#include "dos/host_io.h"
#include "journal/write_capture.h"
#include "dos/read_only_mode.h"

namespace {

constexpr size_t DefaultMaxEntries = 100;
constexpr uint64_t DefaultMaxBytes = uint64_t(1) << 30;
// The listing reads this much of each entry: the Begin record lies in it.
constexpr size_t HeadBytes = 4096;

std::string installDir;
std::string installationKey;
size_t maxEntries = DefaultMaxEntries;
uint64_t maxBytes = DefaultMaxBytes;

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

struct EntryName {
  uint64_t sequence = 0;
  std::string state;
};

bool ParseEntryName(const std::string& name, EntryName& e) {
  if (name.size() < 18 || name[16] != '.') return false;
  for (int i = 0; i < 16; ++i)
    if (name[size_t(i)] < '0' || name[size_t(i)] > '9') return false;
  e.sequence = std::strtoull(name.substr(0, 16).c_str(), nullptr, 10);
  e.state = name.substr(17);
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

uint64_t SequenceOf(const std::string& name) {
  if (name.size() < 16 || !std::all_of(name.begin(), name.begin() + 16, [](char c) { return c >= '0' && c <= '9'; }))
    return 0;
  return std::strtoull(name.substr(0, 16).c_str(), nullptr, 10);
}

uint64_t NextSequence() {
  uint64_t highest = 0;
  for (const std::string& n : DirectoryNames()) highest = std::max(highest, SequenceOf(n));
  return highest + 1;
}

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

bool HeldByOther(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  struct flock fl = {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  const bool held = fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
  close(fd);
  return held;
}

// The first part of an entry, its whole size and when it was last written.
bool ReadHead(const std::string& path, Journal::Entry& head, uint64_t& size, int64_t& time) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  std::string bytes;
  struct stat st;
  const bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && PReadUpTo(fd, bytes, HeadBytes, 0);
  close(fd);
  if (!ok) return false;
  size = uint64_t(st.st_size);
  time = int64_t(st.st_mtime);
  head = Journal::Decode(bytes, Journal::Keep::Names);
  return !head.records.empty() && head.records[0].type == Journal::Begin;
}

// An entry that holds no change: made by an operation that ended before its
// first change (a missing description file, a hang-up in the editor).
bool HoldsNoChange(const Journal::Entry& head, uint64_t size, size_t headBytes) {
  if (head.changes > 0) return false;
  return head.counted ? head.count == 0 : size <= headBytes;
}

// The candidate is read whole and checked; one that fails is still
// returned, with the reason, so that the operator learns of it.
void CheckCandidate(JournalOperation& op) {
  // What the entry names is all the check needs: its writes are left unread.
  const std::string what = Journal::EntryProblem(Journal::ReadEntry(op.sequence, Journal::Keep::Names), op.sequence);
  if (!what.empty())
    op.problem = "journal entry " + std::to_string(op.sequence) + " (" + op.title + ") refused: " + what;
}

}  // namespace

std::set<uint64_t> UndoneSet(const std::vector<JournalOperation>& all) {
  std::set<uint64_t> undone;
  for (const JournalOperation& o : all)
    if (o.undoes != 0 && o.complete) undone.insert(o.undoes);
  return undone;
}

namespace Journal {

const std::string& InstallDir() { return installDir; }
const std::string& InstallationKey() { return installationKey; }

std::string InJournal(const std::string& name) { return installDir + "/" + name; }

std::string EntryPath(uint64_t sequence, const char* state) { return InJournal(EntryName(sequence, state)); }

std::string StateRootDirectory() { return StateRoot(); }

void PrepareDirectories() {
  if (std::string problem = DirectoryProblem(); !problem.empty()) throw OperationRefused(problem);
  // Missing directories are made owner-only; existing ones are only looked at.
  for (size_t at = 1; at <= installDir.size(); ++at) {
    if (at != installDir.size() && installDir[at] != '/') continue;
    const std::string part = installDir.substr(0, at);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) Refuse(std::strerror(errno));
  }
  if (std::string problem = DirectoryProblem(); !problem.empty()) throw OperationRefused(problem);
}

int CreateEntry(uint64_t& sequence) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    sequence = NextSequence() + uint64_t(attempt);
    // A sequence is free only when no entry of any state holds it; the ".new"
    // name, created exclusively, keeps another program from taking it too.
    if (Exists(EntryPath(sequence, "op")) || Exists(EntryPath(sequence, "ok")) || Exists(EntryPath(sequence, "cut")))
      continue;
    int fd = open(EntryPath(sequence, "new").c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) return fd;
    if (errno != EEXIST) Refuse(std::strerror(errno));
  }
  Refuse("no free entry name");
}

bool RenameNoReplace(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the flag: a new link fails on an existing name too.
  if (link(from.c_str(), to.c_str()) != 0) return false;
  unlink(from.c_str());
  return true;
}

void SyncDirectory(const std::string& dir) {
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

Entry ReadEntry(uint64_t sequence, Keep keep) {
  for (const char* state : {"op", "ok", "cut"}) {
    int fd = open(EntryPath(sequence, state).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    std::string bytes;
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && PReadUpTo(fd, bytes, size_t(st.st_size), 0);
    close(fd);
    if (ok) return Decode(bytes, keep);
  }
  return {};
}

void ForgetEntry(uint64_t sequence) {
  const std::string prefix = EntryName(sequence, "").substr(0, 16);
  for (const std::string& n : DirectoryNames())
    if (n.compare(0, 16, prefix) == 0 && n.size() > 16 && (n[16] == '.' || n[16] == '-')) unlink(InJournal(n).c_str());
}

void Prune() {
  std::vector<JournalOperation> all = ListJournal();
  std::map<uint64_t, uint64_t> bytes;
  for (const std::string& n : DirectoryNames()) {
    if (n.size() < 17) continue;
    struct stat st;
    if (lstat(InJournal(n).c_str(), &st) != 0) continue;
    bytes[SequenceOf(n)] += uint64_t(st.st_size);
  }
  size_t count = 0;
  uint64_t total = 0;
  for (size_t i = all.size(); i-- > 0;) {
    ++count;
    total += bytes[all[i].sequence];
    const bool newest = i + 1 == all.size();
    if (!newest && !all[i].running && (count > maxEntries || total > maxBytes)) ForgetEntry(all[i].sequence);
  }
}

}  // namespace Journal

void SetJournalInstallation(const std::string& hostSystemDir) {
  InstallWriteCapture();
  std::string host = hostSystemDir;
  if (char* real = realpath(host.c_str(), nullptr)) {
    host = real;
    std::free(real);
  }
  while (host.size() > 1 && host.back() == '/') host.pop_back();
  installationKey = host;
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

std::string JournalProblem() { return installDir.empty() ? std::string() : Journal::DirectoryProblem(); }

std::vector<JournalOperation> ListJournal() {
  std::vector<JournalOperation> all;
  if (installDir.empty() || !Journal::DirectoryProblem().empty()) return all;
  for (const std::string& n : DirectoryNames()) {
    EntryName e;
    if (!ParseEntryName(n, e)) continue;
    Journal::Entry head;
    uint64_t size = 0;
    int64_t time = 0;
    const std::string path = Journal::InJournal(n);
    if (!ReadHead(path, head, size, time)) continue;
    const Journal::Record& begin = head.records[0];
    JournalOperation o;
    o.sequence = e.sequence;
    o.title = begin.title();
    o.undoes = begin.undoes;
    o.complete = e.state == "ok";
    o.dismissed = e.state == "cut";
    o.running = e.state == "op" && HeldByOther(path);
    o.changes = std::max(head.count, head.changes);
    o.time = time;
    // Nothing to undo: only a complete undo stays, as the mark of what it undid.
    if (!o.running && HoldsNoChange(head, size, HeadBytes) && !(o.complete && o.undoes != 0)) {
      if (!ReadOnlyMode) Journal::ForgetEntry(o.sequence);
      continue;
    }
    all.push_back(o);
  }
  std::sort(all.begin(), all.end(),
            [](const JournalOperation& a, const JournalOperation& b) { return a.sequence < b.sequence; });
  return all;
}

bool NewestUndoable(JournalOperation& found) {
  const std::vector<JournalOperation> all = ListJournal();
  const std::set<uint64_t> undone = UndoneSet(all);
  for (size_t i = all.size(); i-- > 0;) {
    const JournalOperation& o = all[i];
    if (o.undoes != 0 || o.running || undone.count(o.sequence)) continue;
    found = o;
    CheckCandidate(found);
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
    found.problem = OperationProblem(o);
    return true;
  }
  return false;
}

std::string OperationProblem(const JournalOperation& op) {
  // An interrupted undo is finished by undoing its operation again.
  JournalOperation target = op;
  if (!op.complete && op.undoes != 0) target.sequence = op.undoes;
  target.problem.clear();
  CheckCandidate(target);
  return target.problem;
}

void DismissInterrupted(uint64_t sequence) {
  const std::string from = Journal::EntryPath(sequence, "op");
  if (HeldByOther(from)) return;
  if (Journal::RenameNoReplace(from, Journal::EntryPath(sequence, "cut"))) Journal::SyncDirectory(installDir);
}

void SetJournalLimits(size_t entries, uint64_t bytes) {
  maxEntries = entries;
  maxBytes = bytes;
}

void Journal::ResetStore() {
  installDir.clear();
  installationKey.clear();
  maxEntries = DefaultMaxEntries;
  maxBytes = DefaultMaxBytes;
}
