// The pop-up of an interrupted operation over the title screen: Esc leaves
// the files as they are (U in a manager can still roll it back later), U rolls
// it back now with the same undo as the managers'.
#include "startup/recovery_prompt.h"

#include <string>
#include <vector>

#include "terminal/keyboard.h"
#include "dos/read_only_mode.h"
#include "journal/undo_journal.h"
#include "managers/journaled_operation.h"
#include "managers/undo_newest.h"
#include "terminal/video.h"
#include "screen/screen_ops.h"
#include "startup/startup.h"

namespace {

constexpr uint8_t Left = 10, Top = 9, Right = 70, Bottom = 14;
constexpr size_t InnerWidth = Right - Left - 3;

std::string Fit(const std::string& text) { return text.size() <= InnerWidth ? text : text.substr(0, InnerWidth); }

uint8_t ReadOneOf(const char* accepted) {
  for (;;) {
    WaitForKey();
    const uint8_t key = ReadKey();
    for (const char* a = accepted; *a; ++a)
      if (key == uint8_t(*a)) return key;
  }
}

// Up to three lines, then "any key".
void ShowResult(const std::vector<std::string>& lines) {
  DrawPopupBox(Left, Top, Right, Bottom);
  for (size_t i = 0; i < lines.size() && i < 3; ++i) WriteAt(Left + 2, uint8_t(Top + 1 + i), Fit(lines[i]));
  WriteAt(Left + 2, Top + 4, "any key");
  WaitForKey();
  ReadKey();
}

// An entry the journal will not undo (another installation's, or naming
// files outside this one): said in two lines; Esc files it away as seen,
// so the next start does not show it again (U in a manager still names it).
bool ShowRefusedEntry(const JournalOperation& op) {
  DrawPopupBox(Left, Top, Right, Bottom);
  WriteAt(Left + 2, Top + 1, Fit(op.problem));
  if (op.problem.size() > InnerWidth) WriteAt(Left + 2, Top + 2, Fit(op.problem.substr(InnerWidth)));
  WriteAt(Left + 2, Top + 3, "Esc to go on");
  ReadOneOf("\x1B");
  if (ReadOnlyMode) return false;
  DismissInterrupted(op.sequence);
  return true;
}

}  // namespace

void OfferRecovery() {
  JournalOperation op;
  // Each interrupted entry once; one that cannot be rolled back ends the offer.
  while (NewestInterrupted(op)) {
    const ScreenImage saved = SaveScreenImage();
    const uint8_t attr = Crt.textAttr;
    if (!op.problem.empty()) {
      const bool goOn = ShowRefusedEntry(op);
      ShowScreenImage(saved);
      TextAttr(attr);
      if (!goOn) break;
      continue;
    }
    DrawPopupBox(Left, Top, Right, Bottom);
    WriteAt(Left + 2, Top + 1, Fit("interrupted: " + op.title));
    WriteAt(Left + 2, Top + 3, ReadOnlyMode ? "read-only mode: Esc to go on" : "U undo (roll back)   Esc leave it");
    const uint8_t key = ReadOneOf(ReadOnlyMode ? "\x1B" : "\x1BuU");
    bool goOn = true;
    if (key == 0x1B) {
      if (ReadOnlyMode)
        goOn = false;
      else
        DismissInterrupted(op.sequence);
    } else {
      try {
        SetInstallationLockWait(StatusAreaLockWait);
        ShowResult(UndoOutcomeLines(UndoOperation(op), "rolled back"));
      } catch (const OperationRefused& e) {
        ShowResult({e.what(), e.unfinished ? RollBackUnfinished : "nothing changed"});
        goOn = false;
      }
    }
    ShowScreenImage(saved);
    TextAttr(attr);
    if (!goOn) break;
  }
}
