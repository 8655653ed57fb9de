// Undo: the changes of one journal entry put back, newest first. Bytes that
// still hold what the operation wrote get their old bytes back (written only
// where they differ, right after a fresh read confirms them); bytes that hold
// their old ones already (the operation never got to them, or an earlier
// undo did) count as restored; anything else was changed by someone else
// since and is left alone. Files are opened without following symbolic links.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "journal/journal_internal.h"
#include "journal/undo_journal.h"
#include "journal/write_capture.h"
#include "dos/drives.h"
#include "dos/fault_injection.h"
#include "dos/host_io.h"

namespace {

using Journal::Record;

struct UndoFiles {
  std::vector<const Record*> names;  // index -> File record (of the entry, which outlives this)
  std::map<std::string, int> open;   // host -> descriptor
  std::vector<int> byIndex;          // index -> descriptor of Open (-2: not asked yet)
  ~UndoFiles() {
    for (auto& [host, fd] : open) {
      if (!JournalBeforeClose(fd)) close(fd);
    }
  }
  const Record* Name(uint32_t index) const { return index < names.size() ? names[index] : nullptr; }
  // A file the undo may write: there, a plain file and not read-only.
  int Open(const Record& name) {
    if (name.file < byIndex.size() && byIndex[name.file] != -2) return byIndex[name.file];
    const int fd = OpenByHost(name);
    if (name.file >= byIndex.size()) byIndex.resize(size_t(name.file) + 1, -2);
    byIndex[name.file] = fd;
    return fd;
  }
  int OpenByHost(const Record& name) {
    auto it = open.find(name.host());
    if (it != open.end()) return it->second;
    int fd = ::open(name.host().c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & S_IWUSR) == 0) {
      close(fd);
      return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    open[name.host()] = fd;
    return fd;
  }
  void Forget(const std::string& host) {
    auto it = open.find(host);
    if (it == open.end()) return;
    for (int& fd : byIndex)
      if (fd == it->second) fd = -2;
    if (!JournalBeforeClose(it->second)) close(it->second);
    open.erase(it);
  }
};

// A roll-back writes past the file layer, and so meets its failure point here.
bool WriteFaulted(const Record& name) {
  if (FileOpFault(FileOp::Write, name.dosName()) == FaultNone) return false;
  errno = ENOSPC;
  return true;
}

bool WriteBytesAt(int fd, const std::string& bytes, uint64_t offset, const Record& name) {
  if (bytes.empty() || JournalWrite(fd, offset, bytes.data(), bytes.size(), name.dosName(), name.host())) return true;
  return !WriteFaulted(name) && PWriteAll(fd, bytes.data(), bytes.size(), offset);
}

uint64_t SizeOf(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 ? uint64_t(st.st_size) : 0;
}

bool ReadFileBytes(const std::string& path, std::string& out) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  const bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && PReadUpTo(fd, out, size_t(st.st_size), 0);
  close(fd);
  return ok;
}

// Restored, skipped, failed (a write of it failed: still to do), or (a
// revision taken into the journal's batch) decided when the batch is made.
enum class Result { Restored, Skipped, Failed, Waiting };

Result Of(Revision r) {
  if (r == Revision::Failed) return Result::Failed;
  return r == Revision::Written || r == Revision::AlreadyThere ? Result::Restored : Result::Skipped;
}

Result UndoWrite(const Record& r, UndoFiles& files, Revision& outcome) {
  const Record* name = files.Name(r.file);
  if (!name) return Result::Skipped;
  const int fd = files.Open(*name);
  if (fd < 0) return Result::Skipped;
  const uint64_t end = r.offset + r.after.size();
  if (r.oldSize >= end && r.before.size() == r.after.size()) {
    // A change inside the file: its bytes back, as a revision, where they
    // still hold what the operation wrote (the revision's check, made when
    // its batch is); bytes that hold their old ones already count as
    // restored, anything else as changed by others.
    if (JournalRevise(fd, r.offset, r.after.data(), r.before.data(), r.after.size(), name->dosName(), name->host(),
                      &outcome))
      return Result::Waiting;
    if (WriteFaulted(*name)) return Result::Failed;
    return Of(ReviseHostBytes(fd, r.offset, r.after.data(), r.before.data(), r.after.size()));
  }
  // Everything else reads and writes the file itself.
  JournalBeforeAccess(fd, r.offset, r.after.size());
  std::string now;
  if (!PReadUpTo(fd, now, r.after.size(), r.offset)) return Result::Skipped;
  if (now != r.after) return now == r.before ? Result::Restored : Result::Skipped;
  // The write lengthened the file: its old part back, then the file cut.
  // Bytes someone appended behind the extension would be cut off with it.
  if (SizeOf(fd) > end) return Result::Skipped;
  if (!WriteBytesAt(fd, r.before, r.offset, *name)) return Result::Failed;
  JournalBeforeTruncate(fd, r.oldSize, name->dosName(), name->host());
  return ftruncate(fd, off_t(r.oldSize)) == 0 ? Result::Restored : Result::Failed;
}

// The change an operation named for an append that cannot be cut off:
// made as a revision, only while its bytes still hold what the operation
// left there.
Result UndoInstead(const Record& r, UndoFiles& files, Revision& outcome) {
  const Record* name = files.Name(r.file);
  if (!name) return Result::Skipped;
  const int fd = files.Open(*name);
  if (fd < 0) return Result::Skipped;
  if (JournalRevise(fd, r.offset, r.before.data(), r.after.data(), r.after.size(), name->dosName(), name->host(),
                    &outcome))
    return Result::Waiting;
  return Of(ReviseHostBytes(fd, r.offset, r.before.data(), r.after.data(), r.after.size()));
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
    if (size != r.offset || !PReadUpTo(fd, tail, size_t(r.offset - r.oldSize), r.oldSize) ||
        tail.find_first_not_of('\0') != std::string::npos)
      return Result::Skipped;
    JournalBeforeTruncate(fd, r.oldSize, name->dosName(), name->host());
    return ftruncate(fd, off_t(r.oldSize)) == 0 ? Result::Restored : Result::Failed;
  }
  std::string old;
  const bool haveOld = ReadFileBytes(Journal::InJournal(r.blob()), old) && old.size() == r.oldSize - r.offset;
  if (size == r.offset) {
    if (!haveOld) return Result::Skipped;
    return WriteBytesAt(fd, old, r.offset, *name) ? Result::Restored : Result::Failed;
  }
  std::string now;
  if (size == r.oldSize && haveOld && PReadUpTo(fd, now, old.size(), r.offset) && now == old) return Result::Restored;
  return Result::Skipped;
}

Result UndoCreate(const Record& r, UndoFiles& files) {
  const Record* name = files.Name(r.file);
  if (!name) return Result::Skipped;
  struct stat st;
  if (lstat(name->host().c_str(), &st) != 0) return errno == ENOENT ? Result::Restored : Result::Skipped;
  if (!S_ISREG(st.st_mode) || st.st_size != 0) return Result::Skipped;
  files.Forget(name->host());
  if (!JournalDelete(name->host(), name->dosName()) && unlink(name->host().c_str()) != 0) return Result::Failed;
  return Result::Restored;
}

bool CopyInto(const std::string& from, const std::string& to, uint32_t mode) {
  std::string bytes;
  if (!ReadFileBytes(from, bytes)) return false;
  int fd = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode & 0777);
  if (fd < 0) return false;
  const bool ok = PWriteAll(fd, bytes.data(), bytes.size(), 0);
  close(fd);
  if (!ok) unlink(to.c_str());
  return ok;
}

Result UndoDelete(const Record& r, UndoFiles& files) {
  const Record* name = files.Name(r.file);
  if (!name) return Result::Skipped;
  const std::string blob = Journal::InJournal(r.blob());
  struct stat st;
  const bool hostThere = lstat(name->host().c_str(), &st) == 0;
  const bool blobThere = lstat(blob.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  if (hostThere) {
    // The delete never happened, or someone put the same file back.
    if (!blobThere) return Result::Restored;
    std::string a, b;
    return ReadFileBytes(name->host(), a) && ReadFileBytes(blob, b) && a == b ? Result::Restored : Result::Skipped;
  }
  if (!blobThere) return Result::Skipped;
  JournalBeforeCreate(name->host(), name->dosName());
  if (rename(blob.c_str(), name->host().c_str()) == 0) {
    chmod(name->host().c_str(), r.mode & 07777);
    return Result::Restored;
  }
  return CopyInto(blob, name->host(), r.mode) ? Result::Restored : Result::Failed;
}

// `instead`: the change named for an append that could not be cut off.
void Count(Result result, UndoOutcome& outcome, bool instead = false) {
  switch (result) {
    case Result::Restored: ++(instead ? outcome.instead : outcome.restored); break;
    case Result::Failed: ++outcome.failed; break;
    default: ++outcome.skipped; break;
  }
}

}  // namespace

const char* const RollBackUnfinished = "the roll-back could not finish: U or the next start finishes it";

namespace Journal {

UndoOutcome ApplyUndo(const Entry& entry) {
  UndoOutcome outcome;
  UndoFiles files;
  const std::vector<Record>& records = entry.records;
  for (const Record& r : records) {
    if (r.type == Begin) outcome.title = r.title();
    // An entry names its files 0, 1, 2...; a number past its records names
    // nothing (and must not size anything).
    if (r.type != File || r.file >= records.size()) continue;
    // Kept as the entry has them: a later record of the same number counts.
    if (r.file >= files.names.size()) files.names.resize(size_t(r.file) + 1, nullptr);
    files.names[r.file] = &r;
  }
  // The changes named for appends that cannot be cut off, by the record of their append.
  std::map<size_t, const Record*> insteadOf;
  std::vector<size_t> changeAt;
  for (size_t i = 0; i < records.size(); ++i) {
    const Record& r = records[i];
    if (IsChange(r.type)) changeAt.push_back(i);
    if (r.type != Instead || r.undoes >= changeAt.size()) continue;
    const Record& change = records[changeAt[size_t(r.undoes)]];
    const bool appended = change.type == Write && change.oldSize < change.offset + change.after.size();
    if (appended) insteadOf[changeAt[size_t(r.undoes)]] = &r;
  }
  // What became of the revisions left to the journal's batch, one per record.
  std::vector<Revision> made(records.size(), Revision::Changed);
  std::vector<size_t> waiting;
  std::vector<bool> isInstead(records.size(), false);
  for (size_t i = records.size(); i-- > 0;) {
    const Record& r = records[i];
    // A revision the operation never made has nothing to put back.
    if (r.unmade) continue;
    Result result;
    switch (r.type) {
      case Write:
        result = UndoWrite(r, files, made[i]);
        if (auto alt = insteadOf.find(i); result == Result::Skipped && alt != insteadOf.end()) {
          // Appended bytes that stay are no one else's change, and not counted as one.
          if (alt->second->after.empty()) continue;
          result = UndoInstead(*alt->second, files, made[i]);
          isInstead[i] = true;
        }
        break;
      case Truncate: result = UndoTruncate(r, files); break;
      case Create: result = UndoCreate(r, files); break;
      case Delete: result = UndoDelete(r, files); break;
      default: continue;
    }
    if (result == Result::Waiting) {
      waiting.push_back(i);
      continue;
    }
    if (result == Result::Failed && outcome.failure.empty()) {
      const Record* name = files.Name(r.file);
      outcome.failure = "cannot write " + (name ? name->dosName() : std::string("a file")) + " (" +
                        std::strerror(errno ? errno : EIO) + ")";
    }
    Count(result, outcome, isInstead[i]);
  }
  if (!waiting.empty()) {
    JournalMakeRevisions();
    for (size_t i : waiting) Count(Of(made[i]), outcome, isInstead[i]);
  }
  outcome.lost = entry.Lost();
  return outcome;
}

}  // namespace Journal

UndoOutcome UndoOperation(const JournalOperation& op) {
  JournalOperation target = op;
  if (op.undoes != 0) {
    // An undo that was interrupted: finishing it is undoing its operation again.
    target = JournalOperation{};
    target.sequence = op.undoes;
    for (const JournalOperation& o : ListJournal())
      if (o.sequence == op.undoes) target = o;
  }
  // An undo looks up each directory of its files once.
  const HostDirectoryCacheScope directories;
  const Journal::Entry entry = Journal::ReadEntry(target.sequence);
  const std::string title = entry.records.empty() ? target.title : entry.records.front().title();
  if (const std::string what = Journal::EntryProblem(entry, target.sequence); !what.empty())
    throw OperationRefused("journal entry " + std::to_string(target.sequence) + " (" + title + ") refused: " + what);
  if (op.undoes != 0) DismissInterrupted(op.sequence);
  Journal::BeginUndo("undo " + title, target.sequence);
  UndoOutcome outcome;
  try {
    // Another VARDO may have undone it while this one waited for the lock.
    for (const JournalOperation& o : ListJournal())
      if (o.undoes == target.sequence && o.complete)
        throw OperationRefused("already undone by another VARDO: " + title);
    outcome = Journal::ApplyUndo(entry);
    // An undo that could not write all it should is refused as any operation is.
    if (outcome.failed > 0) throw OperationRefused(outcome.failure);
    EndOperation();
  } catch (OperationRefused& e) {
    e.unfinished = !AbortOperation();
    throw;
  } catch (...) {
    AbortOperation();
    throw;
  }
  outcome.title = title;
  // The interruption has been dealt with; the entry is no longer reported.
  if (!target.complete) DismissInterrupted(target.sequence);
  return outcome;
}
