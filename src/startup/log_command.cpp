// `vardo log [--json]`: the operations of the installation's undo journal,
// newest first, each with its number, time, title, change count and state.
#include "startup/log_command.h"

#include <cstdio>
#include <ctime>
#include <set>

#include "dos/dos_error.h"
#include "journal/undo_journal.h"
#include "startup/command_common.h"
#include "startup/command_output.h"

// Prints the undo journal as a list, without changing it. The whole journal is read first, because
// whether an operation counts as undone depends on the others; the set of undone numbers is made
// from it once, and then the entries are walked backwards, each given a state and written as one
// line. Problems and the note about an empty journal go to the error stream, so the output holds
// nothing but operations.
const char* const LogUsage =
    "Usage: vardo log [--json] [-N<node>]\n"
    "\n"
    "Prints the operations of the installation's undo journal, newest first,\n"
    "one a line: number, time (ISO 8601, local time with its offset), title as\n"
    "U shows it, changes (records and files it changed), state, separated by\n"
    "tabs; for a refused entry the reason follows. With --json one JSON object\n"
    "a line (keys number, time, title, changes, state, and reason).\n"
    "\n"
    "States: done, undone (a later operation undid it), interrupted (the\n"
    "program that made it ended in its middle; vardo undo rolls it back),\n"
    "running (another VARDO is making it now), refused (the journal will not\n"
    "undo it, for example another installation's entry: the reason says why).\n"
    "\n"
    "No BBS file is written and nothing waits. Exit status: 0, also for an empty\n"
    "journal (which standard error says); 2 an error.\n";

// Gives an empty string when the time cannot be expressed as a local date.
std::string IsoLocalTime(int64_t seconds) {
  const time_t t = time_t(seconds);
  tm local{};
  if (!localtime_r(&t, &local)) return {};
  char text[48];
  const size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  // The offset in ISO 8601's extended form (+hh:mm), which strftime's %z is not.
  const long offset = local.tm_gmtoff, minutes = (offset < 0 ? -offset : offset) / 60;
  // Continues at n, over strftime's closing NUL. The sign is taken off before dividing, so it
  // appears once: an offset of -12600 seconds makes 210 minutes and prints "-03:30".
  std::snprintf(text + n, sizeof text - n, "%c%02ld:%02ld", offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
  return text;
}

namespace {

// `state` points to a string literal and needs no owner; `reason` is filled only for "refused".
struct LoggedState {
  const char* state;
  std::string reason;
};

// The order of the tests matters. A running operation may not be complete yet and would otherwise
// show as interrupted, and one already undone stays "undone" even if the journal would now refuse
// it. Only what passes all three is judged by its complete flag.
LoggedState StateOf(const JournalOperation& op, const std::set<uint64_t>& undone) {
  if (op.running) return {"running", {}};
  if (undone.count(op.sequence)) return {"undone", {}};
  if (std::string problem = OperationProblem(op); !problem.empty()) return {"refused", problem};
  return {op.complete ? "done" : "interrupted", {}};
}

}  // namespace

int RunLogCommand(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  bool json = false;
  std::vector<std::string> passOn;
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h") return PrintText(out, err, "log", LogUsage);
    if (a == "--json")
      json = true;
    else if (a == "--read-only")
      continue;  // nothing is written anyway
    else if (IsNodeArgument(a))
      passOn.push_back(a);
    else {
      Complain(err, "log", "unknown argument " + a + " (vardo log --help)");
      return 2;
    }
  }
  CommandOutput output(out, err, "log");
  try {
    if (!DiscoverForCommand("log", passOn, err)) return 2;
    if (const std::string problem = JournalProblem(); !problem.empty()) {
      Complain(err, "log", problem);
      return 2;
    }
    const std::vector<JournalOperation> all = ListJournal();
    if (all.empty()) Complain(err, "log", "the journal is empty (" + JournalDirectory() + ")");
    const std::set<uint64_t> undone = UndoneSet(all);
    // Newest first relies on ListJournal giving the oldest first. The test comes before the
    // decrement because size_t cannot go below 0: three entries give 2, 1, 0, and an empty journal
    // gives no round.
    for (size_t i = all.size(); i-- > 0;) {
      const JournalOperation& op = all[i];
      const LoggedState s = StateOf(op, undone);
      OutputLine line(output.Buffer(), json);
      line.Number("number", int64_t(op.sequence))
          .Text("time", IsoLocalTime(op.time))
          .Text("title", op.title)
          .Number("changes", op.changes)
          .Text("state", s.state);
      // A tab-separated line therefore has five fields, or six when refused.
      if (!s.reason.empty()) line.Text("reason", s.reason);
      line.End();
      output.Pass();
    }
  } catch (const RunTimeError& e) {
    Complain(err, "log", RunTimeErrorLine(e));
    return 2;
  }
  return output.Finish() ? 0 : 2;
}
