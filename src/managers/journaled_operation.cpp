// Entry operations and tools inside the journal's bracket, their titles, and
// the undo key of the managers.
#include "managers/journaled_operation.h"

#include <algorithm>
#include <array>

#include "bbsdata/records.h"
#include "panes/pane_open.h"
#include "dos/drives.h"
#include "panes/page_listing.h"
#include "terminal/keyboard.h"
#include "dos/read_only_mode.h"
#include "journal/undo_journal.h"
#include "terminal/video.h"
#include "screen/screen_ops.h"
#include "dos/text_helpers.h"
#include "panes/cursor_bar.h"
#include "managers/undo_newest.h"

namespace {

constexpr size_t StatusWidth = 57;

struct KindNoun {
  uint8_t kind;
  const char* noun;
  bool numberedFromZero;  // groups are numbered by their index
};

constexpr KindNoun KindNouns[] = {
    {FileGroups, "FILE GROUP", true},
    {FileAreas, "AREA", false},
    {FilePaths, "PATH", false},
    {FileList, "FILE", false},
    {MessageGroups, "MESSAGE GROUP", true},
    {MessageAreas, "MESSAGE AREA", false},
    {MessageList, "MESSAGE", false},
    {Users, "USER", false},
    {Protocols, "PROTOCOL", false},
    {AddOnAppl, "APPLICATION", false},
    {AddOnOne, "VX-ONE ENTRY", false},
    {AddOnKick, "VX-KICK ENTRY", false},
    {Limits, "LIMIT", false},
    {Callers, "CALLER", false},
    {ConfigEdit, "CONFIG", true},
    {ConstantEdit, "CONSTANT.EZY", true},
    {ModemEdit, "MODEM", true},
};

const KindNoun& NounOf(uint8_t kind) {
  static constexpr KindNoun unknown{None, "ENTRY", false};
  for (const KindNoun& k : KindNouns)
    if (k.kind == kind) return k;
  return unknown;
}

// The area whose list a file list pane shows, as the area list numbered it.
std::string ListArea(const Pane& p) { return "AREA #" + NumberText(int32_t(p.savedTopIndex + p.savedCursorLine + 1)); }

// An entry as its pane shows it: by its number, a file by its name.
std::string Named(const Pane& p) {
  const KindNoun& k = NounOf(p.kind);
  const uint32_t index = uint32_t(p.topIndex) + p.cursorLine;
  if (p.kind == FileList && size_t(p.cursorLine + 1) * FileHeaderRecord::size <= p.headerBuffer.size()) {
    FileHeaderRecord h;
    std::copy_n(&p.headerBuffer[size_t(p.cursorLine) * FileHeaderRecord::size], FileHeaderRecord::size, h.data());
    if (!h.fileName().empty()) return "FILE " + h.fileName();
  }
  return std::string(k.noun) + " #" + NumberText(int32_t(k.numberedFromZero ? index : index + 1));
}

// A file or message is named with the area whose list holds it.
std::string Entry(const Pane& p) {
  if (p.kind == FileList || p.kind == MessageList) return Named(p) + " of " + ListArea(p);
  return Named(p);
}

bool IsAreaList(uint8_t kind) { return kind == FileAreas || kind == FilePaths; }

std::string MoveTitle(const Pane& a, const Pane& o) {
  if (a.kind == FileList) return "MOVE " + Named(a) + " from " + ListArea(a) + " to " + ListArea(o);
  return "MOVE " + Entry(a) + " to " + Entry(o);
}

void WaitForKeyPress() { WaitForKey(); }

// Writes `text` over the status rows from `row` on, broken after a blank or
// a path separator where a row is full (a journal directory's path is long).
// Returns the row after the last one written.
uint8_t WriteWrapped(const std::string& text, uint8_t row, uint8_t lastRow) {
  std::string rest = text;
  while (!rest.empty() && row <= lastRow) {
    size_t cut = rest.size();
    if (cut > StatusWidth) {
      const size_t space = rest.find_last_of(" /\\", StatusWidth - 1);
      cut = space == std::string::npos || space < StatusWidth / 2 ? StatusWidth : space + 1;
    }
    WriteAt(20, row++, rest.substr(0, cut));
    rest.erase(0, cut);
  }
  return row;
}

// The reason, and that nothing changed (or, where the roll-back could not
// finish, that U or the next start finishes it).
void ShowRefusal(const std::string& why, bool unfinished = false) {
  ClearStatusArea();
  TextColor(12);
  TextBackground(0);
  const uint8_t next = WriteWrapped(why, 4, unfinished ? 5 : 6);
  if (unfinished)
    WriteWrapped(RollBackUnfinished, next, 7);
  else
    WriteAt(20, next, "NOTHING CHANGED");
  TextColor(7);
  WaitForKeyPress();
}

}  // namespace

bool StatusAreaLockWait(const std::string& why, bool first) {
  if (why.empty()) {
    ClearStatusArea();
    return true;
  }
  if (first) {
    ClearStatusArea();
    const uint8_t next = WriteWrapped(why, 4, 6);
    WriteAt(20, next, "Esc gives up");
  }
  PresentNow();
  while (KeyPressed())
    if (ReadKey() == 0x1B) return false;
  return true;
}

bool RunJournaled(const std::string& title, const std::function<void()>& operation, JournalUse use) {
  const ScreenImage screen = SaveScreenImage();
  const PanePlace places[2] = {PlaceOf(Panes[0]), PlaceOf(Panes[1])};
  const uint8_t active = ActivePane;
  const uint8_t attr = Crt.textAttr;
  const bool journaled = !(use == JournalUse::Look && ReadOnlyMode);
  // An operation looks each directory up once, afresh for every operation.
  const HostDirectoryCacheScope directories;
  SetInstallationLockWait(StatusAreaLockWait);
  try {
    // The record editor holds the lock for its write only, not while the operator edits.
    if (journaled) BeginOperation(title, use == JournalUse::Look ? LockAt::FirstChange : LockAt::Begin);
    operation();
    if (journaled) EndOperation();
    return true;
  } catch (const OperationRefused& e) {
    const bool unfinished = !AbortOperation() || e.unfinished;
    ShowScreenImage(screen);
    for (int i = 0; i < 2; ++i) PutPlace(Panes[i], places[i]);
    ActivePane = active;
    TextAttr(attr);
    ShowRefusal(e.what(), unfinished);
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
    case EntryOperation::Move: return MoveTitle(a, o);
    case EntryOperation::MoveOneToOne:
      // Only an area or path with an area or path moves both; any other kind moves as F6 does.
      if (!IsAreaList(a.kind) || !IsAreaList(o.kind)) return MoveTitle(a, o);
      [[fallthrough]];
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
  WriteWrapped(text, 4, 7);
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
  const UndoCandidate candidate = FindUndoCandidate();
  if (!candidate.ready) {
    ShowStatusMessage(candidate.message);
    return;
  }
  const JournalOperation& op = candidate.op;
  ClearStatusArea();
  // A long title wraps: the question at its end must stay in sight.
  WriteWrapped("undo " + op.title + "? Y/N", 4, 7);
  WaitForKey();
  const uint8_t key = ReadKey();
  ClearStatusArea();
  if (key != 'Y' && key != 'y') return;
  UndoOutcome outcome;
  SetInstallationLockWait(StatusAreaLockWait);
  try {
    outcome = UndoOperation(op);
  } catch (const OperationRefused& e) {
    ShowRefusal(e.what(), e.unfinished);
    return;
  }
  ReopenPanes();
  ClearStatusArea();
  const std::vector<std::string> lines = UndoOutcomeLines(outcome, "undone");
  // The title may take two rows; the counts follow on one row each.
  uint8_t row = WriteWrapped(lines[0], 4, 5);
  for (size_t i = 1; i < lines.size(); ++i) WriteAt(20, row++, lines[i]);
  WaitForKeyPress();
}
