// Whole-file copy and delete for the per-area files that follow a moved or erased area.
#include "bbsdata/whole_file.h"

#include <array>
#include <cstdint>

#include "bbsdata/closing_guard.h"
#include "dos/dos_error.h"
#include "dos/dos_file.h"
#include "dos/drives.h"
#include "dos/text_helpers.h"

namespace {

constexpr uint32_t CopyBlockSize = 2048;

// Two spellings of one DOS name (letter case, "/" or "..") are one file.
bool SameDosFile(const ShortString& a, const ShortString& b) {
  int errA = 0, errB = 0;
  const std::string ea = UpperCase(ExpandDosPath(a, &errA));
  const std::string eb = UpperCase(ExpandDosPath(b, &errB));
  return errA == 0 && errB == 0 && ea == eb;
}

// The directory part of a pattern, with its closing separator (or the
// drive's colon, which names that drive's current directory).
ShortString DirectoryPart(const ShortString& pattern) {
  const size_t cut = pattern.find_last_of("\\/:");
  return cut == ShortString::npos ? ShortString() : pattern.substr(0, cut + 1);
}

bool NothingFound(int searchError) {
  return searchError == DosErr::FileNotFound || searchError == DosErr::PathNotFound ||
         searchError == DosErr::NoMoreFiles;
}

}  // namespace

bool CopySourceExists(const ShortString& path) {
  const int searched = SearchFile(path);
  if (searched == 0) return true;
  if (!NothingFound(searched)) ThrowRunTimeError(searched, "searching", path);
  return false;
}

void CopyWholeFile(const ShortString& source, const ShortString& target) {
  // Creating the target first would empty the source when both name one file.
  if (SameDosFile(source, target)) return;

  DosFile out;
  CreateFileOrDie(out, target, 1);
  ClosingGuard closeOut{out};
  // The whole name is tested: a shortened one would miss a long per-area
  // name, leave the target empty, and the move would then delete the source.
  if (CopySourceExists(source)) {
    DosFile in;
    OpenFileOrDie(in, source, OpenMode::ReadWriteDenyNone, 1);
    ClosingGuard closeIn{in};
    std::array<uint8_t, CopyBlockSize> block;
    for (;;) {
      const uint32_t got = BlockRead(in, block.data(), CopyBlockSize);
      if (got == 0) break;
      // A full disk must end the program here: the moves delete the source
      // files after the copy, and a cut copy would lose their tail.
      if (BlockWrite(out, block.data(), got) < got) ThrowRunTimeError(DosErr::WriteFault, "writing", target);
    }
    CloseFile(in);
  }
  CloseFile(out);
}

void DeleteMatchingFiles(const ShortString& pattern) {
  // The whole directory is kept: a shortened one could name another file.
  const ShortString directory = DirectoryPart(pattern);
  SearchRec rec;
  int rc = FindFirst(pattern, FileAttr::ReadOnly | FileAttr::Archive, rec);
  while (rc == 0) {
    if (rec.name.empty() || rec.name[0] != '.') {
      const std::string name = directory + rec.name;
      const int err = DeleteDosFile(name);
      if (err != 0) ThrowRunTimeError(err, "erase", name);
    }
    rc = FindNext(rec);
  }
  if (!NothingFound(rc)) ThrowRunTimeError(rc, "searching", pattern);
}
