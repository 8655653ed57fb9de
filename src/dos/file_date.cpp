// A file's date from the host's modification time, in local time as DOS kept it.
#include "dos/file_date.h"

#include <sys/stat.h>

#include <cerrno>
#include <ctime>

#include "dos/dos_error.h"
#include "dos/drives.h"

// Resolves a DOS name to its host path and packs the file's local modification date into 16 bits;
// `packed` is left untouched when an error is returned.
int FileWriteDate(const std::string& dosName, uint16_t& packed) {
  int err = 0;
  const std::string host = HostPath(dosName, &err);
  if (err != 0) return err;
  struct stat st;
  if (stat(host.c_str(), &st) != 0) {
    if (errno == ENOENT) return DosErr::FileNotFound;
    if (errno == ENOTDIR) return DosErr::PathNotFound;
    return DosErr::AccessDenied;
  }
  std::tm local{};
  const std::time_t when = st.st_mtime;
  localtime_r(&when, &local);
  const int year = local.tm_year + 1900;
  if (year < 1980 || year > 1980 + 127) {
    packed = 0xFFFF;
    return 0;
  }
  // Month and day are stored from zero: 15 March 2024 gives 44 << 9 | 2 << 5 | 14, 584Eh. Even 31
  // December 2107 packs to FF7Eh, below the FFFFh mark.
  packed = uint16_t(((year - 1980) << 9) | (local.tm_mon << 5) | (local.tm_mday - 1));
  return 0;
}
