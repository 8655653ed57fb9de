// The checks and the report of the undo that U and `vardo undo` share.
#include "managers/undo_newest.h"

#include "dos/read_only_mode.h"
#include "dos/text_helpers.h"
#include "managers/journaled_operation.h"

UndoCandidate FindUndoCandidate() {
  UndoCandidate c;
  if (ReadOnlyMode) {
    c.message = "read-only mode";
    return c;
  }
  if (const std::string problem = JournalProblem(); !problem.empty()) {
    c.message = problem;
    return c;
  }
  if (!NewestUndoable(c.op)) {
    c.nothing = true;
    c.message = "nothing to undo";
    return c;
  }
  c.message = c.op.problem;
  c.ready = c.message.empty();
  return c;
}

std::vector<std::string> UndoOutcomeLines(const UndoOutcome& outcome, const char* done) {
  std::vector<std::string> lines{std::string(done) + (outcome.lost ? " in part: " : ": ") + outcome.title};
  if (outcome.lost > 0) lines.push_back(DamagedEntryLine(outcome.lost));
  if (outcome.skipped > 0)
    lines.push_back(NumberText(int32_t(outcome.skipped)) + " changed by others since - left alone");
  return lines;
}
