// The large file base of the bulk-repair benchmarks and what they measure it
// with: 2,000 areas of 500 files (the sample writer's), shaped so that one
// path and one uploader name lie on 100,000 of the files, either every file
// of the first 200 used areas (the changed records lie together) or spread
// evenly over the whole base. Each figure is CPU time (user + system) set
// against `cat` reading the same files once into /dev/null in the same run,
// on a warm cache, with the wall time beside it; the journal's share is
// measured as its bytes per changed record, and the syncs that make an
// operation durable as the time of its end (the last batch, every changed
// file flushed, the entry marked done) and their count.
#pragma once
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bbsdata/records.h"
#include "journal/journal_change_hook.h"
#include "journal/undo_journal.h"
#include "dos/drives.h"
#include "terminal/terminal.h"
#include "sample_writer.h"
#include "startup/discovery.h"
#include "startup/global_state.h"
#include "startup/startup.h"
#include "child_run.h"

namespace bench {

namespace fs = std::filesystem;

// --smoke (scripts/test) makes them small and the base a passing one.
inline int BulkAreas = 2000;
inline int BulkFilesPerArea = 500;
inline int BulkChanged = 100000;
inline std::string BulkSmokeDir;       // not empty: the smoke run's base, removed at its end
constexpr uint16_t BulkPath = 3;       // the path the 100,000 files lie in
constexpr uint16_t BulkFreePath = 15;  // the sample leaves area and path 15 free
inline const std::string BulkUploader = "Bench Uploader";
inline const std::string BulkRenamed = "Renamed Uploader";

enum class Layout { Together, Scattered };

inline const char* LayoutName(Layout l) { return l == Layout::Together ? "together" : "scattered"; }

inline double CpuOf(int who) {
  rusage u{};
  getrusage(who, &u);
  return Seconds(u.ru_utime) + Seconds(u.ru_stime);
}

inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// What a piece of a run cost: CPU time (user + system) and wall time.
struct Cost {
  double cpu = 0, wall = 0;
  Cost& operator+=(const Cost& o) {
    cpu += o.cpu;
    wall += o.wall;
    return *this;
  }
};

// Measures this process from its making on.
struct Stopwatch {
  double cpu = CpuOf(RUSAGE_SELF), wall = WallNow();
  Cost Elapsed() const { return {CpuOf(RUSAGE_SELF) - cpu, WallNow() - wall}; }
};

// The medians of both.
inline Cost Median(const std::vector<Cost>& v) {
  std::vector<double> cpu, wall;
  for (const Cost& c : v) {
    cpu.push_back(c.cpu);
    wall.push_back(c.wall);
  }
  return {Median(cpu), Median(wall)};
}

// The syncs of the journaled runs: the journal's own, and the BBS files flushed before done.
struct SyncCounts {
  static inline uint64_t journal = 0, files = 0;
  // Counting starts (the step hook is set again after each reset of the program).
  static void Count() {
    JournalStepHook = [](JournalStep step, const std::string&) {
      if (step == JournalStep::JournalSynced) ++journal;
      if (step == JournalStep::DataSynced) ++files;
    };
  }
};

// CPU and wall time of one `cat FILES... > /dev/null`.
inline Cost CatSeconds(const std::vector<std::string>& files) {
  const double start = WallNow();
  std::vector<char*> argv{const_cast<char*>("cat")};
  for (const std::string& f : files) argv.push_back(const_cast<char*>(f.c_str()));
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    execvp("cat", argv.data());
    _exit(127);
  }
  int status = 0;
  rusage u{};
  wait4(child, &status, 0, &u);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "cat failed\n");
    std::exit(2);
  }
  return {Seconds(u.ru_utime) + Seconds(u.ru_stime), WallNow() - start};
}

// Whether file `g` of `total` (counted over the whole base in area order) is
// one of `wanted` files spread evenly.
inline bool EvenlyChosen(uint64_t g, uint64_t total, uint64_t wanted) {
  return (g + 1) * wanted / total != g * wanted / total;
}

struct BulkBase {
  Layout layout;
  fs::path dir;
  std::vector<std::string> headerFiles;  // every FLHnnnnn.BBS, sorted
  uint64_t files = 0;                    // records in them
  uint64_t shaped = 0;                   // of them in BulkPath with BulkUploader

  // Written once under /tmp and reused: writing a million files takes a while.
  explicit BulkBase(Layout l) : layout(l) {
    dir = (BulkSmokeDir.empty() ? std::string("/tmp/vardo-bulk-") : BulkSmokeDir + "/") +
          (l == Layout::Together ? "t" : "s");
    const fs::path marker = dir / "SHAPED.TXT";
    if (!fs::exists(marker)) {
      std::printf("writing the %s base (%d areas x %d files) to %s ...\n", LayoutName(l), BulkAreas, BulkFilesPerArea,
                  dir.c_str());
      std::fflush(stdout);
      fs::remove_all(dir);
      SampleOptions o;
      o.fileAreas = BulkAreas;
      o.filesPerArea = BulkFilesPerArea;
      o.diskFiles = false;  // only the lists are read: a million files on disk would cost inodes alone
      WriteSampleInstallation(dir.string(), o);
      FindHeaderFiles();
      Shape();
      std::ofstream(marker) << shaped << "\n";
    }
    FindHeaderFiles();
    std::ifstream(marker) >> shaped;
  }
  ~BulkBase() {
    if (!BulkSmokeDir.empty()) fs::remove_all(BulkSmokeDir);
  }

  void FindHeaderFiles() {
    headerFiles.clear();
    files = 0;
    for (const auto& sub : fs::directory_iterator(dir / SampleFileBaseDir))
      for (const auto& f : fs::directory_iterator(sub.path()))
        if (f.path().filename().string().rfind("FLH", 0) == 0) headerFiles.push_back(f.path().string());
    std::sort(headerFiles.begin(), headerFiles.end());
    for (const std::string& f : headerFiles) files += fs::file_size(f) / FileHeaderRecord::size;
  }

  // Puts BulkChanged files into BulkPath under BulkUploader.
  void Shape() {
    shaped = 0;
    uint64_t g = 0;
    for (const std::string& name : headerFiles) {
      std::vector<FileHeaderRecord> records(fs::file_size(name) / FileHeaderRecord::size);
      std::FILE* f = std::fopen(name.c_str(), "r+b");
      if (!f || std::fread(records.data(), FileHeaderRecord::size, records.size(), f) != records.size()) std::exit(2);
      for (FileHeaderRecord& r : records) {
        const bool chosen =
            layout == Layout::Together ? g < uint64_t(BulkChanged) : EvenlyChosen(g, files, BulkChanged);
        ++g;
        if (chosen) {
          r.setPathNumber(BulkPath);
          r.setUploader(BulkUploader);
          ++shaped;
        } else if (r.pathNumber() == BulkPath) {
          r.setPathNumber(1);
        }
      }
      std::rewind(f);
      if (std::fwrite(records.data(), FileHeaderRecord::size, records.size(), f) != records.size()) std::exit(2);
      std::fclose(f);
    }
  }

  // Puts the program on the installation as a start does, its journal in `state`.
  void Open() const {
    ResetGlobalState();
    UseHeadlessBackend();
    setenv("EZY", dir.c_str(), 1);
    DiscoverInstallation();
    DetectEnvironment((dir / "vardo").string());
  }
};

// Sizes of the files in a directory, by name.
inline std::map<std::string, uint64_t> FileSizes(const std::string& directory) {
  std::map<std::string, uint64_t> sizes;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(directory, ec))
    if (e.is_regular_file()) sizes[e.path().filename().string()] = e.file_size();
  return sizes;
}

// Bytes the journal directory grew by since `before`.
inline uint64_t JournalGrowth(const std::map<std::string, uint64_t>& before) {
  uint64_t grown = 0;
  for (const auto& [name, size] : FileSizes(JournalDirectory())) {
    auto it = before.find(name);
    const uint64_t was = it == before.end() ? 0 : it->second;
    if (size > was) grown += size - was;
  }
  return grown;
}

// The journal of a benchmark run goes to a directory of its own.
struct JournalHome {
  std::string dir;
  JournalHome() {
    char state[] = "/tmp/vardo-bench-state-XXXXXX";
    if (!mkdtemp(state)) std::exit(2);
    dir = state;
    setenv("XDG_STATE_HOME", dir.c_str(), 1);
  }
  ~JournalHome() { fs::remove_all(dir); }
};

// The command line of a bulk benchmark: [--runs N] [--layout together|scattered] [--smoke].
inline bool ParseBulkArgs(int argc, char** argv, const char* name, int& runs, std::vector<Layout>& layouts) {
  runs = 5;
  layouts = {Layout::Together, Layout::Scattered};
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--runs" && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--layout" && i + 1 < argc) {
      const std::string l = argv[++i];
      layouts = {l == "scattered" ? Layout::Scattered : Layout::Together};
    } else if (a == "--smoke") {
      // One run over 20 areas x 10 files of its own: that the benchmark runs.
      char smoke[] = "/tmp/vardo-bs-XXXXXX";
      if (!mkdtemp(smoke)) return false;
      BulkSmokeDir = smoke;
      BulkAreas = 20;
      BulkFilesPerArea = 10;
      BulkChanged = 100;
      runs = 1;
      layouts = {Layout::Together};
    } else {
      std::fprintf(stderr, "usage: %s [--runs N] [--layout together|scattered] [--smoke]\n", name);
      return false;
    }
  }
  return true;
}

// One line of a benchmark's table: a CPU time, its ratio to a reference's
// CPU time and its bar, and the wall time beside them.
inline bool Report(const char* what, const Cost& cost, const Cost& reference, const char* referenceName, double bar) {
  const double seconds = cost.cpu;
  const double ratio = reference.cpu > 0 ? seconds / reference.cpu : 0;
  std::printf("  %-44s %9.1f ms CPU %6.2fx %-12s %9.1f ms wall", what, seconds * 1e3, ratio, referenceName,
              cost.wall * 1e3);
  if (bar > 0) std::printf(" (bar %.1f: %s)", bar, ratio <= bar ? "met" : "NOT MET");
  std::printf("\n");
  return bar <= 0 || ratio <= bar;
}

}  // namespace bench
