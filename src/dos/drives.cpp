// DOS drive letters mapped onto host directories, path expansion and the
// case-insensitive lookup that turns a DOS path into a host path.
#include "dos/drives.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "dos/dos_error.h"
#include "dos/path_parts.h"

namespace {

constexpr size_t DosPathMax = 255;

// Filled once by LoadDrives and kept until ResetDriveMappings. An empty root means the letter is
// unmapped; both arrays are indexed by letter minus 'A'.
struct DriveTable {
  bool loaded = false;
  std::array<std::string, 26> root;       // as configured, normalised
  std::array<std::string, 26> canonical;  // symlinks resolved, for matching getcwd()
};
DriveTable drives;

// The directories of the current stretch of work (BeginHostDirectoryCache),
// keyed by drive and components as the program spelled them.
struct CachedDirectory {
  std::string host;
  // Missing directories are remembered too, so paths below them skip the lookup as well.
  bool exists = false;
};
// HostPath reads and fills the map only while depth, the number of open stretches, is above zero.
struct DirectoryCache {
  int depth = 0;
  std::unordered_map<std::string, CachedDirectory> byDosName;
};
DirectoryCache directoryCache;

// Joins the drive and the first `count` components: 'D', {"BBS", "FILES"} and 1 give "D\BBS".
// Letter case is not folded, so "bbs" and "BBS" get separate entries. SplitDosPath splits at both
// separators, so no component contains one and two different paths cannot share a key.
std::string DirectoryKey(char drive, const std::vector<std::string>& parts, size_t count) {
  std::string key(1, drive);
  for (size_t k = 0; k < count; ++k) {
    key += '\\';
    key += parts[k];
  }
  return key;
}

bool IsSep(char c) { return c == '\\' || c == '/'; }

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  return true;
}

std::string HostCwd() {
  char buf[PATH_MAX];
  if (!getcwd(buf, sizeof buf)) return "/";
  return buf;
}

// Lexical clean-up of an absolute host path: no "//", ".", ".." or trailing "/".
std::string NormaliseHost(const std::string& path) {
  // A relative path is taken from the process's working directory. Symbolic links are not
  // consulted: ".." just drops the component before it, so "/a/b/../c//" becomes "/a/c".
  std::string absolute = (!path.empty() && path[0] == '/') ? path : HostCwd() + "/" + path;
  std::vector<std::string> parts;
  size_t i = 0;
  while (i < absolute.size()) {
    size_t j = absolute.find('/', i);
    if (j == std::string::npos) j = absolute.size();
    std::string part = absolute.substr(i, j - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::string out;
  for (const std::string& p : parts) out += "/" + p;
  return out.empty() ? "/" : out;
}

void LoadDrives() {
  if (drives.loaded) return;
  for (int i = 0; i < 26; ++i) {
    std::string upperName = std::string("VARDO_DRIVE_") + char('A' + i);
    std::string lowerName = std::string("VARDO_DRIVE_") + char('a' + i);
    const char* v = std::getenv(upperName.c_str());
    // An empty variable counts as unset, so the upper-case name wins only when it has a value, and
    // an empty setting for Z still leaves it at "/".
    if (!v || !*v) v = std::getenv(lowerName.c_str());
    std::string value = (v && *v) ? v : (i == 'Z' - 'A' ? "/" : "");
    if (value.empty()) {
      drives.root[i].clear();
      drives.canonical[i].clear();
      continue;
    }
    drives.root[i] = NormaliseHost(value);
    char buf[PATH_MAX];
    // realpath fails when the directory does not exist; the configured spelling then serves for
    // both forms.
    drives.canonical[i] = realpath(drives.root[i].c_str(), buf) ? std::string(buf) : drives.root[i];
  }
  drives.loaded = true;
}

// Length of `root` when it is `path` or a directory above it, else 0.
size_t PrefixMatch(const std::string& root, const std::string& path) {
  if (root.empty()) return 0;
  // The root needs its own case: the test below would look for a second '/' at path[1] and reject
  // "/srv".
  if (root == "/") return 1;
  if (path.compare(0, root.size(), root) != 0) return 0;
  // The match must end at a component boundary, or "/srv/bbs" would also claim "/srv/bbs2".
  if (path.size() == root.size() || path[root.size()] == '/') return root.size();
  return 0;
}

char CurrentDrive() {
  std::string cur = CurrentDosDirectory();
  return cur.empty() ? '\0' : cur[0];
}

// The components of the current directory of `drive` ("X:rel" is relative to it).
std::vector<std::string> DriveCurrentParts(char drive) {
  std::vector<std::string> parts;
  std::string cur = CurrentDosDirectory();
  // The process has a single working directory, so on a drive other than the current one a
  // relative path starts at the root: "D:X" while on C: means "D:\X".
  if (cur.empty() || cur[0] != drive) return parts;
  size_t i = 3;
  while (i < cur.size()) {
    size_t j = cur.find('\\', i);
    if (j == std::string::npos) j = cur.size();
    if (j > i) parts.push_back(cur.substr(i, j - i));
    i = j + 1;
  }
  return parts;
}

}  // namespace

// Does the parsing for both ExpandDosPath and HostPath. In "D:\BBS", the input "..\FILES\" starts
// from {"BBS"}, drops it, and yields drive D, parts {"FILES"} and a trailing separator.
DosPathParts SplitDosPath(const std::string& dosPathIn) {
  LoadDrives();
  DosPathParts out;
  std::string dosPath = dosPathIn.substr(0, DosPathMax);
  size_t i = 0;
  if (dosPath.size() >= 2 && dosPath[1] == ':' &&
      ((dosPath[0] >= 'A' && dosPath[0] <= 'Z') || (dosPath[0] >= 'a' && dosPath[0] <= 'z'))) {
    out.drive = AsciiUpper(dosPath[0]);
    i = 2;
  } else {
    out.drive = CurrentDrive();
    if (out.drive == '\0') {
      out.err = DosErr::PathNotFound;
      return out;
    }
  }
  // Parsing goes on after this error, so ExpandDosPath can still return text for an unmapped
  // letter.
  if (DriveRoot(out.drive).empty()) out.err = DosErr::PathNotFound;
  if (i < dosPath.size() && IsSep(dosPath[i])) {
    ++i;
  } else {
    out.parts = DriveCurrentParts(out.drive);
  }
  out.trailingSeparator = !dosPath.empty() && IsSep(dosPath.back());
  while (i < dosPath.size()) {
    size_t j = i;
    while (j < dosPath.size() && !IsSep(dosPath[j])) ++j;
    std::string part = dosPath.substr(i, j - i);
    if (part == "..") {
      if (out.parts.empty())
        out.climbedAboveRoot = true;
      else
        out.parts.pop_back();
    } else if (!part.empty() && part != ".") {
      out.parts.push_back(part);
    }
    i = j + 1;
  }
  if (out.parts.empty()) out.trailingSeparator = false;  // the root already ends in "\"
  return out;
}

std::string DosPathText(const DosPathParts& p) {
  std::string out;
  out += p.drive;
  out += ":\\";
  for (size_t k = 0; k < p.parts.size(); ++k) {
    if (k) out += '\\';
    out += p.parts[k];
  }
  if (p.trailingSeparator) out += '\\';
  return out.substr(0, DosPathMax);
}

std::string ResolveHostComponent(const std::string& hostDir, const std::string& name) {
  std::string exact = (hostDir == "/" ? "" : hostDir) + "/" + name;
  struct stat st;
  // lstat does not follow links, so a symbolic link whose target is gone still counts as found.
  if (lstat(exact.c_str(), &st) == 0) return name;
  DIR* d = opendir(hostDir.c_str());
  if (!d) return name;
  std::string best;
  bool found = false;
  while (dirent* e = readdir(d)) {
    std::string entry = e->d_name;
    if (entry == "." || entry == "..") continue;
    // readdir returns entries in no fixed order; taking the smallest makes the choice repeatable.
    // For "files", "FILES" wins over "Files".
    if (SameIgnoringCase(entry, name) && (!found || entry < best)) {
      best = entry;
      found = true;
    }
  }
  closedir(d);
  return found ? best : name;
}

std::string DriveRoot(char letter) {
  LoadDrives();
  char up = AsciiUpper(letter);
  if (up < 'A' || up > 'Z') return "";
  return drives.root[up - 'A'];
}

std::string CurrentDosDirectory() { return DosPathFromHost(HostCwd()); }

std::string ExpandDosPath(const std::string& dosPath, int* err) {
  DosPathParts p = SplitDosPath(dosPath);
  if (err) *err = p.err;
  if (p.drive == '\0') return "";
  return DosPathText(p);
}

std::string HostPath(const std::string& dosPath, int* err) {
  DosPathParts p = SplitDosPath(dosPath);
  int e = p.err;
  if (e == 0 && p.climbedAboveRoot) e = DosErr::PathNotFound;
  if (err) *err = e;
  // A climb above the root does not stop here: *err is set, but a path below the root is still
  // returned, so a non-empty result alone does not mean success.
  if (p.drive == '\0' || p.err != 0) return "";
  std::string host = DriveRoot(p.drive);
  // When the path exists as spelled, every component is its own exact
  // spelling: one look instead of two for each component, which counts when
  // a scan opens the file lists of two thousand areas.
  std::string exact = host == "/" && !p.parts.empty() ? "" : host;
  for (const std::string& part : p.parts) exact += "/" + part;
  struct stat exactSt;
  if (!p.parts.empty() && lstat(exact.c_str(), &exactSt) == 0) {
    if (p.trailingSeparator) exact += '/';
    return exact;
  }
  bool exists = true;
  // Also the index of the last component, which is never cached.
  const size_t directories = p.parts.empty() ? 0 : p.parts.size() - 1;
  // Inside a cached stretch, start below the deepest directory already known.
  size_t k = 0;
  const bool caching = directoryCache.depth > 0;
  if (caching) {
    // Tries the longest prefix first. For "D:\A\B\F.TXT" with "D\A\B" known, k becomes 2 and only
    // "F.TXT" is looked up.
    for (size_t known = directories; known > 0; --known) {
      auto it = directoryCache.byDosName.find(DirectoryKey(p.drive, p.parts, known));
      if (it == directoryCache.byDosName.end()) continue;
      host = it->second.host;
      exists = it->second.exists;
      k = known;
      break;
    }
  }
  for (; k < p.parts.size(); ++k) {
    const std::string& part = p.parts[k];
    // Below a missing component nothing can exist, so the rest keeps its spelling.
    std::string name = exists ? ResolveHostComponent(host, part) : part;
    // Must come after the lookup, which needs "/" as the directory to open; clearing it then
    // avoids a leading "//".
    if (host == "/") host.clear();
    host += '/';
    host += name;
    // Whether the last component exists matters to no one below it.
    if (k == directories) break;
    struct stat st;
    if (exists && lstat(host.c_str(), &st) != 0) exists = false;
    // Keyed by the program's spelling but holding the host's, so the next lookup needs no
    // directory read.
    if (caching) directoryCache.byDosName[DirectoryKey(p.drive, p.parts, k + 1)] = {host, exists};
  }
  if (p.trailingSeparator) host += '/';
  return host;
}

std::string DosPathFromHost(const std::string& hostPath) {
  LoadDrives();
  std::string path = NormaliseHost(hostPath);
  int bestDrive = -1;
  size_t bestLen = 0;
  std::string bestRoot;
  for (int i = 0; i < 26; ++i) {
    // Both forms are tried because getcwd reports a path with links resolved, while other callers
    // may pass the configured spelling.
    for (const std::string* root : {&drives.root[i], &drives.canonical[i]}) {
      size_t len = PrefixMatch(*root, path);
      // The strict comparison keeps the first letter when two drives share a root; "/" has length
      // 1 and loses to any longer match.
      if (len > bestLen) {
        bestLen = len;
        bestDrive = i;
        bestRoot = *root;
      }
    }
  }
  if (bestDrive < 0) return "";
  // When the path is the root itself, skipping the separator would start past the end and substr
  // would throw; min prevents that.
  std::string rest = bestRoot == "/" ? path.substr(1) : path.substr(std::min(path.size(), bestRoot.size() + 1));
  for (char& c : rest)
    if (c == '/') c = '\\';
  std::string out = std::string(1, char('A' + bestDrive)) + ":\\" + rest;
  return out.substr(0, DosPathMax);
}

std::string DosPathOnNoDrive(const std::string& hostPath) {
  LoadDrives();
  std::string rest = NormaliseHost(hostPath).substr(1);
  for (char& c : rest)
    if (c == '/') c = '\\';
  for (int i = 0; i < 26; ++i)
    if (drives.root[i].empty()) return (std::string(1, char('A' + i)) + ":\\" + rest).substr(0, DosPathMax);
  // Every letter is mapped: a path that climbs above its root reaches nothing either.
  return (std::string("A:\\..\\") + rest).substr(0, DosPathMax);
}

void ResetDriveMappings() {
  drives = DriveTable{};
  // Cached host paths were built from the old roots. The depth returns to zero too, so a pending
  // EndHostDirectoryCache does nothing.
  directoryCache = DirectoryCache{};
}

void BeginHostDirectoryCache() {
  ++directoryCache.depth;
  directoryCache.byDosName.clear();
}

// The depth stays, so an open stretch goes on caching from empty.
void ForgetHostDirectories() { directoryCache.byDosName.clear(); }

void EndHostDirectoryCache() {
  // An unmatched end is ignored; a negative depth would leave the next stretch without caching.
  if (directoryCache.depth == 0) return;
  if (--directoryCache.depth == 0) directoryCache.byDosName.clear();
}
