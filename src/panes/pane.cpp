// The two panes, the fixed facts of every pane kind, and the one-step cursor moves.
#include "panes/pane.h"

#include "startup/installation.h"

std::array<Pane, 2> Panes;
uint8_t ActivePane = 0;

namespace {

struct KindFacts {
  uint8_t kind;
  const char* title;
  uint32_t recordSize;
  const char* descriptionFile;
};

// Codes missing here (8, 9, 20-255) are titled "None", records of 1 byte, no editor.
constexpr KindFacts KindTable[] = {
    {None, "None", 1, ""},
    {FileGroups, "[EZY]:filegrp.ezy", 48, "ezfilegp.DAT"},
    {FileAreas, "[EZY]:files.ezy", 128, "ezfiles-.DAT"},
    {FilePaths, "[EZY]:filepath.ezy", 256, "ezfilept.DAT"},
    {FileList, "[EZY]:flhXXXXX.ezy/fltXXXXX.ezy", 128, "EZFLH---.DAT"},
    {MessageGroups, "[EZY]:msggrp.ezy", 48, "ezmsggrp.DAT"},
    {MessageAreas, "[EZY]:messages.ezy", 272, ""},
    {MessageList, "[EZY]:mhXXXXX.ezy/mtXXXXX.ezy", 186, ""},
    {Users, "[EZY]:users.bbs/usersext.bbs", 128, "ezuserse.DAT"},
    {Protocols, "[EZY]:protocol.ezy", 478, "ezprotoc.DAT"},
    {AddOnAppl, "[PV]:vx-appl.bbs", 700, "pvapply-.DAT"},
    {AddOnOne, "[PV]:vx-one.dat", 182, "pvone---.DAT"},
    {AddOnKick, "[PV]:vx-kick.bbs", 500, "pvboard-.DAT"},
    {ConfigEdit, "None", 1, "ezconfig.DAT"},
    {Limits, "[EZY]:limits.ezy", 128, "ezlimits.DAT"},
    {Callers, "[EZY]:today.bbs", 128, "ezlast--.DAT"},
    {ConstantEdit, "None", 1, "ezconst-.DAT"},
    {ModemEdit, "None", 1, "ezmodem-.DAT"},
};

const KindFacts& Facts(uint8_t kind) {
  for (const KindFacts& f : KindTable)
    if (f.kind == kind) return f;
  return KindTable[0];
}

struct KindStep {
  uint8_t from;
  uint8_t to;
  uint8_t toWithAddOn;
};

constexpr KindStep DescendTable[] = {
    {FileGroups, FileAreas, FileAreas},     {FileAreas, FileList, FileList},
    {FilePaths, FileList, FileList},        {MessageGroups, MessageAreas, MessageAreas},
    {MessageAreas, MessageList, MessageList}, {Users, Protocols, AddOnAppl},
    {Protocols, Users, Users},              {AddOnAppl, AddOnKick, AddOnKick},
    {AddOnKick, AddOnOne, AddOnOne},        {AddOnOne, Protocols, Protocols},
};

// FileList is missing: its way up depends on the view it was entered from.
constexpr KindStep AscendTable[] = {
    {FileAreas, FileGroups, FileGroups},    {FilePaths, FileGroups, FileGroups},
    {MessageAreas, MessageGroups, MessageGroups}, {MessageList, MessageAreas, MessageAreas},
    {Users, Protocols, Protocols},          {Protocols, Users, AddOnOne},
    {AddOnAppl, Users, Users},              {AddOnKick, AddOnAppl, AddOnAppl},
    {AddOnOne, AddOnKick, AddOnKick},
};

template <size_t N>
uint8_t Step(const KindStep (&table)[N], uint8_t kind) {
  for (const KindStep& s : table)
    if (s.from == kind) return PloverPresent ? s.toWithAddOn : s.to;
  return None;
}

}  // namespace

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
  if (unsigned(pane.topIndex) + pane.cursorLine == 0) return;
  if (pane.cursorLine == 0)
    --pane.topIndex;
  else
    --pane.cursorLine;
}

ShortString KindTitle(uint8_t kind) {
  if (kind == Callers && PloverPresent) return "[PV]:lastcall.pv";
  return Facts(kind).title;
}

uint32_t KindRecordSize(uint8_t kind) { return Facts(kind).recordSize; }

const char* KindDescriptionFile(uint8_t kind) { return Facts(kind).descriptionFile; }

uint8_t DescendKind(uint8_t kind) { return Step(DescendTable, kind); }

uint8_t AscendKind(const Pane& pane) {
  if (pane.kind == FileList) return pane.showsAreas == 1 ? FileAreas : FilePaths;
  return Step(AscendTable, pane.kind);
}

void ResetPanes() {
  for (Pane& pane : Panes) {
    CloseFile(pane.mainFile);
    CloseFile(pane.sideFile);
    pane = Pane{};
  }
  ActivePane = 0;
}
