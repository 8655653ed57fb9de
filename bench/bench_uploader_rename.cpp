// The uploader rename over the large file base (2,000 areas x 500 files, one
// file of each area with the old name), against `cat` reading the same
// header files once into /dev/null: CPU time (user + system), warm cache.
// The bar: the rename takes at most 1.5 times what cat takes; the program
// exits with 1 when it is not met.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/key_script.h"
#include "platform/keyboard.h"
#include "platform/terminal.h"
#include "journal/undo_journal.h"
#include "sample_writer.h"
#include "screen/screen_ops.h"
#include "startup/discovery.h"
#include "startup/global_state.h"
#include "startup/startup.h"
#include "tools/tools.h"

namespace fs = std::filesystem;

namespace {

constexpr int Areas = 2000;
constexpr int FilesPerArea = 500;
constexpr double Bar = 1.5;
constexpr double JournalBar = 1.2;
double MeasuredRatio = 0;
double JournalCost = 0;
const std::string NameA = "Bench Uploader", NameB = "Renamed Uploader";

double Seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }
double Cpu(const rusage& u) { return Seconds(u.ru_utime) + Seconds(u.ru_stime); }

struct Base {
  fs::path dir;
  std::vector<std::string> headerFiles;

  Base() {
    char tmpl[] = "/tmp/vardo-bench-rename-XXXXXX";
    dir = mkdtemp(tmpl);
    SampleOptions o;
    o.fileAreas = Areas;
    o.filesPerArea = FilesPerArea;
    o.leadUploader = NameA;
    o.diskFiles = false;  // only the lists are read: a million files on disk would cost inodes alone
    WriteSampleInstallation(dir.string(), o);
    for (const auto& sub : fs::directory_iterator(dir / SampleFileBaseDir))
      for (const auto& f : fs::directory_iterator(sub.path()))
        if (f.path().filename().string().rfind("FLH", 0) == 0) headerFiles.push_back(f.path().string());
    std::sort(headerFiles.begin(), headerFiles.end());
  }
  ~Base() { fs::remove_all(dir); }

  // CPU time of one `cat` of every header file into /dev/null.
  double CatCpu() const {
    std::vector<char*> argv{const_cast<char*>("cat")};
    for (const std::string& f : headerFiles) argv.push_back(const_cast<char*>(f.c_str()));
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      execvp("cat", argv.data());
      _exit(127);
    }
    int status = 0;
    rusage u{};
    wait4(pid, &status, 0, &u);
    return Cpu(u);
  }
};

// One rename from `from` to `to` as the tools menu runs it, bare or inside the
// undo journal's bracket; the CPU time of this process.
double RenameCpu(const Base& base, const std::string& from, const std::string& to, bool journaled = false) {
  ResetGlobalState();
  UseHeadlessBackend();
  setenv("EZY", base.dir.c_str(), 1);
  DiscoverInstallation();
  DetectEnvironment((base.dir / "vardo").string());
  ShowScreenImage(TitleScreen);
  PushKeys(from + "\r" + to + "\r");
  rusage u0{}, u1{};
  getrusage(RUSAGE_SELF, &u0);
  if (journaled) BeginOperation("CHANGE UPLOADER NAMES");
  RenameUploader();
  if (journaled) EndOperation();
  getrusage(RUSAGE_SELF, &u1);
  return Cpu(u1) - Cpu(u0);
}

void UploaderRenameVsCat(benchmark::State& state) {
  Base base;
  base.CatCpu();  // warm the cache
  std::vector<double> cat, rename, journaled;
  bool forward = true;
  for (auto _ : state) {
    cat.push_back(base.CatCpu());
    rename.push_back(forward ? RenameCpu(base, NameA, NameB) : RenameCpu(base, NameB, NameA));
    forward = !forward;
    journaled.push_back(forward ? RenameCpu(base, NameA, NameB, true) : RenameCpu(base, NameB, NameA, true));
    forward = !forward;
    state.SetIterationTime(rename.back());
  }
  std::sort(cat.begin(), cat.end());
  std::sort(rename.begin(), rename.end());
  std::sort(journaled.begin(), journaled.end());
  const double journaledMedian = journaled[journaled.size() / 2];
  const double catMedian = cat[cat.size() / 2], renameMedian = rename[rename.size() / 2];
  state.counters["header_files"] = double(base.headerFiles.size());
  state.counters["cat_cpu_ms"] = catMedian * 1e3;
  state.counters["rename_cpu_ms"] = renameMedian * 1e3;
  MeasuredRatio = catMedian > 0 ? renameMedian / catMedian : 0;
  state.counters["journaled_cpu_ms"] = journaledMedian * 1e3;
  JournalCost = renameMedian > 0 ? journaledMedian / renameMedian : 0;
  state.counters["journal_cost"] = JournalCost;
  state.counters["ratio"] = MeasuredRatio;
}
BENCHMARK(UploaderRenameVsCat)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);

}  // namespace

int main(int argc, char** argv) {
  // The journal of the measured renames goes to a directory of its own.
  char state[] = "/tmp/vardo-bench-state-XXXXXX";
  if (!mkdtemp(state)) return 2;
  setenv("XDG_STATE_HOME", state, 1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(state);
  std::printf("ratio %.2f (bar %.1f): %s\n", MeasuredRatio, Bar, MeasuredRatio <= Bar ? "met" : "NOT MET");
  std::printf("journal cost %.2f x the bare rename (bar %.1f): %s\n", JournalCost, JournalBar,
              JournalCost <= JournalBar ? "met" : "NOT MET");
  return MeasuredRatio <= Bar && JournalCost <= JournalBar ? 0 : 1;
}
