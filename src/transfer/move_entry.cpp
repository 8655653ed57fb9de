// Move entry (F6, and Ctrl-F6 in the file manager): the entry under the
// active pane's cursor goes to the position under the other pane's cursor,
// its old position becomes free, and what refers to it by number follows.
// Each step writes at once, in an order that leaves every reference leading
// somewhere valid if the program is stopped between two steps.
#include <vector>

#include "bbsdata/entry_io.h"
#include "transfer/file_move.h"
#include "bbsdata/file_names.h"
#include "bbsdata/records.h"
#include "transfer/reference_repairs.h"
#include "panes/pane.h"
#include "transfer/transfer_screen.h"
#include "bbsdata/whole_file.h"
#include "transfer/transfer.h"
#include "terminal/keyboard.h"
#include "terminal/video.h"
#include "screen/screen_ops.h"

namespace {

// Group numbers are single bytes in the file areas.
constexpr uint32_t HighestGroupNumber = 255;
const char* const GroupNumberTooHigh = "GROUP NUMBERS ABOVE 255 CANNOT BE REFERRED TO";

uint32_t Position(const Pane& pane) { return uint32_t(pane.topIndex) + pane.cursorLine; }

bool IsAreaList(uint8_t kind) { return kind == FileAreas || kind == FilePaths; }

bool OtherPaneFits(const Pane& pane, const Pane& other, MoveMode mode) {
  if (IsAreaList(pane.kind) && mode == OneToOne) return IsAreaList(other.kind);
  return other.kind == pane.kind;
}

void RefuseGroupTarget() {
  ClearStatusArea();
  TextColor(12);
  WriteAt(20, 4, GroupNumberTooHigh);
  TextColor(7);
  WaitForKey();
  ReadKey();
  ClearStatusArea();
}

ShortString HeaderFile(uint32_t index) { return FileListFileName(uint16_t(index + 1), 1); }
ShortString TextFile(uint32_t index) { return FileListFileName(uint16_t(index + 1), 2); }

void MoveRecord(Pane& pane, const KindFacts& k, uint32_t s, uint32_t t) {
  DosFile& file = KindRecordFile(pane);
  std::vector<uint8_t> record(k.recordSize);
  ReadEntry(file, s, record.data());
  WriteEntry(file, t, record.data());
  ClearEntry(file, s);
  if (k.repair == MoveRepair::GroupReferences) RenumberGroupReferences(uint16_t(s), uint16_t(t));
}

// The area's number is part of its file list names, so the lists are copied
// to the new number before the old record is freed and deleted after it.
void MoveArea(Pane& pane, uint32_t s, uint32_t t) {
  WriteProgressLine(4, "MOViNG AREA #", int32_t(s + 1), " to AREA #", int32_t(t + 1));
  FileAreaRecord area;
  ReadEntry(pane.mainFile, s, area.data());
  WriteEntry(pane.mainFile, t, area.data());
  CopyWholeFile(HeaderFile(s), HeaderFile(t));
  CopyWholeFile(TextFile(s), TextFile(t));
  ClearEntry(pane.mainFile, s);
  DeleteMatchingFiles(HeaderFile(s));
  DeleteMatchingFiles(TextFile(s));
}

// While both records hold the same directory, every reference leads to the
// files whether renumbered yet or not; the old one is freed last.
void MovePath(Pane& pane, uint32_t s, uint32_t t) {
  WriteProgressLine(4, "MOViNG PATH-ENTRY #", int32_t(s + 1), " to PATH-ENTRY #", int32_t(t + 1));
  FilePathRecord path;
  ReadEntry(pane.sideFile, s, path.data());
  path.setOwnNumber(uint16_t(t + 1));
  WriteEntry(pane.sideFile, t, path.data());
  RenumberPathReferences(uint16_t(s + 1), uint16_t(t + 1));
  ClearEntry(pane.sideFile, s);
}

// Area n with path n as one unit: both records, the file list bound to the
// new path, and the old files deleted last.
void MoveAreaWithPath(Pane& pane, uint32_t s, uint32_t t) {
  WriteProgressLine(4, "COPYING AREA/PATH #", int32_t(s + 1), " to AREA/PATH #", int32_t(t + 1));
  FileAreaRecord area;
  ReadEntry(pane.mainFile, s, area.data());
  area.setPathNumber(uint16_t(t + 1));
  WriteEntry(pane.mainFile, t, area.data());
  FilePathRecord path;
  ReadEntry(pane.sideFile, s, path.data());
  path.setOwnNumber(uint16_t(t + 1));
  WriteEntry(pane.sideFile, t, path.data());
  CopyFileHeaders(uint16_t(s + 1), uint16_t(t + 1));
  CopyWholeFile(TextFile(s), TextFile(t));
  ClearEntry(pane.mainFile, s);
  ClearEntry(pane.sideFile, s);
  DeleteMatchingFiles(HeaderFile(s));
  DeleteMatchingFiles(TextFile(s));
}

}  // namespace

PanesChanged MoveEntry(Pane& pane, Pane& other, MoveMode mode) {
  const KindFacts& k = KindFactsOf(pane.kind);
  if (k.move == MoveRule::NotMoved || !OtherPaneFits(pane, other, mode)) return PanesChanged::None;
  const uint32_t s = Position(pane);
  const uint32_t t = Position(other);

  if (k.move == MoveRule::File) {
    MoveFileEntry(pane, other, s);
  } else if (s != t) {  // onto itself the entry stays as it is: nothing is written
    if (k.repair == MoveRepair::GroupReferences && t > HighestGroupNumber) {
      RefuseGroupTarget();
      return PanesChanged::None;
    }
    if (IsAreaList(pane.kind) && mode == OneToOne)
      MoveAreaWithPath(pane, s, t);
    else if (k.move == MoveRule::Area)
      MoveArea(pane, s, t);
    else if (k.move == MoveRule::Path)
      MovePath(pane, s, t);
    else
      MoveRecord(pane, k, s, t);
  }
  return FinishTransfer(pane, other);
}
