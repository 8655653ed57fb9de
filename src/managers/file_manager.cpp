// FILE-MANAGER: two panes over file groups, file areas, file paths and the
// file list of one area, with the entry operations on the active pane.
#include "managers/manager_loop.h"
#include "managers/managers.h"

#include <algorithm>

#include "panes/cursor_bar.h"
#include "panes/entry_details.h"
#include "panes/pane_open.h"
#include "bbsdata/installation.h"

namespace {

using A = ManagerAction;

// Bytes as read, case unchanged: an extended key acts through its scan code,
// and a typed character of the same value acts the same way.
constexpr KeyBinding FileManagerKeys[] = {
    {0x09, A::SwitchToOther},  {0x0D, A::Descend},      {0x1B, A::AscendOrLeave},
    {0x20, A::ToggleAreaView}, {0x3B, A::Help},         {0x3F, A::Copy},
    {0x40, A::MoveSingle},     {0x42, A::Erase},        {0x44, A::Leave},
    {0x45, A::Edit},           {0x65, A::Edit},         {0x47, A::Home},
    {0x48, A::LineUp},         {0x49, A::PageUp},       {0x4B, A::SwitchToLeft},
    {0x4D, A::SwitchToRight},  {0x4F, A::End},          {0x50, A::LineDown},
    {0x51, A::PageDown},       {0x58, A::Copy},         {0x59, A::MoveAreaAndPath},
    {0x62, A::Copy},           {0x63, A::MoveOneToOne}, {0x55, A::Undo},
    {0x75, A::Undo},
};

constexpr ManagerTable FileManagerTable{
    .topKind = FileGroups,
    .upperCaseKeys = false,
    .detailsAfterEveryKey = false,
    .startInAreaView = true,
    .keys = FileManagerKeys,
};

// A page that shows entry `index` of a list whose last entry is `last`: the
// entry at the top, unless the list ends within the page.
void PageAt(uint32_t index, uint32_t last, uint16_t& top, uint8_t& line) {
  const uint32_t first = last < PaneLineCount ? 0 : std::min(index, last - uint32_t(PaneLineCount - 1));
  top = uint16_t(std::min<uint32_t>(first, index));
  line = uint8_t(std::min<uint32_t>(index - top, PaneLineCount - 1));
}

}  // namespace

void FileManager() { RunManager(FileManagerTable); }

void FileManagerAt(uint16_t area, uint64_t entry) {
  ActivePane = 0;
  const uint32_t areaIndex = area > 0 ? uint32_t(area - 1) : 0;
  for (Pane& pane : Panes) {
    pane.showsAreas = 1;
    PageAt(areaIndex, std::max<uint32_t>(areaIndex, FileAreaCount() > 0 ? FileAreaCount() - 1u : 0u),
           pane.savedTopIndex, pane.savedCursorLine);
  }
  OpenPane(Panes[1], FileAreas);
  // Into the file list as Enter on the area would go, so that the list
  // keeps the area's line and Esc leads back to the areas.
  OpenPane(Panes[0], FileAreas);
  ClosePane(Panes[0]);
  OpenPane(Panes[0], FileList);
  Pane& list = Panes[0];
  if (list.kind == FileList) {
    const uint32_t index = uint32_t(std::min<uint64_t>(entry, list.lastIndex));
    PageAt(index, list.lastIndex, list.topIndex, list.cursorLine);
    ListAndDraw(list);
  }
  // The entry is what the operator came for: its details at once.
  ShowEntryDetails(Panes[0]);
  RunManagerOnOpenPanes(FileManagerTable);
}
