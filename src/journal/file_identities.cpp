// The files and blobs of the running operation's entry: what an open
// descriptor is (its device and inode, kept with its number), each file
// named once in the entry (its File record, found again by inode or by
// host path), and the old contents of a file cut, emptied or deleted,
// copied or moved into a blob of the journal before the change.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>

#include "dos/fault_injection.h"
#include "dos/host_io.h"
#include "journal/journal_internal.h"

namespace {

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

}  // namespace

namespace Journal {

void KnowFd(int fd, uint64_t dev, uint64_t ino) {
  if (fd < 0) return;
  if (size_t(fd) >= Running.fds.size()) Running.fds.resize(size_t(fd) + 1);
  Running.fds[size_t(fd)] = {true, dev, ino, -1};
}

bool InodeOf(int fd, uint64_t& dev, uint64_t& ino) {
  if (fd >= 0 && size_t(fd) < Running.fds.size() && Running.fds[size_t(fd)].known) {
    dev = Running.fds[size_t(fd)].dev;
    ino = Running.fds[size_t(fd)].ino;
    return true;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) return false;
  dev = uint64_t(st.st_dev);
  ino = uint64_t(st.st_ino);
  KnowFd(fd, dev, ino);
  return true;
}

uint32_t NoteFile(const std::string& host, const std::string& dosName, bool hasInode, uint64_t dev, uint64_t ino) {
  auto known = hasInode ? Running.byInode.find({dev, ino}) : Running.byInode.end();
  if (known != Running.byInode.end()) return known->second;
  auto named = Running.byHost.find(host);
  if (named != Running.byHost.end()) {
    KnownFile& k = Running.files[named->second];
    if (hasInode && !k.hasInode) {
      k.hasInode = true;
      k.dev = dev;
      k.ino = ino;
      Running.byInode[{dev, ino}] = named->second;
    }
    return named->second;
  }
  Journal::Record r;
  r.type = Journal::File;
  r.file = uint32_t(Running.files.size());
  r.host() = host;
  r.dosName() = dosName;
  Append(r);
  Running.byHost.emplace(host, r.file);
  Running.files.push_back({dev, ino, hasInode, std::move(r.host()), dosName});
  if (hasInode) Running.byInode[{dev, ino}] = r.file;
  return r.file;
}

uint32_t NameOfFd(int fd, uint64_t dev, uint64_t ino, const std::string& dosName, const std::string& host) {
  auto known = Running.byInode.find({dev, ino});
  if (known != Running.byInode.end()) return known->second;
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
  FdInode* slot = fd >= 0 && size_t(fd) < Running.fds.size() ? &Running.fds[size_t(fd)] : nullptr;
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

// Copies bytes [from, end) of an open file into a new blob of the entry, synced.
std::string CopyToBlob(int fd, uint64_t from, uint64_t end) {
  std::string name = Journal::BlobName(Running.sequence, ++Running.blobs);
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

}  // namespace Journal
