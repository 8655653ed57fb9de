// #04: one uploader name replaced by another in every file list of the file
// base. The header files are read in large blocks and only the records that
// change are written, so a pass over a large base costs little more than
// reading it once.
#include <algorithm>
#include <vector>

#include "bbsdata/file_names.h"
#include "bbsdata/records.h"
#include "journal/undo_journal.h"
#include "panes/pane.h"
#include "platform/dos_error.h"
#include "platform/dos_file.h"
#include "platform/video.h"
#include "screen/line_edit.h"
#include "screen/screen_ops.h"
#include "screen/text_helpers.h"
#include "bbsdata/installation.h"
#include "tools/output_window.h"
#include "tools/record_revision.h"
#include "tools/tools.h"
#include "panes/cursor_bar.h"

namespace {

constexpr uint32_t HeaderBlockRecords = 2048;  // 256 KB
constexpr uint32_t AreaBlockRecords = 256;
constexpr size_t UploaderOffset = FileHeaderRecord::UploaderAt;
constexpr size_t UploaderCapacity = 35;

uint8_t Upper(uint8_t c) { return c >= 'a' && c <= 'z' ? uint8_t(c - 'a' + 'A') : c; }

// Renames in one area's header file, when the area has one.
void RenameInArea(uint16_t area, const ShortString& from, const ShortString& to,
                  std::vector<uint8_t>& block) {
  const ShortString name = FileListFileName(area, 1);
  DosFile headers;
  // Opening is the existence test: a file that is not there is skipped, one
  // that is there but cannot be opened is the run-time error naming it.
  const int err = OpenFile(headers, name, OpenMode::ReadWriteDenyNone, FileHeaderRecord::size);
  if (err == DosErr::FileNotFound || err == DosErr::PathNotFound) return;
  if (err != 0) ThrowRunTimeError(err, "opening", name);
  // Read to the end as it is now: entries the BBS appends meanwhile are renamed too.
  uint64_t first = 0;
  for (;;) {
    SeekRecord(headers, first);
    const uint32_t count = BlockRead(headers, block.data(), HeaderBlockRecords);
    if (count == 0) break;
    for (uint32_t i = 0; i < count; ++i) {
      FileHeaderRecord seen;
      std::copy_n(&block[size_t(i) * FileHeaderRecord::size], FileHeaderRecord::size, seen.data());
      if (!UploaderMatches(seen.data(), from)) continue;
      const bool renamed = ReviseField(headers, first + i, seen, UploaderOffset, UploaderCapacity + 1,
                                       [&](FileHeaderRecord& r) {
                                         r.setUploader(to);
                                         return true;
                                       });
      if (renamed) ShowOutputLine("changed " + UpperCase(seen.fileName()));
    }
    first += count;
  }
  CloseFile(headers);
}

}  // namespace

bool UploaderMatches(const uint8_t* headerRecord, const ShortString& fromUpper) {
  size_t length = headerRecord[UploaderOffset];
  if (length > UploaderCapacity) length = UploaderCapacity;
  if (length != fromUpper.size()) return false;
  const uint8_t* name = headerRecord + UploaderOffset + 1;
  for (size_t i = 0; i < length; ++i)
    if (Upper(name[i]) != uint8_t(fromUpper[i])) return false;
  return true;
}

void RenameUploader() {
  WriteAt(20, 5, "FROM-NAME:");
  ShortString from = LineEdit("", 35);
  WriteAt(20, 6, "  TO-NAME:");
  const ShortString to = Capped(LineEdit("", 35), UploaderCapacity);
  from = UpperCase(from);
  DetailOperationTitle(from + " to " + to);

  DosFile areas;
  OpenFileOrDie(areas, SystemPath + "files.ezy", OpenMode::ReadDenyNone, FileAreaRecord::size);
  std::vector<uint8_t> areaBlock(size_t(AreaBlockRecords) * FileAreaRecord::size);
  std::vector<uint8_t> headerBlock(size_t(HeaderBlockRecords) * FileHeaderRecord::size);
  uint32_t area = 0;
  for (;;) {
    const uint32_t count = BlockRead(areas, areaBlock.data(), AreaBlockRecords);
    if (count == 0) break;
    for (uint32_t i = 0; i < count; ++i) {
      ++area;
      ShowProgress(7, "UPLOADER ALTERING IN AREA #" + ZeroFillExact(int32_t(area), 5));
      FileAreaRecord record;
      std::copy_n(&areaBlock[size_t(i) * FileAreaRecord::size], FileAreaRecord::size, record.data());
      if (record.areaName().empty()) continue;
      RenameInArea(uint16_t(area), from, to, headerBlock);
    }
  }
  CloseFile(areas);
  DrawPaneLines(Panes[1]);
}
