// The checks and the report of the undo that U and `vardo undo` share.
#include "managers/undo_newest.h"

#include "dos/read_only_mode.h"
#include "dos/text_helpers.h"

namespace {

// How many changes of a damaged journal entry could not be undone.
std::string DamagedEntryLine(uint32_t lost) {
  return "journal entry damaged: " + NumberText(int32_t(lost)) + (lost == 1 ? " change" : " changes") + " not undone";
}

// The appended entries an undo could not cut off, since a node wrote behind
// them, and marked deleted instead.
std::string InsteadLine(uint32_t entries) {
  return NumberText(int32_t(entries)) + (entries == 1 ? " entry marked deleted: the BBS wrote behind it"
                                                      : " entries marked deleted: the BBS wrote behind them");
}

}  // namespace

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
  if (outcome.instead > 0) lines.push_back(InsteadLine(outcome.instead));
  return lines;
}
