// FILE-MANAGER: two panes over file groups, file areas, file paths and the
// file list of one area, with the entry operations on the active pane.
#include <string>

#include "panes/cursor_bar.h"
#include "panes/entry_operations.h"
#include "panes/managers.h"
#include "panes/pane_data.h"
#include "panes/pane_movement.h"
#include "platform/keyboard.h"
#include "platform/video.h"
#include "screen/screen_ops.h"
#include "startup/startup.h"

namespace {

Pane& Active() { return Panes[ActivePane]; }

void SwitchPane(uint8_t to) {
  MarkCursorLine(Active());
  ActivePane = to;
}

void Descend() {
  Pane& pane = Active();
  if (pane.lines[pane.cursorLine % PaneLineCount].find("[UnUsed]") != ShortString::npos) return;
  uint8_t k = DescendKind(pane.kind);
  if (k == None) return;
  ClosePane(pane);
  OpenPane(pane, k);
}

void Ascend() {
  Pane& pane = Active();
  uint8_t k = AscendKind(pane);
  if (k == None) return;
  ClosePane(pane);
  OpenPane(pane, k);
}

// The area list's two views share their files and position; only the title
// and the lines change.
void ToggleAreaView() {
  Pane& pane = Active();
  if (pane.kind == FilePaths) {
    pane.kind = FileAreas;
    pane.showsAreas = 1;
  } else if (pane.kind == FileAreas) {
    pane.kind = FilePaths;
    pane.showsAreas = 0;
  } else {
    return;
  }
  BlankPaneTitle(pane);
  WritePaneTitle(pane);
  ListAndDraw(pane);
}

void Move(bool (*movement)(Pane&)) {
  if (movement(Active())) ListAndDraw(Active());
}

// Acts on one key byte; false when the manager is to be left.
bool Act(uint8_t key) {
  switch (key) {
    case 0x09: SwitchPane(OtherPane(ActivePane)); break;
    case 0x0D: Descend(); break;
    case 0x1B:
      if (Panes[0].kind == FileGroups && Panes[1].kind == FileGroups) return false;
      Ascend();
      break;
    case 0x20: ToggleAreaView(); break;
    case 0x3B: ShowHelpPage(Active()); break;
    case 0x3F: case 0x58: case 0x62: CopyEntry(Active()); break;
    case 0x40: MoveEntry(Active(), Single); break;
    case 0x42: EraseEntry(Active()); break;
    case 0x44: return false;
    case 0x45: case 0x65: RecordEditor(Active()); break;
    case 0x47: Move(MoveToHome); break;
    case 0x48: Move(MoveLineUp); break;
    case 0x49: Move(MovePageUp); break;
    case 0x4B: SwitchPane(0); break;
    case 0x4D: SwitchPane(1); break;
    case 0x4F: Move(MoveToEnd); break;
    case 0x50: Move(MoveLineDown); break;
    case 0x51: Move(MovePageDown); break;
    case 0x59: MoveAreaAndPath(Active()); break;
    case 0x63: MoveEntry(Active(), OneToOne); break;
    default: break;
  }
  return true;
}

}  // namespace

void FileManager() {
  ActivePane = 0;
  Panes[0].showsAreas = 1;
  Panes[1].showsAreas = 1;
  OpenPane(Panes[0], FileGroups);
  OpenPane(Panes[1], FileGroups);
  for (;;) {
    DrawCursorBar(Active());
    // Typed-ahead keys are handled back to back: no bar, no details between them.
    do {
      while (!KeyPressed()) IdleWait();
      uint8_t key = ReadKey();
      RemoveCursorBar(Active());
      if (!Act(key)) {
        ClosePane(Active());
        ClosePane(Panes[OtherPane(ActivePane)]);
        return;
      }
    } while (KeyPressed());
    ShowEntryDetails(Active());
  }
}
