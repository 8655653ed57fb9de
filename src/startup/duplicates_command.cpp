// `vardo duplicates [--content] [--json]`: the files that are there twice,
// group after group in file-base order, a line per file with its group's
// number, and the exit status of grep.
#include "startup/duplicates_command.h"

#include "dos/dos_error.h"
#include "startup/command_common.h"
#include "startup/command_output.h"
#include "startup/found_file_output.h"
#include "tools/duplicate_files.h"

// Lists duplicate files by one of two routes, equal names or equal contents, chosen by a flag.
// Both routes share one scan, one printer and one output buffer, and both leave their group count
// behind for the exit status. Control runs from arguments to discovery, then the search, then
// printing; the search finishes before the first row is printed. Messages and progress go to the
// error stream, so the rows on the output stream stay machine-readable.
const char* const DuplicatesUsage =
    "Usage: vardo duplicates [--content] [--json] [-N<node>]\n"
    "\n"
    "Prints the file list entries (not deleted) whose file names are equal in\n"
    "any letter case and that stand in more than one place of the file base (two\n"
    "areas, or twice in one area), group after group: area number, area name,\n"
    "file, path, size, date (YYYY-MM-DD), group number, separated by tabs; with\n"
    "--json one JSON object a line (keys area, areaName, file, path, size, date,\n"
    "group). A group comes where its first entry stands in the file base.\n"
    "\n"
    "  --content  instead, the listed files found on disk whose contents are\n"
    "             equal although their names differ (compared by size, then the\n"
    "             files of one size read side by side and compared byte for\n"
    "             byte; empty files and symbolic links left out, a file reached\n"
    "             by two names counted once); the size printed is the size on\n"
    "             disk, the size compared\n"
    "  --json     JSON Lines instead of tab-separated fields\n"
    "\n"
    "Nothing is written. Exit status: 0 duplicates found, 1 none, 2 an error.\n";

// Arguments are taken from left to right and the first decisive one wins: "--help" after an
// unknown argument is never reached, and the result is 2. Node arguments are just collected here;
// their range is checked in DiscoverForCommand.
int RunDuplicatesCommand(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  bool json = false, content = false;
  std::vector<std::string> passOn;
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h") return PrintText(out, err, "duplicates", DuplicatesUsage);
    if (a == "--json")
      json = true;
    else if (a == "--content")
      content = true;
    else if (a == "--read-only")
      continue;  // nothing is written anyway
    else if (IsNodeArgument(a))
      passOn.push_back(a);
    else {
      Complain(err, "duplicates", "unknown argument " + a + " (vardo duplicates --help)");
      return 2;
    }
  }
  ProgressLine progress(err, "duplicates");
  // May be called as often as the scan likes: ProgressLine draws at most every 50 ms, and nothing
  // when the error stream is no terminal.
  const auto areaProgress = [&](ScanPhase phase, uint32_t area, uint32_t count) {
    progress(std::string(phase == ScanPhase::Reading ? "reading" : "looking at") + " area " + std::to_string(area) +
             " of " + std::to_string(count));
    return true;
  };
  // Declared outside the try block because the exit status is worked out after it.
  size_t groups = 0;
  CommandOutput output(out, err, "duplicates");
  try {
    // Discovery has already printed its reason when it returns false, so no message is added here.
    if (!DiscoverForCommand("duplicates", passOn, err)) return 2;
    FileBaseScan scan(content ? WithDirectories() : ListsOnly());
    FoundFilePrinter printer(scan, json);
    if (!content) {
      NameDuplicates names;
      GatherNameDuplicates(scan, names, areaProgress);
      // Has to come before the first row: on a terminal showing both streams, the row would
      // otherwise start behind the progress text.
      progress.Wipe();
      groups = names.GroupCount();
      names.ForEach([&](const FoundFile& f, uint32_t group, uint32_t, bool) {
        printer.Print(output.Buffer(), f, group);
        // Called after each row, so the buffer is written out whenever it reaches 65536 bytes
        // instead of growing with the list.
        output.Pass();
      });
    } else {
      const ContentDuplicates found = FindContentDuplicates(scan, areaProgress, [&](const ContentProgress& p) {
        progress(std::string(p.step == ContentProgress::Looking ? "looking at file " : "comparing file ") +
                 std::to_string(p.done) + " of " + std::to_string(p.total));
        return true;
      });
      progress.Wipe();
      groups = found.groups.size();
      for (size_t g = 0; g < found.groups.size(); ++g)
        for (uint32_t i : found.groups[g]) {
          // Group numbers start at 1, so index 0 is printed as group 1. The same index i picks the
          // file and its size on disk, so the two lists must stay parallel.
          printer.Print(output.Buffer(), found.files[i], uint32_t(g + 1), found.diskSizes[i]);
          output.Pass();
        }
    }
  } catch (const RunTimeError& e) {
    // Reached also from discovery, for instance when a record file cannot be opened for a reason
    // other than a lock.
    progress.Wipe();
    Complain(err, "duplicates", RunTimeErrorLine(e));
    return 2;
  } catch (const FileBaseUnavailable& e) {
    Complain(err, "duplicates", e.what());
    return 2;
  }
  progress.Wipe();
  // A failed write outranks the result: even with duplicates found the status is 2, so a script
  // does not take a cut-off list for a whole one.
  if (!output.Finish()) return 2;
  return groups > 0 ? 0 : 1;
}
