// Find and duplicates by name over the large file base (2,000 areas x 500
// files), against `cat` of the files they read: CPU time (user + system),
// wall time beside it, warm cache, and peak resident memory. The bars:
//   find by name          at most 1.2 times cat of the header files
//   find with words       at most 1.2 times cat of the header files and of
//                         the text files the find had to read
//   duplicates by name    at most 1.5 times cat of the header files, at most 64 MB
// Each is measured as tool #07 or #09 runs it (in a child process of this
// program, on the headless screen: the scan, the matching, the list of the
// first 10,000) and as the command (`vardo find`, `vardo duplicates`, its
// output to /dev/null). The sample base names almost every file in many
// areas, so `vardo duplicates` prints some 800,000 lines: its figure says
// what printing them costs, the bar is held against the tool's. Exits with 1
// when a bar is not met.
//
// Then duplicates by content (`vardo duplicates --content`) over a base of
// its own: 40 files of 8 MB in 20 pairs of one size (10 pairs equal, 10
// differing in their last byte) and 40 small files of other sizes, against
// `cat` of the files that must be read (the 40 large ones), `find -printf %s`
// of their directory (a stat of each file) and, where it is installed,
// jdupes on the same directory. Bar: CPU at most 1.5 times that cat, and
// below jdupes. Medians.
//
//   bench_find_duplicates [--runs N] [--smoke] [DIR]
//
// The base is written once into DIR (default /tmp/vardo-bench-find-2000x500)
// and kept for later runs; no files on disk are needed; the base by content
// is kept in /tmp/vardo-bench-content. --smoke: one run over small bases of
// its own (removed afterwards: 20 areas x 10 files, files of 256 KB), no bar.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "bbsdata/records.h"
#include "terminal/key_script.h"
#include "terminal/terminal.h"
#include "sample_writer.h"
#include "screen/screen_ops.h"
#include "startup/discovery.h"
#include "startup/global_state.h"
#include "startup/startup.h"
#include "tools/tools.h"
#include "child_run.h"

namespace fs = std::filesystem;

namespace {

int Areas = 2000, FilesPerArea = 500;
constexpr double FindBar = 1.2, DuplicatesBar = 1.5, MemoryBarMb = 64, ContentBar = 1.5;
const char* const Pattern = "PAS*";
const char* const Words = "sysop";

using bench::ChildCost;
using bench::OwnDirectory;
using bench::Seconds;
using bench::Waited;

// Runs argv with its output to `out` (or /dev/null).
ChildCost Run(const std::vector<std::string>& args, const std::string& out = "/dev/null") {
  return bench::RunChild(args, {}, out);
}

// A tool as the tools menu runs it, in a child of this process (so that its
// memory is its own): start-up on the headless screen, then `tool` with the
// keys typed; the child's CPU from the tool's start only.
ChildCost RunTool(const fs::path& base, void (*tool)(), const std::string& keys) {
  std::fflush(stdout);
  int pipeFd[2];
  if (pipe(pipeFd) != 0) return {};
  const double start = bench::WallNow();
  const pid_t child = fork();
  if (child == 0) {
    close(pipeFd[0]);
    ResetGlobalState();
    UseHeadlessBackend();
    setenv("EZY", base.c_str(), 1);
    DiscoverInstallation();
    DetectEnvironment((base / "vardo").string());
    ShowScreenImage(TitleScreen);
    PushKeys(keys);
    // The Esc that leaves the list comes when the list waits: typed ahead, it would stop the scan.
    OnKeyScriptDry([] { PushKeys("\x1B"); });
    rusage u0{}, u1{};
    getrusage(RUSAGE_SELF, &u0);
    try {
      tool();
    } catch (const KeyScriptExhausted&) {
    }

    getrusage(RUSAGE_SELF, &u1);
    const double cpu = Seconds(u1.ru_utime) + Seconds(u1.ru_stime) - Seconds(u0.ru_utime) - Seconds(u0.ru_stime);
    if (write(pipeFd[1], &cpu, sizeof cpu) != sizeof cpu) _exit(1);
    _exit(0);
  }
  close(pipeFd[1]);
  double cpu = 0;
  const bool got = read(pipeFd[0], &cpu, sizeof cpu) == sizeof cpu;
  close(pipeFd[0]);
  ChildCost c = Waited(child, start);
  c.cpu = got ? cpu : 1e9;
  return c;
}

std::vector<std::string> Files(const fs::path& base, const char* prefix, const std::set<int>* areas = nullptr) {
  std::vector<std::string> out;
  for (const auto& sub : fs::directory_iterator(base / SampleFileBaseDir))
    for (const auto& f : fs::directory_iterator(sub.path())) {
      const std::string name = f.path().filename().string();
      if (name.rfind(prefix, 0) != 0) continue;
      if (areas && !areas->count(std::atoi(name.c_str() + 3))) continue;
      out.push_back(f.path().string());
    }
  std::sort(out.begin(), out.end());
  return out;
}

struct Best {
  double cpu = 1e9, rss = 0, wall = 1e9;
  bool failed = false;  // a run ended otherwise than found (0) or nothing (1)
  void Take(const ChildCost& c) {
    cpu = std::min(cpu, c.cpu);
    wall = std::min(wall, c.wall);
    rss = std::max(rss, c.maxRssMb);
    failed = failed || c.status < 0 || c.status > 1;
  }
};

// Medians of the runs of one command.
struct Median {
  std::vector<double> cpu, wall;
  int status = -1;
  void Take(const ChildCost& c) {
    cpu.push_back(c.cpu);
    wall.push_back(c.wall);
    status = c.status;
  }
  static double Of(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  }
  double Cpu() const { return Of(cpu); }
  double Wall() const { return Of(wall); }
};

bool Report(const char* what, const Best& b, double against, double bar, bool memory = false) {
  const double ratio = b.cpu / against;
  std::printf("  %-44s CPU %8.1f ms  %5.2f x  wall %8.1f ms", what, b.cpu * 1e3, ratio, b.wall * 1e3);
  if (bar > 0) std::printf(" (bar %.1f: %s)", bar, ratio <= bar ? "met" : "NOT MET");
  std::printf("  peak %.1f MB", b.rss);
  if (memory) std::printf(" (bar %.0f MB: %s)", MemoryBarMb, b.rss <= MemoryBarMb ? "met" : "NOT MET");
  std::printf("\n");
  return (bar <= 0 || ratio <= bar) && (!memory || b.rss <= MemoryBarMb);
}

bool OnPath(const char* program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "";
  for (size_t at = 0; at <= dirs.size();) {
    size_t end = dirs.find(':', at);
    if (end == std::string::npos) end = dirs.size();
    if (access((dirs.substr(at, end - at) + "/" + program).c_str(), X_OK) == 0) return true;
    at = end + 1;
  }
  return false;
}

std::string Bytes(size_t n, uint32_t seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) {
    seed = seed * 1103515245u + 12345u;
    s[i] = char(seed >> 24);
  }
  return s;
}

std::string ReadWhole(const fs::path& file) {
  std::string out;
  FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) return out;
  char buf[65536];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
  std::fclose(f);
  return out;
}

// The base by content: one area of 80 files, their listed files on disk
// rewritten as 20 pairs of large files and 40 small ones. Its directories.
std::vector<std::string> WriteContentBase(const fs::path& base, size_t large) {
  std::vector<std::string> dirs;
  const bool there = fs::exists(base / "FILES.EZY");
  if (!there) {
    std::printf("writing the base by content to %s ...\n", base.c_str());
    std::fflush(stdout);
    SampleOptions o;
    o.fileAreas = 1;
    o.filesPerArea = 80;
    o.users = 3;
    o.messageAreas = 2;
    o.diskFiles = true;
    WriteSampleInstallation(base.string(), o);
  }
  const std::string headers = ReadWhole(base / SampleFileBaseDir / "AREA1" / "FLH00001.BBS");
  const std::string paths = ReadWhole(base / "FILEPATH.EZY");
  std::vector<std::string> files;
  for (size_t at = 0; at + 128 <= headers.size(); at += 128) {
    FileHeaderRecord h;
    std::memcpy(h.data(), headers.data() + at, 128);
    if (h.deleted() || h.pathNumber() == 0 || size_t(h.pathNumber()) * 256 > paths.size()) continue;
    FilePathRecord p;
    std::memcpy(p.data(), paths.data() + size_t(h.pathNumber() - 1) * 256, 256);
    std::string dir = std::string(p.pathText()).substr(2);  // "Z:": the host root
    std::replace(dir.begin(), dir.end(), '\\', '/');
    const std::string file = dir + std::string(h.fileName());
    if (!fs::exists(file) || std::find(files.begin(), files.end(), file) != files.end()) continue;
    files.push_back(file);
    if (std::find(dirs.begin(), dirs.end(), dir) == dirs.end()) dirs.push_back(dir);
  }
  if (!there)
    for (size_t i = 0; i < files.size() && i < 80; ++i) {
      std::string bytes;
      if (i < 40) {
        bytes = Bytes(large, uint32_t(i / 2));
        if (i / 2 >= 10 && i % 2) bytes.back() ^= 1;
      } else {
        bytes = Bytes(1000 + i * 37, uint32_t(i));
      }
      FILE* f = std::fopen(files[i].c_str(), "wb");
      if (f) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
      }
    }
  return dirs;
}

bool MeasureContent(const fs::path& base, size_t large, int runs, bool smoke) {
  const std::vector<std::string> dirs = WriteContentBase(base, large);
  std::vector<std::string> cat{"cat"}, find{"find"}, jdupes{"jdupes", "-q"};
  for (const std::string& d : dirs) {
    for (const auto& e : fs::directory_iterator(d))
      if (e.is_regular_file() && e.file_size() == large) cat.push_back(e.path().string());
    find.push_back(d);
    jdupes.push_back(d);
  }
  for (const char* a : {"-maxdepth", "1", "-type", "f", "-printf", "%s\n"}) find.push_back(a);
  const bool haveJdupes = OnPath("jdupes");
  setenv("EZY", base.c_str(), 1);
  const std::vector<std::string> content{OwnDirectory() + "/vardo", "duplicates", "--content"};
  Run(cat);
  Run(content);
  Median catM, findM, jdupesM, vardoM;
  for (int r = 0; r < runs; ++r) {
    catM.Take(Run(cat));
    findM.Take(Run(find));
    if (haveJdupes) jdupesM.Take(Run(jdupes));
    vardoM.Take(Run(content));
  }
  std::printf("duplicates by content (%s): %zu files of %zu bytes in pairs, 40 small; warm cache, median of %d\n",
              base.c_str(), cat.size() - 1, large, runs);
  auto line = [](const char* what, const Median& m) {
    std::printf("  %-44s CPU %8.1f ms  wall %8.1f ms\n", what, m.Cpu() * 1e3, m.Wall() * 1e3);
  };
  line("cat of the files that must be read", catM);
  line("find -printf %s of their directory", findM);
  if (haveJdupes)
    line("jdupes on the same directory", jdupesM);
  else
    std::printf("  jdupes: not installed\n");
  line("vardo duplicates --content", vardoM);
  const double ratio = vardoM.Cpu() / catM.Cpu();
  const bool belowJdupes = !haveJdupes || vardoM.Cpu() < jdupesM.Cpu();
  std::printf("  CPU to cat: %.2f (bar %.1f): %s", ratio, ContentBar, ratio <= ContentBar ? "met" : "NOT MET");
  if (haveJdupes)
    std::printf("; to jdupes: %.2f (bar below 1): %s", vardoM.Cpu() / jdupesM.Cpu(), belowJdupes ? "met" : "NOT MET");
  std::printf("\n");
  if (smoke) return vardoM.status == 0;
  return ratio <= ContentBar && belowJdupes && vardoM.status == 0;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  bool smoke = false;
  std::string dirArg;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--runs" && i + 1 < argc)
      runs = std::max(1, std::atoi(argv[++i]));
    else if (a == "--smoke")
      smoke = true;
    else
      dirArg = a;
  }
  char state[] = "/tmp/vardo-bs-XXXXXX";  // short: the smoke bases lie in it
  if (!mkdtemp(state)) return 2;
  setenv("XDG_STATE_HOME", state, 1);
  if (smoke) {
    Areas = 20;
    FilesPerArea = 10;
    runs = 1;
  }
  fs::path base = smoke ? fs::path(state) / "find"
                  : !dirArg.empty()
                      ? fs::path(dirArg)
                      : fs::path("/tmp/vardo-bench-find-" + std::to_string(Areas) + "x" + std::to_string(FilesPerArea));
  if (!fs::exists(base / "FILES.EZY")) {
    std::printf("writing the sample base (%d areas x %d files) to %s ...\n", Areas, FilesPerArea, base.c_str());
    std::fflush(stdout);
    SampleOptions o;
    o.fileAreas = Areas;
    o.filesPerArea = FilesPerArea;
    WriteSampleInstallation(base.string(), o);
  }
  setenv("EZY", base.c_str(), 1);
  const std::string vardo = OwnDirectory() + "/vardo";

  // The areas whose text files a find with words reads: those with a name found.
  const std::string found = base.string() + ".found";
  Run({vardo, "find", Pattern}, found);
  std::set<int> areas;
  {
    FILE* f = std::fopen(found.c_str(), "r");
    char line[1024];
    while (f && std::fgets(line, sizeof line, f)) areas.insert(std::atoi(line));
    if (f) std::fclose(f);
    fs::remove(found);
  }
  std::vector<std::string> cat{"cat"}, catTexts{"cat"};
  for (const std::string& h : Files(base, "FLH")) cat.push_back(h), catTexts.push_back(h);
  for (const std::string& t : Files(base, "FLT", &areas)) catTexts.push_back(t);
  std::printf("%d areas x %d files (%s): %zu header files; \"%s\" is found in %zu areas\n", Areas, FilesPerArea,
              base.c_str(), cat.size() - 1, Pattern, areas.size());

  const std::vector<std::string> findName{vardo, "find", Pattern}, findWords{vardo, "find", Pattern, "--text", Words},
      duplicates{vardo, "duplicates"};
  const std::string findKeys = std::string(Pattern) + "\r\r", wordKeys = std::string(Pattern) + "\r" + Words + "\r";
  // Warm: every file read once.
  Run(catTexts);
  Run(findWords);
  Best catBest, catTextsBest, toolName, toolWords, toolDups, cmdName, cmdWords, cmdDups;
  for (int r = 0; r < runs; ++r) {
    catBest.Take(Run(cat));
    catTextsBest.Take(Run(catTexts));
    toolName.Take(RunTool(base, FindFiles, findKeys));
    toolWords.Take(RunTool(base, FindFiles, wordKeys));
    toolDups.Take(RunTool(base, DuplicateFiles, ""));
    cmdName.Take(Run(findName));
    cmdWords.Take(Run(findWords));
    cmdDups.Take(Run(duplicates));
  }
  std::printf("  %-44s CPU %8.1f ms  wall %8.1f ms\n", "cat of the header files, best of runs", catBest.cpu * 1e3,
              catBest.wall * 1e3);
  std::printf("  %-44s CPU %8.1f ms  wall %8.1f ms\n", "cat of them and of the text files read", catTextsBest.cpu * 1e3,
              catTextsBest.wall * 1e3);
  bool met = true;
  met &= Report("#07 find by name", toolName, catBest.cpu, FindBar);
  met &= Report("#07 find with words", toolWords, catTextsBest.cpu, FindBar);
  met &= Report("#09 duplicates by name", toolDups, catBest.cpu, DuplicatesBar, true);
  met &= Report("vardo find by name", cmdName, catBest.cpu, FindBar);
  met &= Report("vardo find with words", cmdWords, catTextsBest.cpu, FindBar);
  Report("vardo duplicates (every line printed)", cmdDups, catBest.cpu, 0);
  met &= cmdDups.rss <= MemoryBarMb;
  const bool content = MeasureContent(smoke ? fs::path(state) / "content" : fs::path("/tmp/vardo-bench-content"),
                                      smoke ? 256 * 1024 : 8 * 1024 * 1024, runs, smoke);
  fs::remove_all(state);
  // 2: a command failed (the smoke run's content part fails only so); 1: a bar not met.
  if (cmdName.failed || cmdWords.failed || cmdDups.failed || (smoke && !content)) return 2;
  return smoke || (met && content) ? 0 : 1;
}
