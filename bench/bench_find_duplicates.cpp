// Find and duplicates by name over the large file base (2,000 areas x 500
// files), against `cat` of the files they read: CPU time (user + system),
// warm cache, and peak resident memory. The bars:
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
//   bench_find_duplicates [--runs N] [DIR]
//
// The base is written once into DIR (default /tmp/vardo-bench-find-2000x500)
// and kept for later runs; no files on disk are needed.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "terminal/key_script.h"
#include "terminal/terminal.h"
#include "sample_writer.h"
#include "screen/screen_ops.h"
#include "startup/discovery.h"
#include "startup/global_state.h"
#include "startup/startup.h"
#include "tools/tools.h"

namespace fs = std::filesystem;

namespace {

constexpr int Areas = 2000, FilesPerArea = 500;
constexpr double FindBar = 1.2, DuplicatesBar = 1.5, MemoryBarMb = 64;
const char* const Pattern = "PAS*";
const char* const Words = "sysop";

double Seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

struct ChildCost {
  double cpu = 0;
  double maxRssMb = 0;
  int status = -1;
};

ChildCost Waited(pid_t child) {
  int status = 0;
  rusage u{};
  wait4(child, &status, 0, &u);
  return {Seconds(u.ru_utime) + Seconds(u.ru_stime), double(u.ru_maxrss) / 1024.0,
          WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// Runs argv with its output to `out` (or /dev/null); its CPU time and peak memory.
ChildCost Run(const std::vector<std::string>& args, const std::string& out = "/dev/null") {
  std::fflush(stdout);
  const pid_t child = fork();
  if (child == 0) {
    if (!freopen(out.c_str(), "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(127);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  return Waited(child);
}

// A tool as the tools menu runs it, in a child of this process (so that its
// memory is its own): start-up on the headless screen, then `tool` with the
// keys typed; the child's CPU from the tool's start only.
ChildCost RunTool(const fs::path& base, void (*tool)(), const std::string& keys) {
  std::fflush(stdout);
  int pipeFd[2];
  if (pipe(pipeFd) != 0) return {};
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
  ChildCost c = Waited(child);
  c.cpu = got ? cpu : 1e9;
  return c;
}

std::string OwnDirectory() {
  char buf[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  const std::string exe = n > 0 ? std::string(buf, size_t(n)) : std::string("./x");
  return exe.substr(0, exe.rfind('/'));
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
  double cpu = 1e9, rss = 0;
  void Take(const ChildCost& c) {
    cpu = std::min(cpu, c.cpu);
    rss = std::max(rss, c.maxRssMb);
  }
};

bool Report(const char* what, const Best& b, double against, double bar, bool memory = false) {
  const double ratio = b.cpu / against;
  std::printf("  %-44s %8.1f ms  %5.2f x", what, b.cpu * 1e3, ratio);
  if (bar > 0) std::printf(" (bar %.1f: %s)", bar, ratio <= bar ? "met" : "NOT MET");
  std::printf("  peak %.1f MB", b.rss);
  if (memory) std::printf(" (bar %.0f MB: %s)", MemoryBarMb, b.rss <= MemoryBarMb ? "met" : "NOT MET");
  std::printf("\n");
  return (bar <= 0 || ratio <= bar) && (!memory || b.rss <= MemoryBarMb);
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  fs::path base = "/tmp/vardo-bench-find-" + std::to_string(Areas) + "x" + std::to_string(FilesPerArea);
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
    else base = a;
  }
  char state[] = "/tmp/vardo-bench-state-XXXXXX";
  if (!mkdtemp(state)) return 2;
  setenv("XDG_STATE_HOME", state, 1);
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
  std::printf("  %-44s %8.1f ms\n", "cat of the header files, best of runs", catBest.cpu * 1e3);
  std::printf("  %-44s %8.1f ms\n", "cat of them and of the text files read", catTextsBest.cpu * 1e3);
  bool met = true;
  met &= Report("#07 find by name", toolName, catBest.cpu, FindBar);
  met &= Report("#07 find with words", toolWords, catTextsBest.cpu, FindBar);
  met &= Report("#09 duplicates by name", toolDups, catBest.cpu, DuplicatesBar, true);
  met &= Report("vardo find by name", cmdName, catBest.cpu, FindBar);
  met &= Report("vardo find with words", cmdWords, catTextsBest.cpu, FindBar);
  Report("vardo duplicates (every line printed)", cmdDups, catBest.cpu, 0);
  met &= cmdDups.rss <= MemoryBarMb;
  fs::remove_all(state);
  return met ? 0 : 1;
}
