// Program entry: options for the shell, the terminal session, and the one
// place where run-time errors end the program.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/glyph_set.h"
#include "startup/exit_lines.h"
#include "dos/dos_error.h"
#include "terminal/mouse_mode.h"
#include "dos/read_only_mode.h"
#include "terminal/terminal.h"
#include "startup/check_command.h"
#include "startup/command_common.h"
#include "startup/command_output.h"
#include "startup/duplicates_command.h"
#include "startup/find_command.h"
#include "startup/list_command.h"
#include "startup/log_command.h"
#include "startup/undo_command.h"
#include "startup/startup.h"

namespace {

// The commands without a terminal, for cron jobs and timers, each with the
// usage its --help prints (whose synopsis `vardo --help` repeats).
using Command = int (*)(const std::vector<std::string>&, std::FILE*, std::FILE*);
// One command as main starts it and Usage() describes it. `usage` refers to the constant in the
// command's own source instead of copying the pointer, so it is read only when the help is built,
// and the table does not depend on which source's globals are initialised first.
struct CommandEntry {
  const char* name;
  Command run;
  const char* const& usage;
};
// The order here is the order of the synopses in `vardo --help`. A new command needs an entry here
// for its start and synopsis, and its description added by hand to UsageBottom.
const CommandEntry Commands[] = {
    {"check", RunCheckCommand, CheckUsage},
    {"find", RunFindCommand, FindUsage},
    {"duplicates", RunDuplicatesCommand, DuplicatesUsage},
    {"log", RunLogCommand, LogUsage},
    {"undo", RunUndoCommand, UndoUsage},
    {"list", RunListCommand, ListUsage},
};

const char* const UsageTop = "Usage: vardo [--read-only] [--no-mouse] [-N<node>] [/N<node>]\n";
// Follows the commands' synopses directly, so its first line begins with seven blanks, the width
// of "Usage: ".
const char* const UsageBottom =
    "       vardo --help | --version\n"
    "\n"
    "Full-screen maintenance of an Ezycom BBS installation: file groups, areas,\n"
    "paths and file lists, message groups and areas, users, protocols, limits,\n"
    "callers and the Plover add-on's files, worked on in place while the BBS runs.\n"
    "\n"
    "Commands:\n"
    "  check           hold the file lists against the disk, without a terminal\n"
    "                  (for cron and timers): one finding a line, exit status 0\n"
    "                  clean, 1 findings, 2 failure; vardo check --help tells more\n"
    "  find            the entries whose names match a pattern (* and ?), with\n"
    "                  --text also words of their descriptions or uploaders; exit\n"
    "                  status 0 found, 1 nothing, 2 failure (vardo find --help)\n"
    "  duplicates      the entries whose names are there twice, with --content the\n"
    "                  files on disk of equal contents; exit status 0 found, 1 none,\n"
    "                  2 failure (vardo duplicates --help)\n"
    "  log             the undo journal, newest operation first: number, time,\n"
    "                  title, changes, state (vardo log --help)\n"
    "  undo            undoes the newest operation not yet undone, as U does;\n"
    "                  exit status 0 undone, 1 nothing to undo, 2 failure or\n"
    "                  refusal (vardo undo --help)\n"
    "  list            the file lists, area by area, as text or with --html as\n"
    "                  one web page (vardo list --help)\n"
    "\n"
    "Options:\n"
    "  -N<node>        node number for choosing CONFIG.<node> (1-250)\n"
    "  /N<node>        node number shown and used for the node's files from then on\n"
    "  --read-only     look without any risk: every BBS file is opened for reading\n"
    "                  only and every key that would write says \"read-only mode\"\n"
    "  --no-mouse      leave the mouse to the terminal (for selecting text)\n"
    "  --help          this text\n"
    "  --version       the version\n"
    "\n"
    "Environment:\n"
    "  EZY             the BBS system directory (DOS path like C:\\EZY or a host path\n"
    "                  like /srv/bbs); the current directory when unset\n"
    "  TASK            the node number (1 when unset)\n"
    "  PLOVER          any non-empty value: the Plover add-on is installed\n"
    "  VARDO_DRIVE_<L> host directory for DOS drive <L>: (Z: is / by default)\n"
    "  ESCDELAY        milliseconds before a lone Esc counts as Esc (default 50)\n"
    "  VARDO_READ_ONLY 1: as --read-only\n"
    "  VARDO_MOUSE     0: as --no-mouse\n"
    "  VARDO_THREADS   threads reading the file base's directories (default: the\n"
    "                  cores, at most 8; 1 for a spinning disk)\n"
    "  XDG_STATE_HOME  where the undo journal is kept, in vardo/ (default\n"
    "                  ~/.local/state/vardo/), one journal per installation\n"
    "  LANG, LC_ALL    the screen's glyphs follow the locale: outside UTF-8, line\n"
    "                  drawing and ASCII; set LANG=C.UTF-8 for the DOS look\n"
    "\n"
    "Keys: cursor keys, PgUp/PgDn, Home/End, Tab, Enter, Esc, Space, F1 help,\n"
    "F2 choose a list, F5 copy, F6 move, F8 erase, F10 quit, E edit. Where the\n"
    "terminal keeps a function key for itself, type its character instead:\n"
    "; F1, < F2, ? F5, @ F6, B F8, D F10, X Shift-F5, Y Shift-F6, b Ctrl-F5,\n"
    "c Ctrl-F6.\n"
    "U (or u) in the three managers undoes the newest operation not yet undone,\n"
    "after a Y; pressing it again goes one operation further back. An operation\n"
    "the program did not finish is offered for rolling back at the next start.\n"
    "\n"
    "Mouse: a click on a pane line or a menu item moves the cursor there (on the\n"
    "highlighted main-menu item it runs it), a double-click is Enter, the wheel\n"
    "moves three lines. A click on a key's name on the bottom row is that key,\n"
    "but F5 COPY, F6 MOVE, F8 DEL and E EDiT, which write, take a double-click.\n"
    "In the record editor a click picks a field, in the line editor a character.\n"
    "Questions take no click. Shift with the mouse still selects text in most\n"
    "terminals; --no-mouse leaves the mouse to the terminal. The Linux console's\n"
    "mouse (gpm) is not used.\n"
    "The terminal must have at least 80 columns and 25 rows.\n";

// The synopsis of each command as its own --help gives it: the lines before
// the first empty one, "Usage: " made blanks so that they line up.
std::string Usage() {
  std::string text = UsageTop;
  for (const CommandEntry& c : Commands) {
    const std::string_view usage = c.usage;
    // The + 1 keeps the line break that ends the synopsis and drops the empty line after it. A
    // usage without an empty line would give npos + 1, which is 0, and so an empty synopsis.
    std::string_view synopsis = usage.substr(0, usage.find("\n\n") + 1);
    // The seven characters removed are replaced by the seven blanks added below. Further lines of
    // a longer synopsis keep the indentation they have in the command's own text.
    if (synopsis.starts_with("Usage: ")) synopsis.remove_prefix(7);
    text += "       ";
    text += synopsis;
  }
  return text + UsageBottom;
}

// The path of the running program: what the kernel's link says, else argv0 resolved against the
// file system, else argv0 as it was given.
std::string OwnPath(const char* argv0) {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  // readlink writes no closing NUL, so the length it returns has to bound the string.
  if (n > 0) return std::string(buf, size_t(n));
  // With a null buffer realpath allocates the result, which is why it is freed once copied; free
  // accepts the null of a failure too.
  char* real = realpath(argv0, nullptr);
  std::string path = real ? real : argv0;
  std::free(real);
  return path;
}

// Lines for the normal screen go out as their glyphs in the locale's
// character set, as the screen did: file names in them come from the BBS's
// records and must not drive the terminal.
void PrintLine(const std::string& cp437) { std::printf("%s\n", Cp437ForLocale(cp437, LocaleIsUtf8()).c_str()); }

// Call it after EndTerminalSession, so that the lines land on the normal screen and stay there.
void PrintExitLines() {
  for (const std::string& line : ExitLines()) PrintLine(line);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  for (const CommandEntry& c : Commands) {
    // A command counts only as the very first argument: in `vardo --read-only find X` the word
    // find is not taken as one, while `vardo find X --read-only` runs it.
    if (args.empty() || args[0] != c.name) continue;
    // Looks at the whole command line and is set before the command opens a file. That is why
    // find, list and log merely skip --read-only among their own arguments.
    ReadOnlyMode = ReadOnlyRequested(argc, argv);
    try {
      return c.run({args.begin() + 1, args.end()}, stdout, stderr);
    } catch (const std::exception& e) {
      // The last net for what a command does not catch itself. Status 2 fits the commands' own
      // meaning of failure, where 1 can mean that nothing was found.
      Complain(stderr, c.name, e.what());
      return 2;
    }
  }
  for (const std::string& a : args) {
    // Answered before the terminal session starts, so both work in a pipe or without a terminal.
    // Whichever option comes first decides: `--version --help` prints the version.
    if (a == "--help" || a == "-h") return PrintText(stdout, stderr, "", Usage());
    if (a == "--version") return PrintText(stdout, stderr, "", "vardo extended.version v0.07\n");
  }
  // Both modes are settled before the session starts and before RunVardo touches the BBS files.
  ReadOnlyMode = ReadOnlyRequested(argc, argv);
  MouseMode = MouseRequested(argc, argv);
  // Without a session there is no screen to restore, so the reason goes straight to the error
  // stream.
  if (std::string error; !StartTerminalSession(&error)) {
    std::fprintf(stderr, "vardo: %s\n", error.c_str());
    return 1;
  }
  int code = 0;
  try {
    code = RunVardo(OwnPath(argv[0]), args);
    // Every way out below keeps this order: end the session, print the collected exit lines, then
    // the closing or error line. Printed earlier, the text would go to the full screen and not to
    // the shell's. The handlers repeat the call because an exception skips this one.
    EndTerminalSession();
    PrintExitLines();
    PrintLine(ClosingLine);
  } catch (const RunTimeError& e) {
    EndTerminalSession();
    PrintExitLines();
    // A quiet exit is an ordinary end that travels as an exception: its message is printed without
    // the error wording and the status is 0.
    if (e.quietExit) {
      PrintLine(e.message);
      code = 0;
    } else {
      PrintLine(RunTimeErrorLine(e));
      // The run-time error's number becomes the exit status, so error 5 ends the program with 5.
      code = e.code;
    }
  } catch (const std::exception& e) {
    EndTerminalSession();
    PrintExitLines();
    // Unlike a run-time error, this text goes to the error stream and as it is, without the
    // conversion from code page 437.
    std::fprintf(stderr, "vardo: %s\n", e.what());
    code = 1;
  }
  std::fflush(stdout);
  return code;
}
