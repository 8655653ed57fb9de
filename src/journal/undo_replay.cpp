// Undo: the changes of one journal entry put back, newest first. A record
// that still holds what the operation wrote gets its old bytes; one that holds
// its old bytes already (the operation never got to it, or an earlier undo
// did) counts as restored; anything else was changed by someone else since
// and is left alone.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>

#include "journal/journal_store.h"
#include "journal/undo_journal.h"
#include "journal/write_capture.h"

namespace {

using Journal::Record;

struct UndoFiles {
  std::map<uint32_t, Record> names;   // index -> File record
  std::map<std::string, int> open;    // host -> descriptor
  ~UndoFiles() {
    for (auto& [host, fd] : open) {
      if (!JournalBeforeClose(fd)) close(fd);
    }
  }
  const Record* Name(uint32_t index) const {
    auto it = names.find(index);
    return it == names.end() ? nullptr : &it->second;
  }
  // A file the undo may write: there, a plain file and not read-only.
  int Open(const Record& name) {
    auto it = open.find(name.host);
    if (it != open.end()) return it->second;
    struct stat st;
    if (stat(name.host.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & S_IWUSR) == 0) return -1;
    int fd = ::open(name.host.c_str(), O_RDWR | O_CLOEXEC);
    if (fd >= 0) open[name.host] = fd;
    return fd;
  }
  void Forget(const std::string& host) {
    auto it = open.find(host);
    if (it == open.end()) return;
    if (!JournalBeforeClose(it->second)) close(it->second);
    open.erase(it);
  }
};

bool WriteBytesAt(int fd, const std::string& bytes, uint64_t offset, const std::string& dosName) {
  if (bytes.empty() || JournalWrite(fd, offset, bytes.data(), bytes.size(), dosName)) return true;
  return Journal::PWriteAll(fd, bytes.data(), bytes.size(), offset);
}

uint64_t SizeOf(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 ? uint64_t(st.st_size) : 0;
}

bool ReadFileBytes(const std::string& path, std::string& out) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = Journal::PReadUpTo(fd, out, size_t(SizeOf(fd)), 0);
  close(fd);
  return ok;
}

enum class Result { Restored, Skipped };

Result UndoWrite(const Record& r, UndoFiles& files) {
  const Record* name = files.Name(r.file);
  if (!name) return Result::Skipped;
  const int fd = files.Open(*name);
  if (fd < 0) return Result::Skipped;
  JournalBeforeAccess(fd, r.offset, r.after.size());
  std::string now;
  if (!Journal::PReadUpTo(fd, now, r.after.size(), r.offset)) return Result::Skipped;
  if (now == r.after) {
    const uint64_t end = r.offset + r.after.size();
    const bool extended = r.oldSize < end;
    // Bytes someone appended behind an extension would be cut off with it.
    if (extended && SizeOf(fd) > end) return Result::Skipped;
    if (!WriteBytesAt(fd, r.before, r.offset, name->dosName)) return Result::Skipped;
    if (extended) {
      JournalBeforeTruncate(fd, r.oldSize, name->dosName);
      if (ftruncate(fd, off_t(r.oldSize)) != 0) return Result::Skipped;
    }
    return Result::Restored;
  }
  return now == r.before ? Result::Restored : Result::Skipped;
}

Result UndoTruncate(const Record& r, UndoFiles& files) {
  const Record* name = files.Name(r.file);
  if (!name) return Result::Skipped;
  const int fd = files.Open(*name);
  if (fd < 0) return Result::Skipped;
  JournalBeforeAccess(fd, 0, ~uint64_t(0));
  const uint64_t size = SizeOf(fd);
  if (r.offset >= r.oldSize) {
    // The file was lengthened: cut it back unless someone wrote into the new part.
    if (size == r.oldSize) return Result::Restored;
    std::string tail;
    if (size != r.offset || !Journal::PReadUpTo(fd, tail, size_t(r.offset - r.oldSize), r.oldSize) ||
        tail.find_first_not_of('\0') != std::string::npos)
      return Result::Skipped;
    JournalBeforeTruncate(fd, r.oldSize, name->dosName);
    return ftruncate(fd, off_t(r.oldSize)) == 0 ? Result::Restored : Result::Skipped;
  }
  std::string old;
  const bool haveOld = ReadFileBytes(Journal::InJournal(r.blob), old) && old.size() == r.oldSize - r.offset;
  if (size == r.offset) {
    if (!haveOld) return Result::Skipped;
    return WriteBytesAt(fd, old, r.offset, name->dosName) ? Result::Restored : Result::Skipped;
  }
  std::string now;
  if (size == r.oldSize && haveOld && Journal::PReadUpTo(fd, now, old.size(), r.offset) && now == old)
    return Result::Restored;
  return Result::Skipped;
}

Result UndoCreate(const Record& r, UndoFiles& files) {
  const Record* name = files.Name(r.file);
  if (!name) return Result::Skipped;
  struct stat st;
  if (stat(name->host.c_str(), &st) != 0) return errno == ENOENT ? Result::Restored : Result::Skipped;
  if (!S_ISREG(st.st_mode) || st.st_size != 0) return Result::Skipped;
  files.Forget(name->host);
  if (!JournalDelete(name->host, name->dosName) && unlink(name->host.c_str()) != 0) return Result::Skipped;
  return Result::Restored;
}

bool CopyInto(const std::string& from, const std::string& to, uint32_t mode) {
  std::string bytes;
  if (!ReadFileBytes(from, bytes)) return false;
  int fd = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 0777);
  if (fd < 0) return false;
  bool ok = true;
  for (size_t put = 0; ok && put < bytes.size();) {
    ssize_t n = write(fd, bytes.data() + put, bytes.size() - put);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) put += size_t(n);
  }
  close(fd);
  if (!ok) unlink(to.c_str());
  return ok;
}

Result UndoDelete(const Record& r, UndoFiles& files) {
  const Record* name = files.Name(r.file);
  if (!name) return Result::Skipped;
  const std::string blob = Journal::InJournal(r.blob);
  struct stat st;
  const bool hostThere = stat(name->host.c_str(), &st) == 0;
  const bool blobThere = access(blob.c_str(), F_OK) == 0;
  if (hostThere) {
    // The delete never happened, or someone put the same file back.
    if (!blobThere) return Result::Restored;
    std::string a, b;
    return ReadFileBytes(name->host, a) && ReadFileBytes(blob, b) && a == b ? Result::Restored : Result::Skipped;
  }
  if (!blobThere) return Result::Skipped;
  JournalBeforeCreate(name->host, name->dosName);
  if (r.moved && rename(blob.c_str(), name->host.c_str()) == 0) {
    chmod(name->host.c_str(), r.mode & 07777);
    return Result::Restored;
  }
  return CopyInto(blob, name->host, r.mode) ? Result::Restored : Result::Skipped;
}

}  // namespace

namespace Journal {

UndoOutcome ApplyUndo(const std::vector<Record>& records) {
  UndoOutcome outcome;
  UndoFiles files;
  for (const Record& r : records) {
    if (r.type == Begin) outcome.title = r.title;
    if (r.type == File) files.names[r.file] = r;
  }
  for (size_t i = records.size(); i-- > 0;) {
    const Record& r = records[i];
    Result result;
    switch (r.type) {
      case Write: result = UndoWrite(r, files); break;
      case Truncate: result = UndoTruncate(r, files); break;
      case Create: result = UndoCreate(r, files); break;
      case Delete: result = UndoDelete(r, files); break;
      default: continue;
    }
    ++(result == Result::Restored ? outcome.restored : outcome.skipped);
  }
  return outcome;
}

}  // namespace Journal

UndoOutcome UndoOperation(const JournalOperation& op) {
  JournalOperation target = op;
  if (op.undoes != 0) {
    // An undo that was interrupted: finishing it is undoing its operation again.
    DismissInterrupted(op.sequence);
    target = JournalOperation{};
    target.sequence = op.undoes;
    for (const JournalOperation& o : ListJournal())
      if (o.sequence == op.undoes) target = o;
  }
  const std::vector<Journal::Record> records = Journal::ReadEntryRecords(target.sequence);
  const std::string title = records.empty() ? target.title : records.front().title;
  Journal::BeginUndo("undo " + title, target.sequence);
  UndoOutcome outcome;
  try {
    outcome = Journal::ApplyUndo(records);
    EndOperation();
  } catch (...) {
    AbortOperation();
    throw;
  }
  outcome.title = title;
  // The interruption has been dealt with; the entry is no longer reported.
  if (!target.complete) DismissInterrupted(target.sequence);
  return outcome;
}
