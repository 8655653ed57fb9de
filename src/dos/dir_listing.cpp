// Whole-directory listings: one read of the directory, kinds from the
// directory entries themselves, a hashed lookup that ignores letter case.
#include "dos/dir_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "dos/dos_error.h"
#include "dos/drives.h"
#include "dos/fault_injection.h"

namespace {

// Only the ASCII letters a to z change; other bytes, those above 127 included, are compared as
// they are.
uint8_t Fold(uint8_t c) { return (c >= 'a' && c <= 'z') ? uint8_t(c - 'a' + 'A') : c; }

// Hashes the folded bytes, so "a.txt" and "A.TXT" fall into one bucket. It must fold exactly as
// SameFolded does, or Find would look in the wrong chain.
uint32_t FoldedHash(std::string_view s) {
  uint32_t h = 2166136261u;
  for (char c : s) h = (h ^ Fold(uint8_t(c))) * 16777619u;
  return h;
}

bool SameFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Fold(uint8_t(a[i])) != Fold(uint8_t(b[i]))) return false;
  return true;
}

int OpenError(int err) { return (err == EACCES || err == EPERM) ? DosErr::AccessDenied : DosErr::PathNotFound; }

// Marks an entry in stats that has no regular file behind it; 0 cannot serve, being the size of an
// empty file.
constexpr uint64_t NotRegular = UINT64_MAX;

ListedKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return ListedKind::File;
  if (S_ISDIR(mode)) return ListedKind::Directory;
  if (S_ISLNK(mode)) return ListedKind::Link;
  return ListedKind::Other;
}

}  // namespace

// stat follows links, so two paths that end at one directory give equal identities. After a
// failure id holds zeros, not the caller's earlier value.
int IdentifyDirectory(const std::string& dosPath, DirectoryIdentity& id) {
  id = {};
  int err = 0;
  const std::string host = HostPath(dosPath, &err);
  if (err) return DosErr::PathNotFound;
  struct stat st;
  if (stat(host.c_str(), &st) != 0) return OpenError(errno);
  if (!S_ISDIR(st.st_mode)) return DosErr::PathNotFound;
  id = {uint64_t(st.st_dev), uint64_t(st.st_ino)};
  return 0;
}

std::string DirectoryUnusable(const std::string& dosPath) {
  int err = 0;
  const std::string host = HostPath(dosPath, &err);
  if (err) return "no drive holds it";
  struct stat st;
  if (stat(host.c_str(), &st) != 0) return std::strerror(errno);
  if (!S_ISDIR(st.st_mode)) return std::strerror(ENOTDIR);
  // Read permission lets the names be listed, search permission lets the entries be looked up; a
  // listing with sizes needs both.
  if (access(host.c_str(), R_OK | X_OK) != 0) return std::strerror(errno);
  return "";
}

// The member initialisers have already set fd to -1, so the Clear inside the assignment has no
// handle to close.
DirectoryListing::DirectoryListing(DirectoryListing&& other) noexcept { *this = std::move(other); }

DirectoryListing& DirectoryListing::operator=(DirectoryListing&& other) noexcept {
  if (this != &other) {
    Clear();
    // The source is left with -1, so its destructor does not close the handle that now belongs
    // here.
    fd = std::exchange(other.fd, -1);
    host = std::move(other.host);
    names = std::move(other.names);
    entries = std::move(other.entries);
    buckets = std::move(other.buckets);
    chain = std::move(other.chain);
    stats = std::move(other.stats);
    statted = std::exchange(other.statted, false);
  }
  return *this;
}

DirectoryListing::~DirectoryListing() { Clear(); }

void DirectoryListing::Clear() {
  ReleaseHandle();
  host.clear();
  // Swapping with an empty temporary gives the memory back, where clear() could keep the capacity
  // that HeldBytes counts.
  std::string().swap(names);
  std::vector<Entry>().swap(entries);
  std::vector<int32_t>().swap(buckets);
  std::vector<int32_t>().swap(chain);
  std::vector<ListedFile>().swap(stats);
  statted = false;
}

void DirectoryListing::ReleaseHandle() {
  if (fd >= 0) close(fd);
  fd = -1;
}

// An O_PATH handle cannot list the directory, but it is enough as the base for fstatat. The path
// is resolved afresh, so the names are then looked up in whatever directory stands there now.
bool DirectoryListing::Reopen() {
  if (host.empty()) return false;
  fd = open(host.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  return fd >= 0;
}

int DirectoryListing::Read(const std::string& dosPath) {
  // Cleared before anything can fail, so an error never leaves the entries of an earlier directory
  // behind.
  Clear();
  if (int fault = FileOpFault(FileOp::Search, dosPath)) return fault;
  int err = 0;
  const std::string found = HostPath(dosPath, &err);
  if (err) return DosErr::PathNotFound;
  return ReadHost(found);
}

int DirectoryListing::ReadHost(const std::string& hostPath) {
  Clear();
  host = hostPath;
  fd = open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    const int e = errno;
    host.clear();
    return OpenError(e);
  }
  // The directory stream reads through a handle of its own, so that the
  // listing's handle stays for the sizes asked for later.
  const int streamFd = dup(fd);
  DIR* d = streamFd >= 0 ? fdopendir(streamFd) : nullptr;
  if (!d) {
    // fdopendir takes over the descriptor only when it succeeds; after that closedir closes it.
    if (streamFd >= 0) close(streamFd);
    Clear();
    return DosErr::AccessDenied;
  }
  // readdir returns null both at the end and on an error, and only errno tells them apart. It is
  // zeroed again after each entry stored, because the fstatat in the loop may have set it.
  errno = 0;
  while (dirent* e = readdir(d)) {
    const std::string_view name(e->d_name);
    // Entry keeps the length in 16 bits, so a longer name could not be stored.
    if (name == "." || name == ".." || name.size() > UINT16_MAX) continue;
    ListedKind kind = ListedKind::Other;
    switch (e->d_type) {
      case DT_REG: kind = ListedKind::File; break;
      case DT_DIR: kind = ListedKind::Directory; break;
      case DT_LNK: kind = ListedKind::Link; break;
      case DT_UNKNOWN: {
        // Some file systems leave the kind out of the entry; only then is it looked up.
        struct stat st;
        // The link itself is looked at, so it is listed as a Link just as DT_LNK would be.
        if (fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) kind = KindOf(st.st_mode);
        break;
      }
      default: break;
    }
    // The offset is taken before the name is appended. With "AB" and then "C.TXT" the offsets are
    // 0 and 3, the zero byte after "AB" taking one place; that byte lets fstatat use the name in
    // place, and length leaves it out.
    entries.push_back(Entry{uint32_t(names.size()), uint16_t(name.size()), kind});
    names.append(name);
    names.push_back('\0');
    errno = 0;
  }
  const bool failed = errno != 0;
  closedir(d);
  // A listing cut short is dropped whole, since files missing from it would look absent from the
  // directory.
  if (failed) {
    Clear();
    return DosErr::AccessDenied;
  }
  // The width stays a power of two so that width - 1 works as a bit mask, and is at least twice
  // the entry count: 20 entries give 64.
  size_t width = 16;
  while (width < entries.size() * 2) width *= 2;
  buckets.assign(width, -1);
  chain.assign(entries.size(), -1);
  // Each entry goes in front of its bucket's chain. If entries 2 and 5 share a bucket, the head is
  // 5, chain[5] is 2 and chain[2] is -1, the end.
  for (size_t i = 0; i < entries.size(); ++i) {
    int32_t& head = buckets[FoldedHash(Name(i)) & (width - 1)];
    chain[i] = head;
    head = int32_t(i);
  }
  return 0;
}

int64_t DirectoryListing::Find(std::string_view dosName) const {
  // Before a successful read there are no buckets, and the mask below would index an empty vector.
  if (buckets.empty()) return -1;
  int64_t best = -1;
  for (int32_t i = buckets[FoldedHash(dosName) & (buckets.size() - 1)]; i >= 0; i = chain[size_t(i)]) {
    const std::string_view name = Name(size_t(i));
    if (name == dosName) return i;
    // The smallest name is kept because chain order follows the order readdir gave. For "readme",
    // "README" wins over "Readme"; the walk goes on, as an exact spelling may still come.
    if (SameFolded(name, dosName) && (best < 0 || name < Name(size_t(best)))) best = i;
  }
  return best;
}

void DirectoryListing::StatFiles() {
  stats.assign(entries.size(), ListedFile{NotRegular, 0, 0});
  // Set even if the reopening below fails; RegularFile then answers false for every entry without
  // trying again.
  statted = true;
  if (fd < 0 && !Reopen()) return;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].kind != ListedKind::File && entries[i].kind != ListedKind::Link) continue;
    struct stat st;
    // Links are followed here, so one that dangles or leads to a directory keeps the NotRegular
    // mark.
    if (fstatat(fd, names.data() + entries[i].offset, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
    stats[i] = {uint64_t(st.st_size), uint64_t(st.st_dev), uint64_t(st.st_ino)};
  }
  ReleaseHandle();
}

bool DirectoryListing::RegularFile(size_t i, ListedFile& file) {
  if (i >= entries.size() || entries[i].kind == ListedKind::Directory || entries[i].kind == ListedKind::Other)
    return false;
  if (statted) {
    if (stats[i].size == NotRegular) return false;
    file = stats[i];
    return true;
  }
  // A handle reopened here stays open for further calls until ReleaseHandle, StatFiles or Clear
  // gives it up.
  if (fd < 0 && !Reopen()) return false;
  struct stat st;
  if (fstatat(fd, names.data() + entries[i].offset, &st, 0) != 0 || !S_ISREG(st.st_mode)) return false;
  file = {uint64_t(st.st_size), uint64_t(st.st_dev), uint64_t(st.st_ino)};
  return true;
}

bool DirectoryListing::RegularFileSize(size_t i, uint64_t& size) {
  ListedFile file;
  if (!RegularFile(i, file)) return false;
  size = file.size;
  return true;
}

size_t DirectoryListing::HeldBytes() const {
  return names.capacity() + entries.capacity() * sizeof(Entry) +
         (buckets.capacity() + chain.capacity()) * sizeof(int32_t) + host.capacity() +
         stats.capacity() * sizeof(ListedFile);
}
