// Entry operations and tools inside the journal's bracket, their titles, and
// the undo key of the managers.
#include "managers/journaled_operation.h"

#include <array>

#include "panes/pane_open.h"
#include "panes/page_listing.h"
#include "platform/keyboard.h"
#include "platform/read_only_mode.h"
#include "journal/undo_journal.h"
#include "platform/video.h"
#include "screen/screen_ops.h"
#include "screen/text_helpers.h"
#include "panes/cursor_bar.h"

namespace {

constexpr size_t StatusWidth = 57;

// What an operation may change in a pane besides the files; put back when it is refused.
struct PanePlace {
  uint8_t kind, showsAreas, cursorLine, savedCursorLine;
  uint16_t lastIndex, topIndex, savedTopIndex;
  std::array<ShortString, PaneLineCount> lines;
};

PanePlace PlaceOf(const Pane& p) {
  return {p.kind, p.showsAreas, p.cursorLine, p.savedCursorLine, p.lastIndex, p.topIndex, p.savedTopIndex, p.lines};
}

void PutPlace(Pane& p, const PanePlace& s) {
  p.kind = s.kind;
  p.showsAreas = s.showsAreas;
  p.cursorLine = s.cursorLine;
  p.savedCursorLine = s.savedCursorLine;
  p.lastIndex = s.lastIndex;
  p.topIndex = s.topIndex;
  p.savedTopIndex = s.savedTopIndex;
  p.lines = s.lines;
}

struct KindNoun {
  uint8_t kind;
  const char* noun;
  bool numberedFromZero;  // groups are numbered by their index
};

constexpr KindNoun KindNouns[] = {
    {FileGroups, "GROUP", true},        {FileAreas, "AREA", false},
    {FilePaths, "PATH", false},         {FileList, "FILE", false},
    {MessageGroups, "MSG-GROUP", true}, {MessageAreas, "MSG-AREA", false},
    {MessageList, "MESSAGE", false},    {Users, "USER", false},
    {Protocols, "PROTOCOL", false},     {AddOnAppl, "APPLICATION", false},
    {AddOnOne, "VX-ONE ENTRY", false},  {AddOnKick, "VX-KICK ENTRY", false},
    {Limits, "LIMIT", false},           {Callers, "CALLER", false},
    {ConfigEdit, "CONFIG", true},       {ConstantEdit, "CONSTANT.EZY", true},
    {ModemEdit, "MODEM", true},
};

const KindNoun& NounOf(uint8_t kind) {
  static constexpr KindNoun unknown{None, "ENTRY", false};
  for (const KindNoun& k : KindNouns)
    if (k.kind == kind) return k;
  return unknown;
}

std::string Entry(const Pane& p) {
  const KindNoun& k = NounOf(p.kind);
  const uint32_t index = uint32_t(p.topIndex) + p.cursorLine;
  std::string text = std::string(k.noun) + " #" + NumberText(int32_t(k.numberedFromZero ? index : index + 1));
  // A file or message is named with the area whose list holds it.
  if (p.kind == FileList || p.kind == MessageList)
    text += " of AREA #" + NumberText(int32_t(p.savedTopIndex + p.savedCursorLine + 1));
  return text;
}

std::string Fit(const std::string& text, size_t width) {
  return text.size() <= width ? text : text.substr(0, width);
}

void WaitForKeyPress() {
  WaitForKey();
}

void ShowRefusal(const std::string& why) {
  ClearStatusArea();
  TextColor(12);
  TextBackground(0);
  WriteAt(20, 4, Fit(why, StatusWidth));
  WriteAt(20, 5, "NOTHING CHANGED");
  TextColor(7);
  WaitForKeyPress();
}

}  // namespace

bool RunJournaled(const std::string& title, const std::function<void()>& operation, JournalUse use) {
  const ScreenImage screen = SaveScreenImage();
  const PanePlace places[2] = {PlaceOf(Panes[0]), PlaceOf(Panes[1])};
  const uint8_t active = ActivePane;
  const uint8_t attr = Crt.textAttr;
  const bool journaled = !(use == JournalUse::Look && ReadOnlyMode);
  try {
    if (journaled) BeginOperation(title);
    operation();
    if (journaled) EndOperation();
    return true;
  } catch (const OperationRefused& e) {
    AbortOperation();
    ShowScreenImage(screen);
    for (int i = 0; i < 2; ++i) PutPlace(Panes[i], places[i]);
    ActivePane = active;
    TextAttr(attr);
    ShowRefusal(e.what());
    TextAttr(attr);
    return false;
  } catch (...) {
    // The program ends (or the test's key script ran dry): the entry stays as
    // an interrupted operation that the next start offers to roll back.
    AbandonOperation();
    throw;
  }
}

std::string EntryOperationTitle(EntryOperation what, const Pane& a, const Pane& o) {
  switch (what) {
    case EntryOperation::Copy: return "COPY " + Entry(a) + " to " + Entry(o);
    case EntryOperation::Move:
      if (a.kind == FileList) return "MOVE " + Entry(a) + " to AREA #" + NumberText(int32_t(o.savedTopIndex + o.savedCursorLine + 1));
      return "MOVE " + Entry(a) + " to " + Entry(o);
    case EntryOperation::MoveOneToOne:
    case EntryOperation::MoveAreaAndPath: {
      const uint32_t s = uint32_t(a.topIndex) + a.cursorLine + 1, t = uint32_t(o.topIndex) + o.cursorLine + 1;
      return "MOVE AREA/PATH #" + NumberText(int32_t(s)) + " to AREA/PATH #" + NumberText(int32_t(t));
    }
    case EntryOperation::Erase: return "ERASE " + Entry(a);
    case EntryOperation::Edit: return "EDIT " + Entry(a);
  }
  return "";
}

void ShowStatusMessage(const std::string& text) {
  ClearStatusArea();
  WriteAt(20, 4, Fit(text, StatusWidth));
  WaitForKeyPress();
}

void ReopenPanes() {
  for (Pane& pane : Panes) {
    const uint8_t kind = pane.kind;
    if (kind == None) continue;
    // A file list opened again on itself keeps its area line.
    const uint16_t top = pane.topIndex;
    const uint8_t line = pane.cursorLine;
    ClosePane(pane);
    OpenPane(pane, kind);
    // The operator stays where he was when the list still reaches there.
    if (pane.kind == kind && uint32_t(top) + line <= pane.lastIndex) {
      pane.topIndex = top;
      pane.cursorLine = line;
      ListPage(pane);
      DrawPaneLines(pane);
    }
  }
}

void UndoNewestOperation() {
  if (ReadOnlyMode) {
    ShowStatusMessage("read-only mode");
    return;
  }
  JournalOperation op;
  if (!NewestUndoable(op)) {
    ShowStatusMessage("nothing to undo");
    return;
  }
  ClearStatusArea();
  WriteAt(20, 4, Fit("undo " + op.title + "? Y/N", StatusWidth));
  WaitForKey();
  const uint8_t key = ReadKey();
  ClearStatusArea();
  if (key != 'Y' && key != 'y') return;
  UndoOutcome outcome;
  try {
    outcome = UndoOperation(op);
  } catch (const OperationRefused& e) {
    ShowRefusal(e.what());
    return;
  }
  ReopenPanes();
  ClearStatusArea();
  WriteAt(20, 4, Fit("undone: " + outcome.title, StatusWidth));
  if (outcome.skipped > 0)
    WriteAt(20, 5, NumberText(int32_t(outcome.skipped)) + " changed by others since - left alone");
  WaitForKeyPress();
}
