// Shift-F6: area n and path n moved to the other cursor's number as two
// moves, first in the view the active pane does not show, then in its own.
#include "transfer/transfer.h"
#include "panes/pane_open.h"

namespace {

uint32_t Position(const Pane& pane) { return uint32_t(pane.topIndex) + pane.cursorLine; }

bool IsAreaList(uint8_t kind) { return kind == FileAreas || kind == FilePaths; }

// Both views use the same two open files, so only the kind changes.
void ShowBothInOtherView(Pane& pane, Pane& other) {
  const bool toAreas = pane.kind == FilePaths;
  for (Pane* p : {&pane, &other}) {
    p->kind = toAreas ? FileAreas : FilePaths;
    p->showsAreas = toAreas ? 1 : 0;
  }
}

}  // namespace

PanesChanged MoveAreaAndPath(Pane& pane, Pane& other) {
  if (!IsAreaList(pane.kind) || !IsAreaList(other.kind)) return PanesChanged::None;
  const uint8_t otherKindBefore = other.kind;
  ShowBothInOtherView(pane, other);
  const uint32_t s = Position(pane);
  const uint32_t t = Position(other);
  MoveEntry(pane, other, Single);
  // Back to s and t; a cursor on the last entry did not move.
  if (Position(pane) != s) CursorUp(pane);
  if (Position(other) != t) CursorUp(other);
  ShowBothInOtherView(pane, other);
  const PanesChanged changed = MoveEntry(pane, other, Single);
  // The other pane may have started in the other view; its title follows its kind.
  if (other.kind != otherKindBefore) {
    BlankPaneTitle(other);
    WritePaneTitle(other);
  }
  return changed;
}
