// `vardo find PATTERN [--text WORDS] [--json]`: every entry of the file base
// the pattern and the words find, one a line, in file-base order, and the
// exit status of grep.
#include "startup/find_command.h"

#include "terminal/cp437.h"
#include "dos/dos_error.h"
#include "startup/command_common.h"
#include "startup/command_output.h"
#include "startup/found_file_output.h"
#include "tools/file_find.h"

// Turns a command line into one search of the file base and prints each hit as soon as it is
// found. The arguments are sorted into a FindCommandLine, pattern and words become a query, and
// only after discovery has succeeded does the scan run. Two callbacks connect the search to the
// outside: one formats a hit into the shared output buffer, the other shows progress and stops the
// search once the output has failed. A failure on the way gives status 2; otherwise the number of
// files found decides between 0 and 1.
const char* const FindUsage =
    "Usage: vardo find PATTERN [--text WORDS] [--json] [-N<node>]\n"
    "\n"
    "Prints every file list entry (not deleted) of the file base whose file name\n"
    "matches PATTERN, one a line in file-base order: area number, area name,\n"
    "file, path, size, date (YYYY-MM-DD), separated by tabs; with --json one JSON\n"
    "object a line (keys area, areaName, file, path, size, date).\n"
    "\n"
    "PATTERN: * stands for any run of characters, ? for one character, the dot\n"
    "for itself (PKZ* finds PKZ204G.EXE); without * or ? the names that contain\n"
    "it. Letters match in either case. Quote it for the shell. An empty PATTERN\n"
    "(\"\") with --text looks at the texts alone.\n"
    "\n"
    "  --text WORDS  only entries whose description or uploader holds every one\n"
    "                of the words (separated by blanks), in any letter case\n"
    "  --json        JSON Lines instead of tab-separated fields\n"
    "\n"
    "Nothing is written. Exit status: 0 something found, 1 nothing, 2 an error.\n";

namespace {

// An empty pattern is a valid one, so havePattern, not pattern.empty(), tells whether it was
// given. passOn collects the node arguments for discovery.
struct FindCommandLine {
  bool json = false;
  bool havePattern = false, haveWords = false;
  std::string pattern, words;
  std::vector<std::string> passOn;
};

// On false, `wrong` holds the message and `line` may be half filled. When an option is repeated,
// the last --text wins.
bool Parse(const std::vector<std::string>& args, FindCommandLine& line, std::string& wrong) {
  bool optionsEnd = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (!optionsEnd && a == "--") {
      // From here on everything is a pattern: `-- --json` looks for names containing "--json" and
      // leaves the output tab-separated.
      optionsEnd = true;
    } else if (!optionsEnd && a == "--json") {
      line.json = true;
    } else if (!optionsEnd && a == "--text") {
      if (i + 1 >= args.size()) {
        wrong = "--text needs the words";
        return false;
      }
      // Takes the next argument whatever it looks like and steps over it, so `--text --json`
      // searches for the word "--json".
      line.words = args[++i];
      line.haveWords = true;
    } else if (!optionsEnd && a.rfind("--text=", 0) == 0) {
      line.words = a.substr(7);
      line.haveWords = true;
    } else if (!optionsEnd && a == "--read-only") {
      continue;  // nothing is written anyway
    } else if (!optionsEnd && IsNodeArgument(a)) {
      line.passOn.push_back(a);
    } else if (!optionsEnd && a.size() > 1 && a[0] == '-') {
      // A lone "-" does not get here, because of the size test; it is taken as the pattern.
      wrong = "unknown argument " + a;
      return false;
    } else if (!line.havePattern) {
      line.pattern = a;
      line.havePattern = true;
    } else {
      // An unquoted pattern that the shell expanded to several file names ends here as well.
      wrong = "one pattern only: " + a;
      return false;
    }
  }
  if (!line.havePattern) {
    wrong = "a PATTERN is needed";
    return false;
  }
  return true;
}

}  // namespace

int RunFindCommand(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  for (const std::string& a : args) {
    if (a == "--") break;
    if (a == "--help" || a == "-h") return PrintText(out, err, "find", FindUsage);
  }
  FindCommandLine line;
  std::string wrong;
  if (!Parse(args, line, wrong)) {
    Complain(err, "find", wrong + " (vardo find --help)");
    return 2;
  }
  // The records hold code page 437 and the shell is taken to give UTF-8, so both texts are
  // converted before any comparison.
  const FindQuery query(Cp437FromUtf8(line.pattern), Cp437FromUtf8(line.words));
  ProgressLine progress(err, "find");
  FindOutcome outcome;
  CommandOutput output(out, err, "find");
  try {
    if (!DiscoverForCommand("find", line.passOn, err)) return 2;
    FileBaseScan scan(ListsOnly());
    FoundFilePrinter printer(scan, line.json);
    outcome = RunFind(
        scan, query,
        [&](const FoundFile& f) {
          printer.Print(output.Buffer(), f);
          output.Pass();
        },
        [&](ScanPhase, uint32_t area, uint32_t count) {
          progress("searching area " + std::to_string(area) + " of " + std::to_string(count));
          return !output.Failed();  // nobody reads the rest
        });
  } catch (const RunTimeError& e) {
    progress.Wipe();
    Complain(err, "find", RunTimeErrorLine(e));
    return 2;
  } catch (const FileBaseUnavailable& e) {
    Complain(err, "find", e.what());
    return 2;
  }
  progress.Wipe();
  // Asked before the count is looked at: hits that could not be written must give 2, not 0.
  if (!output.Finish()) return 2;
  return outcome.files > 0 ? 0 : 1;
}
