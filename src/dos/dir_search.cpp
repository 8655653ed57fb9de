// FindFirst/FindNext: DOS directory search with wildcards and attribute masks.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "dos/wildcard.h"
#include "dos/dos_error.h"
#include "dos/dos_file.h"
#include "dos/drives.h"
#include "dos/fault_injection.h"
#include "dos/path_parts.h"

namespace {

// As in DOS, "NAME.*" also finds "NAME", so "*.*" finds every name.
bool PatternMatches(const std::string& pat, const std::string& name) {
  if (WildcardMatch(pat, name)) return true;
  // The closing ".*" is cut off and the rest tried on names without a dot: "A*.*" becomes "A*" and
  // finds "ABC".
  return pat.size() >= 2 && pat.compare(pat.size() - 2, 2, ".*") == 0 && name.find('.') == std::string::npos &&
         WildcardMatch(pat.substr(0, pat.size() - 2), name);
}

uint8_t AttrOf(const std::string& name, const struct stat& st) {
  uint8_t attr = 0;
  if (S_ISDIR(st.st_mode))
    attr |= FileAttr::Directory;
  else if (S_ISREG(st.st_mode))
    attr |= FileAttr::Archive;
  else
    attr |= FileAttr::System;  // devices, pipes, sockets: nothing the program should touch
  // Only the owner's write bit counts, the same test that opening and deleting make in
  // dos_file.cpp.
  if (!(st.st_mode & S_IWUSR)) attr |= FileAttr::ReadOnly;
  if (!name.empty() && name[0] == '.') attr |= FileAttr::Hidden;
  return attr;
}

// Directory, Hidden and System must each be asked for in the mask; ReadOnly and Archive never keep
// an entry out. A hidden directory needs both of its bits.
bool Wanted(uint8_t attr, uint8_t mask) {
  for (uint8_t special : {FileAttr::Directory, FileAttr::Hidden, FileAttr::System})
    if ((attr & special) && !(mask & special)) return false;
  return true;
}

}  // namespace

// The whole directory is read, filtered and sorted here, and FindNext only hands out the stored
// matches. A caller may therefore delete files between calls, as DeleteMatchingFiles does, without
// upsetting the search.
int FindFirst(const std::string& dosPattern, uint8_t attrMask, SearchRec& rec) {
  rec.matches.clear();
  rec.next = 0;
  static_cast<DirEntry&>(rec) = DirEntry{};
  if (int fault = FileOpFault(FileOp::Search, dosPattern)) return fault;
  DosPathParts p = SplitDosPath(dosPattern);
  if (p.drive == '\0' || p.err != 0 || p.climbedAboveRoot) return DosErr::PathNotFound;
  std::string pattern;
  // The last part is the pattern and the parts before it name the directory. After a closing
  // separator there is no pattern.
  if (!p.trailingSeparator && !p.parts.empty()) {
    pattern = p.parts.back();
    p.parts.pop_back();
  }
  p.trailingSeparator = false;
  int err = 0;
  std::string host = HostPath(DosPathText(p), &err);
  if (err) return err;
  DIR* d = opendir(host.c_str());
  if (!d) return (errno == EACCES || errno == EPERM) ? DosErr::AccessDenied : DosErr::PathNotFound;
  // Tested only after opendir, so that a missing directory is still reported as such and not as a
  // missing file.
  if (pattern.empty()) {
    closedir(d);
    return DosErr::FileNotFound;
  }
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == ".." || !PatternMatches(pattern, name)) continue;
    struct stat st;
    if (fstatat(dirfd(d), e->d_name, &st, 0) != 0) continue;  // a dangling link is nothing DOS could see
    uint8_t attr = AttrOf(name, st);
    if (!Wanted(attr, attrMask)) continue;
    rec.matches.push_back(DirEntry{name, attr, S_ISREG(st.st_mode) ? uint64_t(st.st_size) : 0});
  }
  closedir(d);
  if (rec.matches.empty()) return DosErr::FileNotFound;
  // readdir promises no order; sorting by bytes makes the result repeatable.
  std::sort(rec.matches.begin(), rec.matches.end(),
            [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  return FindNext(rec);
}

// Only the DirEntry part of rec is overwritten, so the match list and position survive. At the end
// rec still holds the last entry.
int FindNext(SearchRec& rec) {
  if (rec.next >= rec.matches.size()) return DosErr::NoMoreFiles;
  static_cast<DirEntry&>(rec) = rec.matches[rec.next++];
  return 0;
}
