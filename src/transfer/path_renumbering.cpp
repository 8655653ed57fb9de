// The path numbers of every file area and of every file in the named areas'
// file lists follow a moved path. The lists of a large BBS hold millions of
// files, so each is read in large blocks and only changed records are written.
#include <vector>

#include "bbsdata/closing_guard.h"
#include "bbsdata/file_names.h"
#include "bbsdata/record_blocks.h"
#include "bbsdata/records.h"
#include "transfer/reference_repairs.h"
#include "dos/dos_error.h"
#include "terminal/keyboard.h"
#include "screen/screen_ops.h"
#include "dos/text_helpers.h"
#include "bbsdata/installation.h"

namespace {

// Both record types keep their path number in a word of a 128-byte record.
// Only that word is written, and only while it still holds the old number:
// the BBS may have changed the record since the block was read, and keeps
// every byte it wrote (a record it moved to another path stays there).
template <typename Record>
void RenumberRecord(DosFile& file, uint64_t index, const Record& seen, uint16_t newPath) {
  Record changed = seen;
  changed.setPathNumber(newPath);
  constexpr size_t at = Record::PathNumberAt;
  ReviseBytes(file, index * Record::size + at, seen.data() + at, changed.data() + at, 2);
}

void RenumberFileList(uint16_t area, uint16_t oldPath, uint16_t newPath, std::vector<FileHeaderRecord>& block) {
  const ShortString name = FileListFileName(area, 1);
  DosFile headers;
  const int err = OpenFile(headers, name, OpenMode::ReadWriteDenyNone, FileHeaderRecord::size);
  // A named area without a file list (or without its AREAk directory) has no
  // files to renumber. Anything else must stop the move before the old path
  // is freed, or files would be left naming a free path.
  if (err == DosErr::FileNotFound || err == DosErr::PathNotFound) return;
  if (err != 0) ThrowRunTimeError(err, "opening", name);
  ClosingGuard close{headers};
  RecordBlocks<FileHeaderRecord> blocks(headers, block);
  while (blocks.Next())
    for (uint32_t i = 0; i < blocks.Count(); ++i)
      if (blocks[i].pathNumber() == oldPath) RenumberRecord(headers, blocks.Index(i), blocks[i], newPath);
  CloseFile(headers);
}

}  // namespace

void RenumberPathReferences(uint16_t oldPath, uint16_t newPath) {
  DosFile files;
  OpenFileOrDie(files, SystemPath + "FILES.EZY", OpenMode::ReadWriteDenyNone, FileAreaRecord::size);
  ClosingGuard close{files};
  // One block for every file list: a pass over thousands takes its memory once.
  std::vector<FileHeaderRecord> headers(DefaultRecordBlockBytes / FileHeaderRecord::size);
  RecordBlocks<FileAreaRecord> areas(files);
  while (areas.Next()) {
    for (uint32_t i = 0; i < areas.Count(); ++i) {
      const uint64_t index = areas.Index(i);
      WriteAt(20, 5, "FIXING FILES IN AREA #" + ZeroFillExact(int32_t(index + 1), 5));
      PresentThrottled();
      if (areas[i].pathNumber() == oldPath) RenumberRecord(files, index, areas[i], newPath);
      if (!areas[i].areaName().empty()) RenumberFileList(uint16_t(index + 1), oldPath, newPath, headers);
    }
  }
  CloseFile(files);
}
