// A path move over a large file base (2,000 areas of 500 files, the first
// file of every area in the moved path) against `cat` reading the same
// header files once into /dev/null, both on a warm cache, in CPU time (user
// + system). The bar: the move takes at most 1.5 times what cat takes.
//
//   bench_path_move [DIR] [--runs N]
//
// DIR (default /tmp/vardo-bench-path-move) is written once and reused; the
// move goes from path 3 to the free path 15 and back, so the base stays as
// it was between runs.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bbsdata/file_names.h"
#include "managers/manager_loop.h"
#include "transfer/transfer.h"
#include "panes/pane.h"
#include "panes/pane_open.h"
#include "platform/terminal.h"
#include "journal/undo_journal.h"
#include "sample_writer.h"
#include "startup/discovery.h"
#include "startup/global_state.h"
#include "startup/startup.h"

namespace fs = std::filesystem;

namespace {

constexpr int Areas = 2000;
constexpr int FilesPerArea = 500;
constexpr int MovedPath = 3;
constexpr int FreePath = 15;  // the sample leaves area and path 15 free
constexpr double Bar = 1.5;
constexpr double JournalBar = 1.2;

double Seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

double CpuOf(int who) {
  rusage u{};
  getrusage(who, &u);
  return Seconds(u.ru_utime) + Seconds(u.ru_stime);
}

std::vector<std::string> HeaderFiles(const fs::path& dir) {
  std::vector<std::string> files;
  for (int area = 1; area <= Areas; ++area) {
    std::string n = std::to_string(area);
    while (n.size() < 5) n.insert(n.begin(), '0');
    fs::path p = dir / SampleFileBaseDir / ("AREA" + std::to_string((area - 1) / 100 + 1)) / ("FLH" + n + ".BBS");
    if (fs::exists(p)) files.push_back(p.string());
  }
  return files;
}

// CPU time of one `cat FILES... > /dev/null`.
double CatSeconds(const std::vector<std::string>& files) {
  const double before = CpuOf(RUSAGE_CHILDREN);
  const pid_t child = fork();
  if (child == 0) {
    std::vector<char*> argv{const_cast<char*>("cat")};
    for (const std::string& f : files) argv.push_back(const_cast<char*>(f.c_str()));
    argv.push_back(nullptr);
    if (!freopen("/dev/null", "w", stdout)) _exit(127);
    execvp("cat", argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "bench_path_move: cat failed\n");
    std::exit(2);
  }
  return CpuOf(RUSAGE_CHILDREN) - before;
}

void Place(Pane& pane, uint16_t index) {
  pane.topIndex = uint16_t(index - index % 10);
  pane.cursorLine = uint8_t(index % 10);
}

// CPU time of one F6 on the path view from path `from` to path `to`, bare
// or inside the undo journal's bracket as the file manager runs it.
double MoveSeconds(const fs::path& dir, int from, int to, bool journaled = false) {
  ResetGlobalState();
  setenv("EZY", dir.c_str(), 1);
  DiscoverInstallation();
  DetectEnvironment((dir / "vardo").string());
  OpenPane(Panes[0], FilePaths);
  OpenPane(Panes[1], FilePaths);
  ActivePane = 0;
  Place(Panes[0], uint16_t(from - 1));
  Place(Panes[1], uint16_t(to - 1));
  const double before = CpuOf(RUSAGE_SELF);
  if (journaled) BeginOperation("MOVE PATH");
  DrawTransferResult(MoveEntry(Panes[0], Panes[1], Single), Panes[0], Panes[1]);
  if (journaled) EndOperation();
  const double spent = CpuOf(RUSAGE_SELF) - before;
  ClosePane(Panes[0]);
  ClosePane(Panes[1]);
  return spent;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path dir = "/tmp/vardo-bench-path-move";
  int runs = 5;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--runs" && i + 1 < argc)
      runs = std::max(1, std::atoi(argv[++i]));
    else
      dir = a;
  }
  if (!fs::exists(dir / "FILES.EZY")) {
    std::printf("writing the sample base (%d areas x %d files) to %s ...\n", Areas, FilesPerArea, dir.c_str());
    std::fflush(stdout);
    SampleOptions o;
    o.fileAreas = Areas;
    o.filesPerArea = FilesPerArea;
    o.sharedPath = MovedPath;
    o.diskFiles = false;  // only the lists are read: a million files on disk would cost inodes alone
    WriteSampleInstallation(dir.string(), o);
  }
  UseHeadlessBackend();
  const std::vector<std::string> files = HeaderFiles(dir);
  uintmax_t bytes = 0;
  for (const std::string& f : files) bytes += fs::file_size(f);

  // The journal of the measured moves goes to a directory of its own.
  char state[] = "/tmp/vardo-bench-state-XXXXXX";
  if (!mkdtemp(state)) return 2;
  setenv("XDG_STATE_HOME", state, 1);
  CatSeconds(files);  // warms the cache
  double cat = 1e9, move = 1e9, journaled = 1e9;
  for (int r = 0; r < runs; ++r) {
    cat = std::min(cat, CatSeconds(files));
    // There and back: the base is the same after each pair.
    move = std::min(move, MoveSeconds(dir, MovedPath, FreePath));
    move = std::min(move, MoveSeconds(dir, FreePath, MovedPath));
    journaled = std::min(journaled, MoveSeconds(dir, MovedPath, FreePath, true));
    journaled = std::min(journaled, MoveSeconds(dir, FreePath, MovedPath, true));
  }
  fs::remove_all(state);
  const double ratio = move / cat;
  std::printf("header files: %zu, %.1f MB\n", files.size(), double(bytes) / 1e6);
  std::printf("cat, CPU (user+system), best of %d: %.1f ms\n", runs, cat * 1e3);
  std::printf("path move, CPU (user+system), best of %d: %.1f ms\n", 2 * runs, move * 1e3);
  std::printf("ratio %.2f (bar %.1f): %s\n", ratio, Bar, ratio <= Bar ? "met" : "NOT MET");
  const double cost = journaled / move;
  std::printf("journaled path move, CPU (user+system), best of %d: %.1f ms\n", 2 * runs, journaled * 1e3);
  std::printf("journal cost %.2f x the bare move (bar %.1f): %s\n", cost, JournalBar,
              cost <= JournalBar ? "met" : "NOT MET");
  return ratio <= Bar && cost <= JournalBar ? 0 : 1;
}
