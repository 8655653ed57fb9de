// Erase entry (F8): the entry under the active pane's cursor is cleared in
// place, at once and without a question; nothing that refers to it changes.
#include "bbsdata/entry_io.h"
#include "bbsdata/file_names.h"
#include "bbsdata/records.h"
#include "panes/pane.h"
#include "bbsdata/whole_file.h"
#include "transfer/transfer.h"
#include "panes/page_listing.h"
#include "screen/screen_ops.h"
#include "dos/text_helpers.h"
#include "panes/cursor_bar.h"

namespace {

void LowerLastIndex(Pane& pane) {
  if (pane.lastIndex > 0) --pane.lastIndex;
}

void MarkFileDeleted(DosFile& headers, uint32_t s) {
  // A list that has shrunk under us has no entry here to mark.
  if (!EntryInFile(headers, s)) return;
  FileHeaderRecord h;
  ReadEntry(headers, s, h.data());
  uint8_t flags = h.entryFlags();
  SetBit(5, true, flags);
  h.setEntryFlags(flags);
  WriteEntry(headers, s, h.data());
}

// The add-on files list to their end, so their last record is cut off
// rather than left as a free entry; a record in the middle becomes free.
void ZeroOrCutLast(Pane& pane, Pane& other, DosFile& file, uint32_t s) {
  if (!EntryInFile(file, s)) return;
  ClearEntry(file, s);
  SeekRecord(file, uint64_t(s) + 1);
  if (!AtEof(file)) {
    CursorDown(pane);
    return;
  }
  SeekRecord(file, s);
  TruncateAtPosition(file);
  CursorUp(pane);
  LowerLastIndex(pane);
  if (other.kind == pane.kind) LowerLastIndex(other);
}

}  // namespace

PanesChanged EraseEntry(Pane& pane, Pane& other) {
  const KindFacts& k = KindFactsOf(pane.kind);
  const uint32_t s = uint32_t(pane.topIndex) + pane.cursorLine;
  DosFile& file = KindRecordFile(pane);
  switch (k.erase) {
    case EraseRule::NotErased: break;
    case EraseRule::Zero:
      ClearEntry(file, s);
      CursorDown(pane);
      break;
    case EraseRule::ZeroWithLists:
      ClearEntry(file, s);
      DeleteMatchingFiles(FileListFileName(uint16_t(s + 1), 1));
      DeleteMatchingFiles(FileListFileName(uint16_t(s + 1), 2));
      CursorDown(pane);
      break;
    case EraseRule::MarkDeleted:
      MarkFileDeleted(file, s);
      CursorDown(pane);
      break;
    case EraseRule::ZeroOrCutLast: ZeroOrCutLast(pane, other, file, s); break;
  }
  return other.kind == pane.kind ? PanesChanged::Both : PanesChanged::Source;
}
