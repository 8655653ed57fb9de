// The undo of the newest operation not yet undone, apart from any screen:
// the checks before the question, and what is said after it. U in the
// managers and `vardo undo` both go through it, so that they refuse and
// report alike.
#pragma once
#include <string>
#include <vector>

#include "journal/undo_journal.h"

struct UndoCandidate {
  bool ready = false;    // `op` may be undone (after the question)
  bool nothing = false;  // the journal holds nothing to undo
  JournalOperation op;
  // When not ready: why ("read-only mode", "nothing to undo", the journal's
  // or the entry's problem).
  std::string message;
};
UndoCandidate FindUndoCandidate();

// What an undo reports, line by line: "<done>: <title>" ("<done> in part:"
// when part of a damaged entry could not be undone), the damaged entry's
// line, the count of records left alone, and that of appended entries marked
// deleted instead of cut off. `done` is "undone" or "rolled back".
std::vector<std::string> UndoOutcomeLines(const UndoOutcome& outcome, const char* done);
