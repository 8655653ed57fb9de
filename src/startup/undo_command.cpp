// `vardo undo [--yes]`: undoes the newest operation not yet undone with the
// checks, the undo and the report of U in the managers; on a terminal after
// a question, elsewhere only when --yes says so.
#include "startup/undo_command.h"

#include <unistd.h>

#include <cstring>

#include "dos/dos_error.h"
#include "dos/read_only_mode.h"
#include "journal/undo_journal.h"
#include "managers/undo_newest.h"
#include "startup/command_common.h"
#include "startup/command_output.h"
#include "terminal/cp437.h"

// Runs one undo from the command line in a fixed order: read the arguments, find the installation,
// pick the candidate, ask if needed, then undo and report. Each stage can end the run with its own
// exit status before the next begins, so a refused argument or a "no" never reaches UndoOperation.
// Messages and the question go to err; out is passed on only for the help text.
const char* const UndoUsage =
    "Usage: vardo undo [--yes] [--wait SECONDS] [--read-only] [-N<node>]\n"
    "\n"
    "Undoes the newest operation of the undo journal not yet undone, as U does\n"
    "in the managers (vardo log lists them): records a BBS node changed since\n"
    "are left alone and counted, an entry damaged on disk is undone as far as it\n"
    "can be read, an interrupted operation is rolled back. On a terminal it asks\n"
    "\"undo TITLE? [y/N]\" first; elsewhere (a cron job, a pipe) it undoes\n"
    "nothing unless --yes is given. Each further run goes one operation back.\n"
    "\n"
    "  --yes           undo without asking\n"
    "  --wait SECONDS  while another VARDO of this account writes to the\n"
    "                  installation, wait at most this long for it (default:\n"
    "                  as long as it takes), then give up: exit 2, nothing changed\n"
    "  --read-only     refuse (as VARDO_READ_ONLY=1)\n"
    "\n"
    "Only one VARDO writes at a time: a run that has to wait says so once on\n"
    "standard error.\n"
    "What was undone and the counts go to standard error. Exit status: 0 undone\n"
    "(also in part), 1 nothing to undo, 2 refused (read-only mode, no terminal\n"
    "without --yes, the answer no, an entry the journal will not undo) or\n"
    "failed; nothing is changed on 1 or 2.\n";

namespace {

// Fixes the command name for the shared three-argument Complain.
void Complain(std::FILE* err, const std::string& text) { Complain(err, "undo", text); }

// The answer typed on the terminal: y or yes, in any letter case; anything
// else (Enter alone, the end of the input) is no.
bool AnsweredYes(std::FILE* err, const std::string& title) {
  // The title is CP437 text, so it is converted before it reaches the terminal. The prompt has no
  // line end, hence the flush before waiting for input.
  std::fprintf(err, "undo %s? [y/N] ", Cp437ToUtf8(title).c_str());
  std::fflush(err);
  char line[64];
  if (!std::fgets(line, sizeof line, stdin)) return false;
  // Cuts the line end off, so "Yes\n" becomes "Yes" and then "yes". Spaces are kept: " y" counts
  // as no.
  std::string answer(line, strcspn(line, "\r\n"));
  for (char& c : answer) c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return answer == "y" || answer == "yes";
}

}  // namespace

int RunUndoCommand(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  bool yes = false;
  double waitSeconds = -1;  // for another VARDO's lock; < 0: as long as it takes
  std::vector<std::string> passOn;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") return PrintText(out, err, "undo", UndoUsage);
    if (a == "--wait" || a.rfind("--wait=", 0) == 0) {
      // "--wait 5" takes the next argument and steps i past it, "--wait=5" takes what follows the
      // 7 characters of "--wait="; a final "--wait" gives an empty value.
      const std::string value = a == "--wait" ? (i + 1 < args.size() ? args[++i] : "") : a.substr(7);
      if (!ParseWaitSeconds(value, waitSeconds)) {
        Complain(err, "--wait needs seconds, not \"" + value + "\" (vardo undo --help)");
        return 2;
      }
    } else if (a == "--yes" || a == "-y")
      yes = true;
    else if (a == "--read-only")
      continue;  // read by main, as VARDO_READ_ONLY
    else if (IsNodeArgument(a))
      passOn.push_back(a);
    else {
      Complain(err, "unknown argument " + a + " (vardo undo --help)");
      return 2;
    }
  }
  try {
    if (!DiscoverForCommand("undo", passOn, err)) return 2;
    const UndoCandidate candidate = FindUndoCandidate();
    // Not ready covers two cases with one message field: nothing to undo gives 1, an entry that is
    // refused gives 2.
    if (!candidate.ready) {
      Complain(err, candidate.message);
      return candidate.nothing ? 1 : 2;
    }
    const std::string& title = candidate.op.title;
    if (!yes) {
      // Standard input is tested because the answer is read from it; redirecting the output does
      // not prevent the question.
      if (isatty(STDIN_FILENO) != 1) {
        Complain(err, "not undone: " + title + " (no terminal to ask; --yes undoes it)");
        return 2;
      }
      if (!AnsweredYes(err, title)) {
        Complain(err, "not undone: " + title);
        return 2;
      }
    }
    UndoOutcome outcome;
    // Set just before the undo, as OfferRecovery does with its own lock wait.
    WaitForLockOnStderr(err, "undo", waitSeconds);
    try {
      // Gets the same candidate whose title was shown in the question, not a fresh search.
      outcome = UndoOperation(candidate.op);
    } catch (const OperationRefused& e) {
      // An unfinished undo must not be reported as "nothing changed", so that case gives the
      // reason followed by the RollBackUnfinished text.
      Complain(err, e.unfinished ? e.what() + std::string("; ") + RollBackUnfinished
                                 : std::string("nothing changed: ") + e.what());
      return 2;
    }
    for (const std::string& line : UndoOutcomeLines(outcome, "undone")) Complain(err, line);
  } catch (const RunTimeError& e) {
    Complain(err, RunTimeErrorLine(e));
    return 2;
  }
  return 0;
}
