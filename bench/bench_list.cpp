// `vardo list` over the large file base (2,000 areas x 500 files, a million
// entries), as text and as the HTML page, its output to /dev/null, against
// `cat` of every header and text file of the base into /dev/null: CPU time
// (user + system), warm cache, best of the runs, and peak resident memory.
// The bars: at most 1.5 times cat, and memory that does not grow with the
// base (at most 16 MB). Exits with 1 when a bar is not met.
//
//   bench_list [--runs N] [--smoke] [DIR]
//
// The base is written once into DIR (default /tmp/vardo-bench-find-2000x500,
// which bench_find_duplicates shares) and kept for later runs.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "sample_writer.h"
#include "child_run.h"

namespace fs = std::filesystem;

namespace {

constexpr int Areas = 2000, FilesPerArea = 500;
constexpr double CpuBar = 1.5, MemoryBarMb = 16;

struct Cost {
  double cpu = 1e9, rssMb = 0;
};

// Runs argv with its output to /dev/null; its CPU time and peak memory, and
// whether it ended well.
Cost Run(const std::vector<std::string>& args, bool& ran) {
  const bench::ChildCost c = bench::RunChild(args);
  if (c.status != 0) {
    std::printf("  (%s ended with status %d)\n", args[1].c_str(), c.status);
    ran = false;
  }
  return {c.cpu, c.maxRssMb};
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  bool smoke = false;
  fs::path base = "/tmp/vardo-bench-find-" + std::to_string(Areas) + "x" + std::to_string(FilesPerArea);
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--runs" && i + 1 < argc)
      runs = std::max(1, std::atoi(argv[++i]));
    else if (a == "--smoke")
      smoke = true;
    else
      base = a;
  }
  char state[] = "/tmp/vardo-bl-XXXXXX";  // short: the smoke base lies in it
  if (!mkdtemp(state)) return 2;
  setenv("XDG_STATE_HOME", state, 1);
  // --smoke: one run over a small base of its own, only to see that it runs.
  const int areas = smoke ? 20 : Areas, filesPerArea = smoke ? 50 : FilesPerArea;
  if (smoke) {
    base = fs::path(state) / "list";
    runs = 1;
  }
  if (!fs::exists(base / "FILES.EZY")) {
    std::printf("writing the sample base (%d areas x %d files) to %s ...\n", areas, filesPerArea, base.c_str());
    std::fflush(stdout);
    SampleOptions o;
    o.fileAreas = areas;
    o.filesPerArea = filesPerArea;
    WriteSampleInstallation(base.string(), o);
  }
  setenv("EZY", base.c_str(), 1);
  const std::string vardo = bench::OwnDirectory() + "/vardo";
  std::vector<std::string> cat{"cat"};
  uint64_t bytes = 0;
  for (const auto& sub : fs::directory_iterator(base / SampleFileBaseDir))
    for (const auto& f : fs::directory_iterator(sub.path())) {
      const std::string name = f.path().filename().string();
      if (name.rfind("FLH", 0) != 0 && name.rfind("FLT", 0) != 0) continue;
      cat.push_back(f.path().string());
      bytes += uint64_t(f.file_size());
    }
  std::sort(cat.begin() + 1, cat.end());
  const std::vector<std::string> text{vardo, "list"}, html{vardo, "list", "--html"};
  bool ran = true;
  Run(cat, ran);  // warm
  Run(text, ran);
  Cost catBest, textBest, htmlBest;
  const auto take = [](Cost& best, const Cost& c) {
    best.cpu = std::min(best.cpu, c.cpu);
    best.rssMb = std::max(best.rssMb, c.rssMb);
  };
  for (int r = 0; r < runs; ++r) {
    take(catBest, Run(cat, ran));
    take(textBest, Run(text, ran));
    take(htmlBest, Run(html, ran));
  }
  std::printf("%d areas x %d files (%s): %zu header and text files, %.0f MB\n", areas, filesPerArea, base.c_str(),
              cat.size() - 1, double(bytes) / 1e6);
  std::printf("  %-36s %8.1f ms\n", "cat of them, best of runs", catBest.cpu * 1e3);
  bool met = true;
  for (const auto& [what, c] : {std::pair{"vardo list", textBest}, std::pair{"vardo list --html", htmlBest}}) {
    const double ratio = c.cpu / catBest.cpu;
    const bool ok = ratio <= CpuBar && c.rssMb <= MemoryBarMb;
    std::printf("  %-36s %8.1f ms  %5.2f x (bar %.1f)  peak %.1f MB (bar %.0f MB): %s\n", what, c.cpu * 1e3, ratio,
                CpuBar, c.rssMb, MemoryBarMb, ok ? "met" : "NOT MET");
    met &= ok;
  }
  fs::remove_all(state);
  // 2: a run failed (also in the smoke run, which judges no bar); 1: a bar not met.
  if (!ran) return 2;
  return smoke || met ? 0 : 1;
}
