// Whether the journal may be believed. An entry tells the undo which files to
// overwrite, move and delete, so the journal is trusted only where no one
// but the running user could have written it (as ssh treats a key file),
// and an entry only when it belongs to the running installation and names
// nothing outside it.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "journal/journal_internal.h"
#include "dos/drives.h"

namespace {

// What is wrong with one directory of the journal; "" when it is fine or not there.
std::string ProblemOf(const std::string& dir) {
  struct stat st;
  if (lstat(dir.c_str(), &st) != 0) {
    if (errno == ENOENT) return "";
    return "journal cannot be written (" + dir + ": " + std::strerror(errno) + ")";
  }
  if (S_ISLNK(st.st_mode)) return "journal not trusted: " + dir + " is a symbolic link";
  if (!S_ISDIR(st.st_mode)) return "journal cannot be written (" + dir + " is not a directory)";
  if (st.st_uid != geteuid()) return "journal not trusted: " + dir + " belongs to another user";
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return "journal not trusted: " + dir + " is writable by group or others";
  // Judged by the mode, as the file layer judges read-only files: root could
  // list and write it anyway, and would then reuse the names in it.
  if ((st.st_mode & (S_IRUSR | S_IXUSR)) != (S_IRUSR | S_IXUSR))
    return "journal cannot be written (" + dir + " cannot be listed)";
  if ((st.st_mode & S_IWUSR) == 0) return "journal cannot be written (" + dir + " is read-only)";
  return "";
}

bool SameHostPath(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  // Components are found case-insensitively; a deleted file comes back
  // under the spelling the program gives it.
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// A file of the entry: its DOS name must lie on a drive of the running
// installation and lead to the host file the entry names.
bool InsideInstallation(const Journal::Record& file) {
  if (file.host().empty() || file.host()[0] != '/' || file.dosName().empty()) return false;
  int err = 0;
  const std::string host = HostPath(file.dosName(), &err);
  return err == 0 && SameHostPath(host, file.host());
}

}  // namespace

namespace Journal {

std::string DirectoryProblem() {
  for (const std::string& dir : {StateRootDirectory(), InstallDir()}) {
    std::string problem = ProblemOf(dir);
    if (!problem.empty()) return problem;
  }
  return "";
}

std::string EntryProblem(const Entry& entry, uint64_t sequence) {
  if (entry.records.empty() || entry.records[0].type != Begin) return "it cannot be read";
  if (entry.records[0].installation() != InstallationKey()) return "it belongs to another installation";
  // A bulk repair's entry names thousands of files in a few directories.
  const HostDirectoryCacheScope directories;
  for (const Record& r : entry.records) {
    if (r.type == File && !InsideInstallation(r)) return "a file outside the installation: " + r.dosName();
    const bool holdsBlob = r.type == Delete || (r.type == Truncate && r.offset < r.oldSize);
    if (holdsBlob && !IsBlobOf(r.blob(), sequence)) return "a file outside the journal: " + r.blob();
  }
  return "";
}

}  // namespace Journal
