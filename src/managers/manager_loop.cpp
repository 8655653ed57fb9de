// The managers' shared key loop: cursor bar, one byte, its action, details;
// a mouse event is first turned into the bytes of the keys it stands for.
#include "managers/manager_loop.h"

#include <functional>
#include <string>

#include "panes/cursor_bar.h"
#include "editor/record_editor.h"
#include "panes/page_listing.h"
#include "transfer/transfer.h"
#include "managers/journaled_operation.h"
#include "managers/kind_chooser.h"
#include "panes/pane_open.h"
#include "panes/entry_details.h"
#include "panes/pane_movement.h"
#include "terminal/key_decoder.h"
#include "terminal/keyboard.h"
#include "terminal/video.h"
#include "screen/key_legend.h"
#include "screen/screen_ops.h"

namespace {

Pane& Active() { return Panes[ActivePane]; }
Pane& Other() { return Panes[OtherPane(ActivePane)]; }

// An entry operation on the active pane, with the other pane as its target.
template <typename Operation>
void Transfer(Operation operation) {
  DrawTransferResult(operation(Active(), Other()), Active(), Other());
}

void SwitchPane(uint8_t to) {
  MarkCursorLine(Active());
  const uint8_t from = ActivePane;
  ActivePane = to;
  SwitchKindLabels(Panes[from], Panes[to]);
}

void Reopen(Pane& pane, uint8_t kind) {
  ClosePane(pane);
  OpenPane(pane, kind);
}

// A pane showing nothing has no kind to step from; it goes back to the top of
// the manager's own lists, so that the manager stays usable.
void Descend(const ManagerTable& table) {
  Pane& pane = Active();
  if (pane.kind == None) {
    Reopen(pane, table.topKind);
    return;
  }
  if (pane.lines[pane.cursorLine % PaneLineCount].find("[UnUsed]") != ShortString::npos) return;
  uint8_t k = DescendKind(pane.kind);
  if (k != None) Reopen(pane, k);
}

// False when the manager is to be left.
bool AscendOrLeave(const ManagerTable& table) {
  if (Panes[0].kind == table.topKind && Panes[1].kind == table.topKind) return false;
  Pane& pane = Active();
  uint8_t k = pane.kind == None ? table.topKind : AscendKind(pane);
  if (k != None) Reopen(pane, k);
  return true;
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

// The kind shown before the pop-up is what a failed open returns to, so the
// pane is closed only after its kind has been read.
void ChooseKind() {
  Pane& pane = Active();
  ClosePane(pane);
  uint8_t k = KindChooser(pane.kind, pane.column);
  OpenPane(pane, k);
}

// An entry operation as one journaled operation, titled by what it is about
// to do; in read-only mode the editor still opens, to look.
void Journaled(EntryOperation what, const std::function<void()>& operation) {
  const std::string title = EntryOperationTitle(what, Active(), Panes[OtherPane(ActivePane)]);
  RunJournaled(title, operation, what == EntryOperation::Edit ? JournalUse::Look : JournalUse::Write);
}

void Move(bool (*movement)(Pane&)) {
  if (movement(Active())) ListAndDraw(Active());
}

// False when the manager is to be left.
bool Act(const ManagerTable& table, ManagerAction action) {
  switch (action) {
    case ManagerAction::Nothing: break;
    case ManagerAction::SwitchToOther: SwitchPane(OtherPane(ActivePane)); break;
    case ManagerAction::SwitchToLeft: SwitchPane(0); break;
    case ManagerAction::SwitchToRight: SwitchPane(1); break;
    case ManagerAction::Descend: Descend(table); break;
    case ManagerAction::AscendOrLeave: return AscendOrLeave(table);
    case ManagerAction::Leave: return false;
    case ManagerAction::ToggleAreaView: ToggleAreaView(); break;
    case ManagerAction::ChooseKind: ChooseKind(); break;
    case ManagerAction::Help: ShowHelpPage(KindHelpPage(Active().kind)); break;
    case ManagerAction::Edit: Journaled(EntryOperation::Edit, [] { RecordEditor(Active()); }); break;
    case ManagerAction::Copy: Journaled(EntryOperation::Copy, [] { Transfer(CopyEntry); }); break;
    case ManagerAction::MoveSingle:
      Journaled(EntryOperation::Move, [] { Transfer([](Pane& s, Pane& t) { return MoveEntry(s, t, Single); }); });
      break;
    case ManagerAction::MoveOneToOne:
      Journaled(EntryOperation::MoveOneToOne,
                [] { Transfer([](Pane& s, Pane& t) { return MoveEntry(s, t, OneToOne); }); });
      break;
    case ManagerAction::MoveAreaAndPath:
      Journaled(EntryOperation::MoveAreaAndPath, [] { Transfer(MoveAreaAndPath); });
      break;
    case ManagerAction::Erase: Journaled(EntryOperation::Erase, [] { Transfer(EraseEntry); }); break;
    case ManagerAction::Undo: UndoNewestOperation(); break;
    case ManagerAction::Home: Move(MoveToHome); break;
    case ManagerAction::LineUp: Move(MoveLineUp); break;
    case ManagerAction::PageUp: Move(MovePageUp); break;
    case ManagerAction::End: Move(MoveToEnd); break;
    case ManagerAction::LineDown: Move(MoveLineDown); break;
    case ManagerAction::PageDown: Move(MovePageDown); break;
  }
  return true;
}

// A click on a pane line is the keys that make that pane active (Left or
// Right) and take its cursor there; the wheel moves the cursor of the pane
// under the pointer; the legend's names are their keys.
std::string ManagerMouseKeys(const MouseEvent& event) {
  if (event.y == LegendRow) return LegendKeys(event);
  for (uint8_t p = 0; p < 2; ++p) {
    std::optional<std::string> keys = ListKeys(PaneMouseList(Panes[p]), event);
    if (!keys) continue;
    if (p == ActivePane) return *keys;
    return std::string(1, '\0') + char(p == 0 ? Scan::Left : Scan::Right) + *keys;
  }
  return "";
}

}  // namespace

ManagerAction ActionForKey(const ManagerTable& table, uint8_t byte) {
  if (table.upperCaseKeys && byte >= 'a' && byte <= 'z') byte = uint8_t(byte - 'a' + 'A');
  for (const KeyBinding& binding : table.keys)
    if (binding.byte == byte) return binding.action;
  return ManagerAction::Nothing;
}

void DrawTransferResult(PanesChanged changed, Pane& source, Pane& target) {
  if (changed == PanesChanged::None) return;
  ListPage(source);
  DrawPaneLines(source);
  if (changed == PanesChanged::Both) {
    ListPage(target);
    DrawPaneLines(target);
  }
  ClearStatusArea();
}

void RunManager(const ManagerTable& table) {
  ActivePane = 0;
  if (table.startInAreaView) {
    Panes[0].showsAreas = 1;
    Panes[1].showsAreas = 1;
  }
  OpenPane(Panes[0], table.topKind);
  OpenPane(Panes[1], table.topKind);
  RunManagerOnOpenPanes(table);
}

void RunManagerOnOpenPanes(const ManagerTable& table) {
  for (;;) {
    DrawCursorBar(Active());
    // Typed-ahead keys may be handled back to back: no bar, no details between them.
    do {
      WaitForKey(ManagerMouseKeys);
      uint8_t key = ReadKey();
      RemoveCursorBar(Active());
      if (!Act(table, ActionForKey(table, key))) {
        ClosePane(Active());
        ClosePane(Panes[OtherPane(ActivePane)]);
        return;
      }
    } while (!table.detailsAfterEveryKey && KeyPressed(ManagerMouseKeys));
    ShowEntryDetails(Active());
  }
}
