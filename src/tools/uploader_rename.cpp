// #04: one uploader name replaced by another in every file list of the file
// base. The header files are read in large blocks and only the records that
// change are written, so a pass over a large base costs little more than
// reading it once.
#include <algorithm>
#include <vector>

#include "bbsdata/file_names.h"
#include "bbsdata/record_blocks.h"
#include "bbsdata/records.h"
#include "journal/undo_journal.h"
#include "panes/pane.h"
#include "dos/dos_error.h"
#include "dos/dos_file.h"
#include "terminal/video.h"
#include "screen/line_edit.h"
#include "screen/screen_ops.h"
#include "dos/text_helpers.h"
#include "bbsdata/installation.h"
#include "tools/made_revision_lines.h"
#include "tools/output_window.h"
#include "tools/record_revision.h"
#include "tools/tools.h"
#include "panes/cursor_bar.h"

namespace {

constexpr size_t UploaderOffset = FileHeaderRecord::UploaderAt;
constexpr size_t UploaderCapacity = 35;

uint8_t Upper(uint8_t c) { return c >= 'a' && c <= 'z' ? uint8_t(c - 'a' + 'A') : c; }

// Renames in one area's header file, when the area has one.
void RenameInArea(uint16_t area, const ShortString& from, const ShortString& to, std::vector<FileHeaderRecord>& block,
                  MadeRevisionLines& lines) {
  const ShortString name = FileListFileName(area, 1);
  DosFile headers;
  // Opening is the existence test: a file that is not there is skipped, one
  // that is there but cannot be opened is the run-time error naming it.
  const int err = OpenFile(headers, name, OpenMode::ReadWriteDenyNone, FileHeaderRecord::size);
  if (err == DosErr::FileNotFound || err == DosErr::PathNotFound) return;
  if (err != 0) ThrowRunTimeError(err, "opening", name);
  // Read to the end as it is now: entries the BBS appends meanwhile are renamed too.
  RecordBlocks<FileHeaderRecord> blocks(headers, block);
  while (blocks.Next()) {
    for (uint32_t i = 0; i < blocks.Count(); ++i) {
      const FileHeaderRecord& seen = blocks[i];
      // Most names differ in length already (a length byte past the field counts as its capacity).
      const size_t length = std::min<size_t>(seen.Byte(UploaderOffset), UploaderCapacity);
      if (length != from.size() || !UploaderMatches(seen.data(), from)) continue;
      ReviseField(
          headers, blocks.Index(i), seen, UploaderOffset, UploaderCapacity + 1,
          [&](FileHeaderRecord& r) {
            r.setUploader(to);
            return true;
          },
          lines.Expect("changed ", UpperCase(seen.fileName())));
    }
    lines.ListDecided();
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
  // One block for every file list: a pass over thousands takes its memory once.
  std::vector<FileHeaderRecord> headerBlock(DefaultRecordBlockBytes / FileHeaderRecord::size);
  OutputReport report;
  MadeRevisionLines lines(report);
  RecordBlocks<FileAreaRecord> blocks(areas);
  while (blocks.Next()) {
    for (uint32_t i = 0; i < blocks.Count(); ++i) {
      const uint64_t area = blocks.Index(i) + 1;
      report.Progress(7, "UPLOADER ALTERING IN AREA #" + ZeroFillExact(int32_t(area), 5));
      if (blocks[i].areaName().empty()) continue;
      RenameInArea(uint16_t(area), from, to, headerBlock, lines);
    }
  }
  CloseFile(areas);
  lines.Finish();
  report.Draw();
  DrawPaneLines(Panes[1]);
}
