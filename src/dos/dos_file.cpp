// DOS-style files on the host: open modes, sharing locks, positioned record I/O.
#include "dos/dos_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <limits>

#include "dos/dos_error.h"
#include "dos/drives.h"
#include "dos/fault_injection.h"
#include "dos/file_changes.h"
#include "dos/host_io.h"
#include "dos/read_only_mode.h"

namespace {

bool OwnerMayWrite(const struct stat& st) { return (st.st_mode & S_IWUSR) != 0; }

// A name that is not there: "file not found" when its directory exists, else "path not found".
int MissingError(const std::string& host) {
  std::string h = host;
  while (h.size() > 1 && h.back() == '/') h.pop_back();
  size_t slash = h.rfind('/');
  std::string parent = (slash == std::string::npos || slash == 0) ? "/" : h.substr(0, slash);
  struct stat st;
  if (stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return DosErr::FileNotFound;
  return DosErr::PathNotFound;
}

int HostError(int err, const std::string& host) {
  if (err == ENOENT) return MissingError(host);
  return DosErrorFromErrno(err, DosOp::Open);
}

bool WriteLockAt(int fd, off_t start, off_t len, struct flock& found) {
  found = {};
  found.l_type = F_RDLCK;
  found.l_whence = SEEK_SET;
  found.l_start = start;
  found.l_len = len;
  if (fcntl(fd, F_OFD_GETLK, &found) != 0) return false;
  return found.l_type == F_WRLCK;
}

// Another program holds the file exclusively while it has a write lock over
// all of it; a lock on some records (a BBS node updating one entry) does not count.
bool HeldExclusively(int fd, off_t size) {
  struct flock fl;
  if (!WriteLockAt(fd, 0, 0, fl)) return false;
  if (fl.l_start == 0 && (fl.l_len == 0 || fl.l_len >= size)) return true;
  // The kernel reported some other lock first; only a lock reaching the end
  // of file covers the far end, so look there for one that starts at 0.
  constexpr off_t far = std::numeric_limits<off_t>::max() - 1;
  return WriteLockAt(fd, far, 1, fl) && fl.l_start == 0;
}

// Tells a caller that asked (`locked` not null) that the open failed for another program's lock.
int LockedOut(bool* locked) {
  if (locked) *locked = true;
  return DosErr::AccessDenied;
}

// Sharing modes: deny-write holds a whole-file read lock, deny-all a write lock.
int ApplySharing(int fd, uint8_t mode, off_t size, bool* locked) {
  if (HeldExclusively(fd, size)) return LockedOut(locked);
  uint8_t sharing = mode & 0x70;
  if (sharing != 0x10 && sharing != 0x20) return 0;
  struct flock fl = {};
  fl.l_type = sharing == 0x20 ? F_RDLCK : F_WRLCK;
  fl.l_whence = SEEK_SET;
  if (fcntl(fd, F_OFD_SETLK, &fl) != 0 && (errno == EAGAIN || errno == EACCES)) return LockedOut(locked);
  return 0;
}

constexpr int NotRegular = -2;

// Opens a regular file, never waiting: a pipe, socket or device put where a
// data file belongs would block the open or every read (a FIFO until some
// writer comes). Returns the descriptor, -1 with errno, or NotRegular.
int OpenRegular(const std::string& host, int flags, struct stat& st) {
  int fd = open(host.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
  if (fd < 0) return -1;
  // The name may have been replaced since it was looked at.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return NotRegular;
  }
  // Of the status flags only O_NONBLOCK was set (no O_APPEND, no O_ASYNC).
  fcntl(fd, F_SETFL, 0);
  return fd;
}

void Prepare(DosFile& f, const std::string& dosName, uint8_t mode, uint32_t recordSize, bool* locked) {
  if (locked) *locked = false;
  CloseFile(f);
  f.dosName = dosName;
  f.recordSize = recordSize ? recordSize : 1;
  f.position = 0;
  f.mode = mode;
}

void RequireOpen(const DosFile& f, const char* operation) {
  if (!f.IsOpen()) ThrowRunTimeError(DosErr::FileNotOpen, operation, f.dosName);
}

off_t ByteOffset(const DosFile& f) { return off_t(f.position * f.recordSize); }

// The test-only failure point (fault_injection.h): true when the transfer is
// to come back short (a write, as on a full disk: the watcher is told first);
// an injected error ends the program as a real one would.
bool InjectedShortTransfer(FileOp op, const DosFile& f, const char* operation) {
  const int fault = FileOpFault(op, f.dosName);
  if (fault == FaultShortCount) {
    if (op == FileOp::Write) FileChanges().WriteFailed(f.dosName, ENOSPC);
    return true;
  }
  if (fault != FaultNone) {
    // An injected write error stands for a failing disk.
    if (op == FileOp::Write) FileChanges().WriteFailed(f.dosName, EIO);
    ThrowRunTimeError(fault, operation, f.dosName);
  }
  return false;
}

// The host errors by which a disk refuses to take more: full, over quota,
// failing, or mounted read-only.
bool DiskRefusedWrite(int err) { return err == ENOSPC || err == EDQUOT || err == EIO || err == EROFS; }

// A write that failed or came back short: the watcher may refuse it first.
void TellWriteFailed(const DosFile& f, int err) { FileChanges().WriteFailed(f.dosName, err ? err : ENOSPC); }

}  // namespace

int OpenFile(DosFile& f, const std::string& dosName, uint8_t mode, uint32_t recordSize, bool* locked) {
  Prepare(f, dosName, mode, recordSize, locked);
  if (int fault = FileOpFault(FileOp::Open, dosName)) return fault;
  int err = 0;
  std::string host = HostPath(dosName, &err);
  if (err) return err;
  uint8_t access = mode & 0x07;
  if (access > 2) return DosErr::AccessDenied;
  if (ReadOnlyMode) {
    access = 0;
    f.mode = mode = uint8_t(mode & ~0x07);
  }
  bool writing = access != 0;
  struct stat st;
  if (stat(host.c_str(), &st) != 0) return HostError(errno, host);
  if (!S_ISREG(st.st_mode)) return DosErr::AccessDenied;
  // Root could write anyway; DOS honours the read-only attribute for everyone.
  if (writing && !OwnerMayWrite(st)) return DosErr::AccessDenied;
  int flags = access == 0 ? O_RDONLY : access == 1 ? O_WRONLY : O_RDWR;
  int fd = OpenRegular(host, flags, st);
  if (fd < 0) return fd == NotRegular ? DosErr::AccessDenied : HostError(errno, host);
  err = ApplySharing(fd, mode, st.st_size, locked);
  if (err) {
    close(fd);
    return err;
  }
  f.fd = fd;
  f.hostPath = host;
  FileChanges().Opened(fd, uint64_t(st.st_dev), uint64_t(st.st_ino));
  return 0;
}

int IdentifyFile(const std::string& dosName, FileIdentity& id) {
  id = FileIdentity{};
  if (int fault = FileOpFault(FileOp::Search, dosName)) return fault;
  int err = 0;
  std::string host = HostPath(dosName, &err);
  if (err) return err;
  struct stat st;
  if (lstat(host.c_str(), &st) != 0) return HostError(errno, host);
  id.device = uint64_t(st.st_dev);
  id.inode = uint64_t(st.st_ino);
  id.regular = S_ISREG(st.st_mode);
  id.size = id.regular ? uint64_t(st.st_size) : 0;
  return 0;
}

int OpenFileNoFollow(DosFile& f, const std::string& dosName, FileIdentity& id) {
  id = FileIdentity{};
  Prepare(f, dosName, OpenMode::ReadDenyNone, 1, nullptr);
  if (int fault = FileOpFault(FileOp::Open, dosName)) return fault;
  int err = 0;
  std::string host = HostPath(dosName, &err);
  if (err) return err;
  struct stat st;
  int fd = OpenRegular(host, O_RDONLY | O_NOFOLLOW, st);
  if (fd < 0) return fd == NotRegular || errno == ELOOP ? DosErr::AccessDenied : HostError(errno, host);
  err = ApplySharing(fd, OpenMode::ReadDenyNone, st.st_size, nullptr);
  if (err) {
    close(fd);
    return err;
  }
  f.fd = fd;
  f.hostPath = host;
  id.device = uint64_t(st.st_dev);
  id.inode = uint64_t(st.st_ino);
  id.size = uint64_t(st.st_size);
  id.regular = true;
  FileChanges().Opened(fd, id.device, id.inode);
  return 0;
}

int CreateFile(DosFile& f, const std::string& dosName, uint32_t recordSize, bool* locked) {
  Prepare(f, dosName, 0x02, recordSize, locked);
  if (int fault = FileOpFault(FileOp::Create, dosName)) {
    // An injected write fault stands for a disk with no room for the file.
    if (fault == DosErr::WriteFault) FileChanges().WriteFailed(dosName, ENOSPC);
    return fault;
  }
  int err = 0;
  std::string host = HostPath(dosName, &err);
  if (err) return err;
  if (ReadOnlyMode) return DosErr::AccessDenied;
  struct stat st;
  if (stat(host.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode) || !OwnerMayWrite(st)) return DosErr::AccessDenied;
  } else if (errno != ENOENT) {
    return HostError(errno, host);
  }
  FileChanges().BeforeCreate(host, dosName);
  int fd = OpenRegular(host, O_RDWR | O_CREAT, st);
  if (fd == NotRegular) return DosErr::AccessDenied;
  if (fd < 0) {
    const int e = errno;
    // No room (or no writable disk) for the file is a failed write: inside an
    // operation the watcher refuses it, and what it changed goes back.
    if (DiskRefusedWrite(e)) FileChanges().WriteFailed(dosName, e);
    return e == ENOENT ? DosErr::PathNotFound : HostError(e, host);
  }
  // Empty it only once we know no other program holds it.
  if (HeldExclusively(fd, st.st_size)) {
    close(fd);
    return LockedOut(locked);
  }
  if (ftruncate(fd, 0) != 0) {
    int e = errno;
    close(fd);
    if (DiskRefusedWrite(e)) FileChanges().WriteFailed(dosName, e);
    return HostError(e, host);
  }
  f.fd = fd;
  f.hostPath = host;
  FileChanges().Opened(fd, uint64_t(st.st_dev), uint64_t(st.st_ino));
  return 0;
}

void CloseFile(DosFile& f) {
  if (f.fd >= 0) {
    if (!FileChanges().BeforeClose(f.fd)) close(f.fd);
  }
  f.fd = -1;
}

void OpenFileOrDie(DosFile& f, const std::string& dosName, uint8_t mode, uint32_t recordSize) {
  int err = OpenFile(f, dosName, mode, recordSize);
  if (err) ThrowRunTimeError(err, "opening", dosName);
}

void CreateFileOrDie(DosFile& f, const std::string& dosName, uint32_t recordSize) {
  int err = CreateFile(f, dosName, recordSize);
  if (err) ThrowRunTimeError(err, "creating", dosName);
}

uint64_t FileSizeBytes(const DosFile& f) {
  RequireOpen(f, "reading");
  struct stat st;
  if (fstat(f.fd, &st) != 0) ThrowRunTimeError(DosErr::ReadFault, "reading", f.dosName);
  return uint64_t(st.st_size);
}

uint64_t FileSizeRecords(const DosFile& f) { return FileSizeBytes(f) / f.recordSize; }

void SeekRecord(DosFile& f, uint64_t record) {
  RequireOpen(f, "seeking");
  f.position = record;
}

bool AtEof(const DosFile& f) { return f.position >= FileSizeRecords(f); }

uint32_t BlockRead(DosFile& f, void* buf, uint32_t count) {
  RequireOpen(f, "reading");
  if (InjectedShortTransfer(FileOp::Read, f, "reading")) return 0;
  uint64_t want = uint64_t(count) * f.recordSize;
  uint64_t got = 0;
  off_t start = ByteOffset(f);
  FileChanges().BeforeAccess(f.fd, uint64_t(start), want);
  auto* out = static_cast<unsigned char*>(buf);
  while (got < want) {
    ssize_t n = pread(f.fd, out + got, size_t(want - got), start + off_t(got));
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowRunTimeError(DosErr::ReadFault, "reading", f.dosName);
    }
    if (n == 0) break;
    got += uint64_t(n);
  }
  FileChanges().AfterRead(f.fd, uint64_t(start), out, size_t(got));
  // NOLINTNEXTLINE(clang-analyzer-core.DivideZero): opening sets recordSize, never to 0
  uint32_t records = uint32_t(got / f.recordSize);
  f.position += records;
  return records;
}

void ReadRecord(DosFile& f, void* buf) {
  if (BlockRead(f, buf, 1) != 1) ThrowRunTimeError(DosErr::ReadFault, "reading", f.dosName);
}

uint32_t BlockWrite(DosFile& f, const void* buf, uint32_t count) {
  RequireOpen(f, "writing");
  if ((f.mode & 0x07) == 0) {
    FileChanges().BeforeReadOnlyWrite(f.dosName);
    ThrowRunTimeError(DosErr::AccessDenied, "writing", f.dosName);
  }
  if (InjectedShortTransfer(FileOp::Write, f, "writing")) {
    return 0;
  }
  uint64_t want = uint64_t(count) * f.recordSize;
  uint64_t put = 0;
  off_t start = ByteOffset(f);
  auto* in = static_cast<const unsigned char*>(buf);
  if (FileChanges().Write(f.fd, uint64_t(start), in, size_t(want), f.dosName, f.hostPath)) {
    f.position += count;
    return count;
  }
  int failure = 0;
  while (put < want) {
    ssize_t n = pwrite(f.fd, in + put, size_t(want - put), start + off_t(put));
    if (n < 0) {
      if (errno == EINTR) continue;
      failure = errno;
      if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG) break;  // a short count, as DOS reports it
      TellWriteFailed(f, failure);
      ThrowRunTimeError(DosErr::WriteFault, "writing", f.dosName);
    }
    if (n == 0) break;
    put += uint64_t(n);
  }
  if (put < want) TellWriteFailed(f, failure);
  // NOLINTNEXTLINE(clang-analyzer-core.DivideZero): opening sets recordSize, never to 0
  uint32_t records = uint32_t(put / f.recordSize);
  f.position += records;
  return records;
}

void WriteRecord(DosFile& f, const void* buf) {
  if (BlockWrite(f, buf, 1) != 1) ThrowRunTimeError(DosErr::WriteFault, "writing", f.dosName);
}

bool ReviseBytes(DosFile& f, uint64_t offset, const void* old, const void* now, size_t length, Revision* outcome) {
  RequireOpen(f, "writing");
  // Bytes that would not change are no write at all.
  if (length == 0 || std::memcmp(old, now, length) == 0) {
    if (outcome) *outcome = Revision::AlreadyThere;
    return true;
  }
  if ((f.mode & 0x07) == 0) {
    FileChanges().BeforeReadOnlyWrite(f.dosName);
    ThrowRunTimeError(DosErr::AccessDenied, "writing", f.dosName);
  }
  if (InjectedShortTransfer(FileOp::Write, f, "writing")) {
    ThrowRunTimeError(DosErr::WriteFault, "writing", f.dosName);
  }
  if (FileChanges().Revise(f.fd, offset, old, now, length, f.dosName, f.hostPath, outcome)) return true;
  const Revision r = ReviseHostBytes(f.fd, offset, old, now, length);
  if (outcome) *outcome = r;
  if (r == Revision::Failed) {
    TellWriteFailed(f, errno);
    ThrowRunTimeError(DosErr::WriteFault, "writing", f.dosName);
  }
  return r != Revision::Changed;
}

void MakeWaitingRevisions() { FileChanges().MakeRevisions(); }

void TruncateAtPosition(DosFile& f) {
  RequireOpen(f, "truncating");
  if (int fault = FileOpFault(FileOp::Truncate, f.dosName)) {
    TellWriteFailed(f, EIO);
    ThrowRunTimeError(fault, "truncating", f.dosName);
  }
  struct stat st;
  if (fstat(f.fd, &st) != 0) ThrowRunTimeError(DosErr::AccessDenied, "truncating", f.dosName);
  if ((f.mode & 0x07) == 0 || !OwnerMayWrite(st)) {
    FileChanges().BeforeReadOnlyWrite(f.dosName);
    ThrowRunTimeError(DosErr::AccessDenied, "truncating", f.dosName);
  }
  FileChanges().BeforeTruncate(f.fd, uint64_t(ByteOffset(f)), f.dosName, f.hostPath);
  if (ftruncate(f.fd, ByteOffset(f)) != 0) {
    const int err = errno;
    TellWriteFailed(f, err);
    ThrowRunTimeError(DosErrorFromErrno(err, DosOp::Other), "truncating", f.dosName);
  }
}

int DeleteDosFile(const std::string& dosName) {
  if (int fault = FileOpFault(FileOp::Delete, dosName)) return fault;
  int err = 0;
  std::string host = HostPath(dosName, &err);
  if (err) return err;
  struct stat st;
  if (stat(host.c_str(), &st) != 0) return HostError(errno, host);
  if (ReadOnlyMode || S_ISDIR(st.st_mode) || !OwnerMayWrite(st)) return DosErr::AccessDenied;
  if (FileChanges().Delete(host, dosName)) return 0;
  if (unlink(host.c_str()) != 0) return HostError(errno, host);
  return 0;
}

void DelayMs(unsigned ms) {
  timespec left{time_t(ms / 1000), long(ms % 1000) * 1000000L};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}
