// Copy entry (F5, and Shift-F5 and Ctrl-F5 in the file manager): the record
// under the active pane's cursor overwrites the one under the other pane's.
#include <cstring>
#include <vector>

#include "bbsdata/entry_io.h"
#include "bbsdata/records.h"
#include "panes/pane.h"
#include "transfer/transfer_screen.h"
#include "transfer/transfer.h"

namespace {

// Sets a number field of the record held in `bytes` through its record type.
template <typename Record>
void SetNumber(std::vector<uint8_t>& bytes, void (Record::*setter)(uint16_t), uint16_t value) {
  Record r;
  std::memcpy(r.data(), bytes.data(), Record::size);
  (r.*setter)(value);
  std::memcpy(bytes.data(), r.data(), Record::size);
}

}  // namespace

PanesChanged CopyEntry(Pane& pane, Pane& other) {
  const KindFacts& k = KindFactsOf(pane.kind);
  if (k.copy == CopyRule::NotCopied || other.kind != pane.kind) return PanesChanged::None;
  const uint32_t s = uint32_t(pane.topIndex) + pane.cursorLine;
  const uint32_t t = uint32_t(other.topIndex) + other.cursorLine;
  // Onto itself the entry stays as it is: nothing is written, not even its
  // own number into it, and no file grows past its end.
  if (s == t) return FinishTransfer(pane, other);
  if (k.copyFrom) WriteProgressLine(4, k.copyFrom, int32_t(s + 1), k.copyTo, int32_t(t + 1));

  DosFile& file = KindRecordFile(pane);
  std::vector<uint8_t> record(k.recordSize);
  ReadEntry(file, s, record.data());
  // The records that carry their own number are rewritten to the new one.
  if (k.copy == CopyRule::OwnAreaPath) SetNumber(record, &FileAreaRecord::setPathNumber, uint16_t(t + 1));
  if (k.copy == CopyRule::OwnPathNumber) SetNumber(record, &FilePathRecord::setOwnNumber, uint16_t(t + 1));
  WriteEntry(file, t, record.data());

  return FinishTransfer(pane, other);
}
