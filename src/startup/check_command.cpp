// `vardo check`: the same check as tool #08, one finding a line on standard
// output (tab-separated, or JSON Lines), the fixes asked for as one
// journaled operation, and the exit status of a linter.
#include "startup/check_command.h"

#include <algorithm>

#include "journal/undo_journal.h"
#include "dos/dos_error.h"
#include "dos/read_only_mode.h"
#include "startup/command_common.h"
#include "startup/command_output.h"
#include "tools/file_base_check.h"
#include "tools/file_base_fixes.h"

// Runs the file base check from the command line, prints its findings and then makes the fixes
// that were asked for. RunCheckCommand parses the arguments, turns down bad combinations before
// any work, checks, writes every finding through CommandOutput, and only then hands the report to
// MakeFixes. Findings go to the output stream, while progress, complaints and fix results go to
// the error stream, so the output stays parseable. This text states the options, field order and
// exit codes that Parse, LineOf and RunCheckCommand implement, so they have to change together.
const char* const CheckUsage =
    "Usage: vardo check [--json] [--mark-offline] [--clear-offline] [--fix-sizes]\n"
    "                   [--adopt] [--remove-missing] [--wait SECONDS]\n"
    "                   [--read-only] [-N<node>]\n"
    "\n"
    "Holds every file list of the file base against the disk and prints one\n"
    "finding a line: kind, area number, area name, file, path, detail, separated\n"
    "by tabs; with --json one JSON object a line (keys kind, area, areaName, file,\n"
    "path, detail). Kinds: MISSING SIZE FUTURE NOPATH NODIR TEXT AREAPATH GROUP\n"
    "EXTRA BACK UNREADABLE DAMAGED.\n"
    "\n"
    "  --mark-offline   set the offline bit of every MISSING entry\n"
    "  --clear-offline  clear it on every BACK entry\n"
    "  --fix-sizes      set the size of every SIZE entry to the size on disk\n"
    "  --adopt          list every EXTRA file in the first area whose own path is\n"
    "                   its directory: its name in upper case, its size and date,\n"
    "                   arrived today, uploaded by the sysop, described by the\n"
    "                   FILE_ID.DIZ or DESC.SDI of its archive (EXTRA files with\n"
    "                   NOT A DOS NAME or NO AREA FOR THIS DIRECTORY stay)\n"
    "  --remove-missing take every MISSING entry out of its list, as F8 does\n"
    "                   (not with --mark-offline)\n"
    "  --wait SECONDS   while another VARDO of this account writes to the\n"
    "                   installation, wait at most this long for it (default:\n"
    "                   as long as it takes), then give up: exit 2, nothing changed\n"
    "  --read-only      refuse the fixes (as VARDO_READ_ONLY=1)\n"
    "\n"
    "The fixes of one run are one operation of the undo journal (U in the\n"
    "managers undoes it). Only one VARDO writes at a time: a run that has to\n"
    "wait says so once on standard error. Exit status: 0 nothing found,\n"
    "1 findings (as found before any fix), 2 the check failed.\n";

namespace {

struct CheckCommandLine {
  bool json = false;
  double waitSeconds = -1;  // for another VARDO's lock; < 0: as long as it takes
  // In the order given on the command line and without duplicates; MakeFixes titles and applies
  // them in this order.
  std::vector<CheckFix> fixes;
  std::vector<std::string> passOn;  // what discovery reads (-N)
};

// A fix asked for twice is made once.
void AddFix(CheckCommandLine& line, CheckFix fix) {
  if (std::find(line.fixes.begin(), line.fixes.end(), fix) == line.fixes.end()) line.fixes.push_back(fix);
}

// False (with the message) for an argument the command does not know.
bool Parse(const std::vector<std::string>& args, CheckCommandLine& line, std::string& wrong) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--wait" || a.rfind("--wait=", 0) == 0) {
      // The separate form consumes the next argument through ++i, so the loop does not see it
      // again; as the last argument it yields an empty value. The joined form skips the seven
      // characters of the prefix: "--wait=5" gives "5".
      const std::string value = a == "--wait" ? (i + 1 < args.size() ? args[++i] : "") : a.substr(7);
      if (!ParseWaitSeconds(value, line.waitSeconds)) {
        wrong = a == "--wait" ? "--wait " + value : a;
        return false;
      }
    } else if (a == "--json")
      line.json = true;
    else if (a == "--mark-offline")
      AddFix(line, CheckFix::MarkOffline);
    else if (a == "--clear-offline")
      AddFix(line, CheckFix::ClearOffline);
    else if (a == "--fix-sizes")
      AddFix(line, CheckFix::SetSizes);
    else if (a == "--adopt")
      AddFix(line, CheckFix::Adopt);
    else if (a == "--remove-missing")
      AddFix(line, CheckFix::RemoveMissing);
    else if (a == "--read-only")
      continue;
    else if (IsNodeArgument(a))
      line.passOn.push_back(a);
    else {
      wrong = a;
      return false;
    }
  }
  return true;
}

bool Asks(const CheckCommandLine& line, CheckFix fix) {
  return std::find(line.fixes.begin(), line.fixes.end(), fix) != line.fixes.end();
}

// The order of these calls is the column order of the tab-separated form, and the names are the
// JSON keys; scripts that read the output depend on both.
void LineOf(std::string& out, const FindingFields& f, bool json) {
  OutputLine(out, json)
      .Text("kind", f.kind)
      .Number("area", f.area)
      .Text("areaName", f.areaName)
      .Text("file", f.file)
      .Text("path", f.path)
      .Text("detail", f.detail)
      .End();
}

void Complain(std::FILE* err, const std::string& text) { Complain(err, "check", text); }

// The fixes asked for, as one journaled operation. False (with the message)
// when the operation was refused or failed; nothing is changed then, or what
// was changed stays journaled as an interrupted operation.
bool MakeFixes(CheckReport& report, const std::vector<CheckFix>& fixes, double waitSeconds, std::FILE* err) {
  // The title is put together before the operation starts, because BeginOperation takes it. Fixes
  // with nothing to do are left out, and a comma joins the others after a single "CHECK: ".
  std::string title;
  for (CheckFix fix : fixes) {
    const size_t count = FixCount(report, fix);
    if (count > 0) title += (title.empty() ? "CHECK: " : ", ") + FixTitle(fix, count);
  }
  // Nothing to fix counts as success, and returning here avoids waiting for the lock and opening
  // an operation.
  if (title.empty()) return true;
  // Results are held back until EndOperation has succeeded, so a refused or failed run never
  // reports changes as made.
  std::vector<std::string> told;
  // Has to precede BeginOperation, where the wait for another program's lock would take place.
  WaitForLockOnStderr(err, "check", waitSeconds);
  try {
    BeginOperation(title);
    for (CheckFix fix : fixes) {
      const size_t count = FixCount(report, fix);
      if (count == 0) continue;
      const FixOutcome o = ApplyCheckFix(report, fix);
      std::string line = FixTitle(fix, count) + ": " + std::to_string(o.changed) + " changed";
      // The counts after "changed" appear only when they are not zero, so a fix that went through
      // completely gives a short line.
      if (o.alreadySo) line += ", " + std::to_string(o.alreadySo) + " already so";
      if (o.leftAlone) line += ", " + std::to_string(o.leftAlone) + " changed since the check, left alone";
      if (o.tooLarge)
        line += ", " + std::to_string(o.tooLarge) + " over 2 GB, which the size field cannot hold, left alone";
      if (o.cannot) line += ", " + std::to_string(o.cannot) + " cannot be listed";
      told.push_back(line);
    }
    // Inside the try block because ending the operation can fail as well, and that must end in one
    // of the handlers below.
    EndOperation();
  } catch (const OperationRefused& e) {
    if (AbortOperation())
      Complain(err, std::string("nothing changed: ") + e.what());
    else
      Complain(err, e.what() + std::string("; ") + RollBackUnfinished);
    return false;
  } catch (const RunTimeError& e) {
    // Unlike a refusal, a run-time error does not put the changes back: the entry stays in the
    // journal, where the operation can still be undone.
    AbandonOperation();
    Complain(err, RunTimeErrorLine(e));
    return false;
  }
  for (const std::string& line : told) Complain(err, line);
  return true;
}

}  // namespace

int RunCheckCommand(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  // Looked for before parsing, so help is printed even when other arguments are wrong.
  for (const std::string& a : args)
    if (a == "--help" || a == "-h") return PrintText(out, err, "check", CheckUsage);
  CheckCommandLine line;
  std::string wrong;
  if (!Parse(args, line, wrong)) {
    Complain(err, "unknown argument " + wrong + " (vardo check --help)");
    return 2;
  }
  if (Asks(line, CheckFix::MarkOffline) && Asks(line, CheckFix::RemoveMissing)) {
    Complain(err, "--mark-offline and --remove-missing both settle the MISSING entries: give one of them");
    return 2;
  }
  // Refused before the check runs, so that nobody waits for a long scan whose fixes cannot be
  // made. Without fixes the command works in read-only mode as usual.
  if (ReadOnlyMode && !line.fixes.empty()) {
    Complain(err, "read-only mode: the fixes are refused, nothing was checked or changed");
    return 2;
  }
  ProgressLine progress(err, "check");
  // Declared outside the try block because the output and the fixes below still need it.
  CheckReport report;
  try {
    // Discovery comes first, since the check needs the installation it finds. A failure adds no
    // message here, only the exit status.
    if (!DiscoverForCommand("check", line.passOn, err)) return 2;
    report = RunFileBaseCheck(
        [&](ScanPhase p, uint32_t a, uint32_t c) {
          progress(std::string(p == ScanPhase::Reading ? "reading" : "checking") + " area " + std::to_string(a) +
                   " of " + std::to_string(c));
          return true;
        },
        PackedToday());
  } catch (const RunTimeError& e) {
    progress.Wipe();
    Complain(err, RunTimeErrorLine(e));
    return 2;
  } catch (const FileBaseUnavailable& e) {
    Complain(err, e.what());
    return 2;
  }
  // Clears the progress text before the findings, which may go to the same terminal.
  progress.Wipe();
  CommandOutput output(out, err, "check");
  for (const Finding& f : report.findings) {
    LineOf(output.Buffer(), FieldsOf(report, f), line.json);
    output.Pass();
  }
  // Findings that could not be told are not fixed either.
  if (!output.Finish()) return 2;
  // Fixed before MakeFixes runs: a run that finds three problems and repairs all three still
  // returns 1, and 0 means that the check found nothing. A failure while fixing overrides it with
  // 2, although the findings are already printed.
  const int status = report.findings.empty() ? 0 : 1;
  if (!line.fixes.empty() && !MakeFixes(report, line.fixes, line.waitSeconds, err)) return 2;
  return status;
}
