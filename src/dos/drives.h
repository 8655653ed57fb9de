// DOS drives and paths on a Linux host: VARDO_DRIVE_<letter> mappings, the
// current drive and directory, path expansion and case-insensitive lookup.
#pragma once
#include <string>

// The host directory a drive letter maps to ("" when unmapped). Z: is "/"
// unless VARDO_DRIVE_Z says otherwise.
std::string DriveRoot(char letter);

// The current drive and directory in DOS form, without trailing backslash
// except at a drive root: "D:\BBS", "Z:\".
std::string CurrentDosDirectory();

// Absolute DOS form of a path: drive letter upper case, "\" separators ("/"
// accepted), "." and ".." resolved (never above the drive root), relative
// paths taken against the current directory (of the drive named, or the
// current drive). Letter case of the components is kept. A trailing
// separator is kept. A ".." at the root stays at the root. Sets *err to 3
// when the drive is not mapped. The result is cut to 255 characters.
std::string ExpandDosPath(const std::string& dosPath, int* err = nullptr);

// The host path for a DOS path. Each existing component is found by exact
// spelling first, then case-insensitively (byte-wise smallest of several);
// missing components keep their given spelling. *err gets 0, or 3 when the
// drive is unmapped or a ".." climbs above the drive root (the file cannot
// be reached then). The directories are looked up afresh on every call,
// except inside a stretch of work that caches them (below).
std::string HostPath(const std::string& dosPath, int* err = nullptr);

// A stretch of work that opens thousands of files in a few directories (a
// bulk repair, an undo, a scan of the file base) looks each directory up once:
// from BeginHostDirectoryCache to EndHostDirectoryCache, the host spelling
// (and existence) of every directory HostPath walked through is remembered;
// the file names themselves are still looked up on every call. A stretch
// starts empty, so a directory the BBS renamed or created meanwhile is seen
// at the next one; a key read empties it too, since nothing looked up before
// a key is trusted after it. Stretches may nest: each starts empty, and the
// cache lasts until the outermost one ends.
void BeginHostDirectoryCache();
void EndHostDirectoryCache();
// Empties the cache of the current stretch (the key wait calls it).
void ForgetHostDirectories();
// The same as a scope.
struct HostDirectoryCacheScope {
  HostDirectoryCacheScope() { BeginHostDirectoryCache(); }
  ~HostDirectoryCacheScope() { EndHostDirectoryCache(); }
  HostDirectoryCacheScope(const HostDirectoryCacheScope&) = delete;
  HostDirectoryCacheScope& operator=(const HostDirectoryCacheScope&) = delete;
};

// The DOS form of a host path (on the drive whose root is its longest prefix),
// without trailing backslash except at a root; "" when no drive holds it.
std::string DosPathFromHost(const std::string& hostPath);

// A DOS spelling for a host path that no drive holds, which reaches nothing:
// the path on the first drive letter that is not mapped ("A:\SRV\BBS"), so
// every file under it is "path not found" and never one of another directory.
// Not to be expanded (with every letter mapped it climbs above a root).
std::string DosPathOnNoDrive(const std::string& hostPath);

// Re-reads the drive mappings from the environment (tests change them).
void ResetDriveMappings();
