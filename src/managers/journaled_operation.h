// The journal's bracket around the operations that write, seen from the
// screens: a title for each, the refusal shown in the status area with
// nothing changed, and the U key that undoes the newest operation.
#pragma once
#include <functional>
#include <string>

#include "panes/pane.h"

enum class JournalUse : uint8_t {
  Write,  // the operation writes; refused in read-only mode
  Look,   // the record editor: in read-only mode it still opens, to look
};

// Runs `operation` as one journaled operation called `title`. When the
// journal refuses it (at the start or at a change it cannot take), what it
// changed is put back, the screen and both panes are as before, and the reason
// is in the status area. False when refused.
bool RunJournaled(const std::string& title, const std::function<void()>& operation, JournalUse use = JournalUse::Write);

// The wait for another VARDO's lock as the program shows it (a hook for
// SetInstallationLockWait): the reason in the status area, Esc gives up.
bool StatusAreaLockWait(const std::string& why, bool first);

// The title of an entry operation on the active pane ("MOVE AREA #3 to AREA #8").
enum class EntryOperation : uint8_t { Copy, Move, MoveOneToOne, MoveAreaAndPath, Erase, Edit };
std::string EntryOperationTitle(EntryOperation what, const Pane& active, const Pane& other);

// A message in the status area (over as many of its rows as it needs) that
// stays until the operator's next key (which then acts as usual).
void ShowStatusMessage(const std::string& text);

// U in the managers: asks "undo <title>? Y/N" in the status area; Y undoes the
// newest operation not yet undone and opens both panes again.
void UndoNewestOperation();
// Both panes closed and opened on their kinds again (file lengths may have changed).
void ReopenPanes();
