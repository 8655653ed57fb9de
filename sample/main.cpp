// vardo-sample: writes a sample Ezycom installation for trying VARDO out and for benchmarks.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sample_writer.h"

namespace {

// The text is kept in step by hand: the number ranges are checked in main, and the areas 10 to 17
// come from the Plant constants of the writer. It goes to stdout for --help and to stderr after a
// mistake on the command line.
const char* const Usage =
    "usage: vardo-sample DIR [options]\n"
    "Writes a complete sample Ezycom installation into DIR. The files the lists\n"
    "name lie in their paths' directories (sparse: they take no disk space), and\n"
    "a few disagreements of each kind the file-base check finds are planted in\n"
    "areas 10 to 17 (files missing, of another size or back, dates ahead, paths\n"
    "and groups that lead nowhere, a directory gone, a description past the end\n"
    "of its text file, files no list names).\n"
    "\n"
    "  --areas N           file areas (default 120)\n"
    "  --files N           files per file area (default 12)\n"
    "  --users N           users (default 40)\n"
    "  --message-areas N   message areas (default 30)\n"
    "  --node N            also write CONFIG.N and MODEM.N (N 2 to 250)\n"
    "  --shared-path N     the first file of every area lies in path N\n"
    "  --dos-dir PATH      the DOS form of DIR stored in the records\n"
    "                      (default Z: followed by DIR's absolute path)\n"
    "  --no-plover         leave out the add-on's files\n"
    "  --no-groups         leave out FILEGRP.EZY\n"
    "  --clean             plant no findings: the lists, the records and the\n"
    "                      disk agree everywhere\n"
    "  --no-disk-files     put no files into the path directories (for large\n"
    "                      bases: 2,000 areas x 500 files are a million inodes)\n"
    "  --force             write into a DIR that is not empty\n"
    "  --help              show this text\n"
    "\n"
    "Then run VARDO on it with EZY set to the DOS form of DIR, and PLOVER=1\n"
    "for the add-on, for example: EZY='Z:\\srv\\bbs' PLOVER=1 vardo\n";

// Returns false and leaves out as it was unless the whole text is one number from lo to hi. errno
// is cleared first because strtol sets it on overflow but does not reset it; end == text catches
// text without digits, and *end != 0 refuses "12x". The limits passed in fit an int, so the cast
// loses nothing.
bool ParseCount(const char* text, long lo, long hi, int& out) {
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != 0 || v < lo || v > hi) return false;
  out = int(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  SampleOptions o;
  // Both switches start on here; --no-disk-files and --clean turn them off.
  o.diskFiles = true;
  o.plantFindings = true;
  std::string dir;
  bool force = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Reads the argument after the option into out. A missing or bad number ends the program with
    // status 2, so the branches below need no test of their own.
    auto count = [&](long lo, long hi, int& out) {
      if (i + 1 >= argc || !ParseCount(argv[i + 1], lo, hi, out)) {
        std::fprintf(stderr, "vardo-sample: %s needs a number from %ld to %ld\n", a.c_str(), lo, hi);
        std::exit(2);
      }
      // Steps over the number, or the loop would take it for DIR.
      ++i;
    };
    if (a == "--help" || a == "-h") {
      std::fputs(Usage, stdout);
      return 0;
    } else if (a == "--areas") {
      count(0, 65535, o.fileAreas);
    } else if (a == "--files") {
      count(0, 500000, o.filesPerArea);
    } else if (a == "--users") {
      count(0, 1000000, o.users);
    } else if (a == "--message-areas") {
      count(0, 65535, o.messageAreas);
    } else if (a == "--node") {
      // count writes through an int reference, so the node is read into an int first; 250 at most
      // fits the byte.
      int node = 1;
      count(1, 250, node);
      o.node = uint8_t(node);
    } else if (a == "--shared-path") {
      count(1, 65535, o.sharedPath);
    } else if (a == "--dos-dir") {
      if (i + 1 >= argc) {
        std::fputs("vardo-sample: --dos-dir needs a DOS path\n", stderr);
        return 2;
      }
      o.dosDir = argv[++i];
    } else if (a == "--no-plover") {
      o.plover = false;
    } else if (a == "--no-groups") {
      o.fileGroups = false;
    } else if (a == "--clean") {
      o.plantFindings = false;
    } else if (a == "--no-disk-files") {
      o.diskFiles = false;
    } else if (a == "--force") {
      force = true;
    } else if (!a.empty() && a[0] == '-') {
      // Stands after the known options, so whatever else begins with a dash ends here. A DIR of
      // that form has to be given as ./-name.
      std::fprintf(stderr, "vardo-sample: unknown option %s\n%s", a.c_str(), Usage);
      return 2;
    } else if (dir.empty()) {
      dir = a;
    } else {
      std::fprintf(stderr, "vardo-sample: only one DIR, got %s and %s\n", dir.c_str(), a.c_str());
      return 2;
    }
  }
  // Status 2 means a wrong command line; 1 means that the directory was refused or the writing
  // failed.
  if (dir.empty()) {
    std::fputs(Usage, stderr);
    return 2;
  }
  if (!force && !SampleDirectoryIsEmpty(dir)) {
    std::fprintf(stderr, "vardo-sample: %s is not empty; use --force to write the sample over what is there\n",
                 dir.c_str());
    return 1;
  }
  size_t planted = 0;
  try {
    // Only the number of findings is kept. Files written before an exception stay on disk.
    planted = WriteSampleInstallation(dir, o).size();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vardo-sample: %s\n", e.what());
    return 1;
  }
  // Makes the writer's choice again for the message; a given --dos-dir is shown as it was typed.
  const std::string dos = o.dosDir.empty() ? SampleDosDirectory(dir) : o.dosDir;
  std::printf("Sample installation written to %s (EZY=%s)\n", dir.c_str(), dos.c_str());
  if (planted > 0) std::printf("%zu findings planted for the file-base check (--clean for none)\n", planted);
  return 0;
}
