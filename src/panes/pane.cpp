// The two panes, the fixed facts of every pane kind, and the one-step cursor moves.
#include "panes/pane.h"

#include "bbsdata/installation.h"
#include "bbsdata/records.h"

// Index 0 is the left pane and 1 the right. Both outlive a manager's run, so whatever a manager
// leaves in them is still there for the next one.
std::array<Pane, 2> Panes;
uint8_t ActivePane = 0;

namespace {

using enum CopyRule;
using enum MoveRule;
using enum EraseRule;
using H = HelpPageId;
using R = RecordFile;
using M = MoveRepair;

// Message groups and areas are moved but never copied or erased; nothing
// refers to them. Groups are only renamed by the record editor, never erased.
constexpr KindFacts KindTable[] = {
    {None, "None", 1, "", H::None, R::Main, NotCopied, nullptr, nullptr, NotMoved, M::None, NotErased},
    {FileGroups, "[EZY]:filegrp.ezy", GroupRecord::size, "ezfilegp.DAT", H::Groups, R::Main, AsIs, nullptr, nullptr,
     Record, M::GroupReferences, NotErased},
    {FileAreas, "[EZY]:files.ezy", FileAreaRecord::size, "ezfiles-.DAT", H::AreasAndPaths, R::Main, OwnAreaPath,
     "COPYING AREA #", "to AREA #", Area, M::None, ZeroWithLists},
    {FilePaths, "[EZY]:filepath.ezy", FilePathRecord::size, "ezfilept.DAT", H::AreasAndPaths, R::Side, OwnPathNumber,
     "COPYING PATH #", "to PATH #", Path, M::None, Zero},
    {FileList, "[EZY]:flhXXXXX.ezy/fltXXXXX.ezy", FileHeaderRecord::size, "EZFLH---.DAT", H::FileList, R::Main,
     NotCopied, nullptr, nullptr, File, M::None, MarkDeleted},
    {MessageGroups, "[EZY]:msggrp.ezy", GroupRecord::size, "ezmsggrp.DAT", H::None, R::Main, NotCopied, nullptr,
     nullptr, Record, M::None, NotErased},
    {MessageAreas, "[EZY]:messages.ezy", MessageAreaRecord::size, "", H::None, R::Main, NotCopied, nullptr, nullptr,
     Record, M::None, NotErased},
    {MessageList, "[EZY]:mhXXXXX.ezy/mtXXXXX.ezy", MessageHeaderRecord::size, "", H::None, R::Main, NotCopied, nullptr,
     nullptr, NotMoved, M::None, NotErased},
    {Users, "[EZY]:users.bbs/usersext.bbs", UserRecord::size, "ezuserse.DAT", H::Lists, R::Main, NotCopied, nullptr,
     nullptr, NotMoved, M::None, NotErased},
    {Protocols, "[EZY]:protocol.ezy", ProtocolRecord::size, "ezprotoc.DAT", H::Lists, R::Main, AsIs, nullptr, nullptr,
     Record, M::None, Zero},
    {AddOnAppl, "[PV]:vx-appl.bbs", AddOnApplRecord::size, "pvapply-.DAT", H::Lists, R::Main, AsIs, nullptr, nullptr,
     Record, M::None, ZeroOrCutLast},
    {AddOnOne, "[PV]:vx-one.dat", AddOnOneRecord::size, "pvone---.DAT", H::None, R::Main, AsIs, nullptr, nullptr,
     Record, M::None, ZeroOrCutLast},
    {AddOnKick, "[PV]:vx-kick.bbs", AddOnKickRecord::size, "pvboard-.DAT", H::None, R::Main, AsIs, nullptr, nullptr,
     Record, M::None, ZeroOrCutLast},
    {ConfigEdit, "None", 1, "ezconfig.DAT", H::None, R::Main, NotCopied, nullptr, nullptr, NotMoved, M::None,
     NotErased},
    {Limits, "[EZY]:limits.ezy", LimitRecord::size, "ezlimits.DAT", H::None, R::Main, NotCopied, nullptr, nullptr,
     NotMoved, M::None, NotErased},
    {Callers, "[EZY]:today.bbs", CallerRecord::size, "ezlast--.DAT", H::None, R::Main, NotCopied, nullptr, nullptr,
     NotMoved, M::None, NotErased},
    {ConstantEdit, "None", 1, "ezconst-.DAT", H::None, R::Main, NotCopied, nullptr, nullptr, NotMoved, M::None,
     NotErased},
    {ModemEdit, "None", 1, "ezmodem-.DAT", H::None, R::Main, NotCopied, nullptr, nullptr, NotMoved, M::None, NotErased},
};

// One step from a kind: toWithAddOn is taken when PloverPresent is set, otherwise to. Both are
// filled in even where they agree.
struct KindStep {
  uint8_t from;
  uint8_t to;
  uint8_t toWithAddOn;
};

constexpr KindStep DescendTable[] = {
    {FileGroups, FileAreas, FileAreas},
    {FileAreas, FileList, FileList},
    {FilePaths, FileList, FileList},
    {MessageGroups, MessageAreas, MessageAreas},
    {MessageAreas, MessageList, MessageList},
    {Users, Protocols, AddOnAppl},
    {Protocols, Users, Users},
    {AddOnAppl, AddOnKick, AddOnKick},
    {AddOnKick, AddOnOne, AddOnOne},
    {AddOnOne, Protocols, Protocols},
};

// FileList is missing: its way up depends on the view it was entered from.
constexpr KindStep AscendTable[] = {
    {FileAreas, FileGroups, FileGroups},
    {FilePaths, FileGroups, FileGroups},
    {MessageAreas, MessageGroups, MessageGroups},
    {MessageList, MessageAreas, MessageAreas},
    {Users, Protocols, Protocols},
    {Protocols, Users, AddOnOne},
    {AddOnAppl, Users, Users},
    {AddOnKick, AddOnAppl, AddOnAppl},
    {AddOnOne, AddOnKick, AddOnKick},
};

template <size_t N>
uint8_t Step(const KindStep (&table)[N], uint8_t kind) {
  for (const KindStep& s : table)
    if (s.from == kind) return PloverPresent ? s.toWithAddOn : s.to;
  // None means there is no step; the file manager then returns before closing the pane, so the key
  // does nothing.
  return None;
}

}  // namespace

// Takes kind, view, position and shown lines, but neither the files nor the page buffers. The
// values are matched by position, so their order must follow the members of PanePlace.
PanePlace PlaceOf(const Pane& p) {
  return {p.kind,     p.showsAreas,    p.cursorLine, p.savedCursorLine, p.lastIndex,
          p.topIndex, p.savedTopIndex, p.lines,      p.areaLine};
}

// Counterpart of PlaceOf: a field added to one must be added to the other. Files and page buffers
// stay as they are, so the caller has to see that they fit the restored kind and page.
void PutPlace(Pane& p, const PanePlace& s) {
  p.kind = s.kind;
  p.showsAreas = s.showsAreas;
  p.cursorLine = s.cursorLine;
  p.savedCursorLine = s.savedCursorLine;
  p.lastIndex = s.lastIndex;
  p.topIndex = s.topIndex;
  p.savedTopIndex = s.savedTopIndex;
  p.lines = s.lines;
  p.areaLine = s.areaLine;
}

uint8_t OtherPane(uint8_t index) { return index == 0 ? 1 : 0; }

void CursorDown(Pane& pane) {
  // Wide sums: a 16-bit wrap near index 65535 would jump the page back to the start.
  unsigned current = unsigned(pane.topIndex) + pane.cursorLine;
  if (pane.cursorLine < 9 && current < pane.lastIndex)
    ++pane.cursorLine;
  else if (unsigned(pane.topIndex) + 9 < pane.lastIndex)
    ++pane.topIndex;
}

void CursorUp(Pane& pane) {
  // On the very first entry there is nothing above; without this return topIndex would be stepped
  // below zero.
  if (unsigned(pane.topIndex) + pane.cursorLine == 0) return;
  if (pane.cursorLine == 0)
    --pane.topIndex;
  else
    --pane.cursorLine;
}

const KindFacts& KindFactsOf(uint8_t kind) {
  for (const KindFacts& f : KindTable)
    if (f.kind == kind) return f;
  // An unknown kind gets the None row, so the reference is valid for every value. That row must
  // stay first in KindTable.
  return KindTable[0];
}

ShortString KindTitle(uint8_t kind) {
  // Only the title depends on the add-on here; the record size and other facts of Callers still
  // come from its row.
  if (kind == Callers && PloverPresent) return "[PV]:lastcall.pv";
  return KindFactsOf(kind).title;
}

// Kinds without records give 1, not 0, so the size can be used as a divisor.
uint32_t KindRecordSize(uint8_t kind) { return KindFactsOf(kind).recordSize; }

// Kinds without a description file give an empty string, not a null pointer.
const char* KindDescriptionFile(uint8_t kind) { return KindFactsOf(kind).descriptionFile; }

HelpPageId KindHelpPage(uint8_t kind) { return KindFactsOf(kind).help; }

// FilePaths is the one kind whose records are in the side file. It shares both files with
// FileAreas, so switching the view only changes pane.kind and this choice follows without
// reopening anything.
DosFile& KindRecordFile(Pane& pane) {
  return KindFactsOf(pane.kind).file == RecordFile::Side ? pane.sideFile : pane.mainFile;
}

uint8_t DescendKind(uint8_t kind) { return Step(DescendTable, kind); }

uint8_t AscendKind(const Pane& pane) {
  // showsAreas still holds the view the list was entered from, so going up returns to areas or
  // paths accordingly.
  if (pane.kind == FileList) return pane.showsAreas == 1 ? FileAreas : FilePaths;
  return Step(AscendTable, pane.kind);
}

void ResetPanes() {
  for (Pane& pane : Panes) {
    // Both files are closed before the pane is overwritten, because the fresh Pane replaces the
    // file variables that CloseFile needs.
    CloseFile(pane.mainFile);
    CloseFile(pane.sideFile);
    pane = Pane{};
  }
  ActivePane = 0;
}
