// The table of pane kinds that copy, move and erase act on.
#include "bbsdata/transfer_kinds.h"

#include "panes/pane.h"

namespace {

using enum CopyRule;
using enum MoveRule;
using enum EraseRule;

// Message groups and areas are moved but never copied or erased; nothing
// refers to them. Groups are only renamed by the record editor, never erased.
constexpr TransferKind TransferTable[] = {
    {FileGroups, RecordFile::Main, 48, AsIs, nullptr, nullptr, Record, MoveRepair::GroupReferences, NotErased},
    {FileAreas, RecordFile::Main, 128, OwnAreaPath, "COPYING AREA #", "to AREA #", Area, MoveRepair::None,
     ZeroWithLists},
    {FilePaths, RecordFile::Side, 256, OwnPathNumber, "COPYING PATH #", "to PATH #", Path, MoveRepair::None, Zero},
    {FileList, RecordFile::Main, 128, NotCopied, nullptr, nullptr, File, MoveRepair::None, MarkDeleted},
    {MessageGroups, RecordFile::Main, 48, NotCopied, nullptr, nullptr, Record, MoveRepair::None, NotErased},
    {MessageAreas, RecordFile::Main, 272, NotCopied, nullptr, nullptr, Record, MoveRepair::None, NotErased},
    {Protocols, RecordFile::Main, 478, AsIs, nullptr, nullptr, Record, MoveRepair::None, Zero},
    {AddOnAppl, RecordFile::Main, 700, AsIs, nullptr, nullptr, Record, MoveRepair::None, ZeroOrCutLast},
    {AddOnOne, RecordFile::Main, 182, AsIs, nullptr, nullptr, Record, MoveRepair::None, ZeroOrCutLast},
    {AddOnKick, RecordFile::Main, 500, AsIs, nullptr, nullptr, Record, MoveRepair::None, ZeroOrCutLast},
};

constexpr TransferKind NoTransfer{None, RecordFile::Main, 1, NotCopied, nullptr, nullptr, NotMoved,
                                  MoveRepair::None, NotErased};

}  // namespace

const TransferKind& TransferKindOf(uint8_t kind) {
  for (const TransferKind& k : TransferTable)
    if (k.kind == kind) return k;
  return NoTransfer;
}

DosFile& KindRecordFile(Pane& pane, const TransferKind& k) {
  return k.file == RecordFile::Side ? pane.sideFile : pane.mainFile;
}
