// `vardo check` over a large file base with every listed file on disk
// (2,000 areas x 500 files, and 1,000 x 200), against what reading the same
// takes without it: `cat` of the header files plus `find -printf %s` of every
// path directory (a stat of each file, as the check makes), one process
// each, in the same run. Wall and CPU time (user + system), warm cache,
// medians, and the check's peak resident memory; the check with its worker
// threads (as it runs) and with VARDO_THREADS=1. The bars, with C the cores
// this process may use, at most 8:
//   CPU   at most 1.25 times that of cat + find
//   wall  at most 1.2 / C + 0.25 times that of cat + find
//   peak memory at most 64 MB
// `ls -f` of every directory (one process) is printed beside them. Exits
// with 1 when a bar is not met.
//
//   bench_file_base_check [--runs N] [--areas A --files F] [--smoke] [DIR]
//
// A base is written once into DIR (default /tmp/vardo-bench-check-AxF) and
// kept for later runs: a million sparse files take inodes but no disk space.
// --smoke: one run over a small base of its own (removed afterwards), no bar.
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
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

constexpr double CpuBar = 1.25, MemoryBarMb = 64;

using bench::ChildCost;
using bench::OwnDirectory;

ChildCost Run(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
  return bench::RunChild(args, env);
}

std::vector<std::string> Listed(const fs::path& dir, bool wantDirectories, const char* prefix) {
  std::vector<std::string> out;
  if (!fs::exists(dir)) return out;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (wantDirectories != e.is_directory()) continue;
    if (prefix && e.path().filename().string().rfind(prefix, 0) != 0) continue;
    out.push_back(e.path().string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

unsigned Cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  return sched_getaffinity(0, sizeof set, &set) == 0 ? unsigned(CPU_COUNT(&set)) : 1u;
}

// Medians of the runs of one command.
struct Median {
  std::vector<double> cpu, wall;
  double rss = 0;
  int status = -1;
  void Take(const ChildCost& c) {
    cpu.push_back(c.cpu);
    wall.push_back(c.wall);
    rss = std::max(rss, c.maxRssMb);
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

struct Figures {
  Median cat, ls, find, check, checkOne;
  size_t headers = 0, dirs = 0;
};

Figures Measure(const fs::path& base, int runs) {
  std::vector<std::string> headers, dirs;
  for (const std::string& sub : Listed(base / SampleFileBaseDir, true, "AREA"))
    for (const std::string& f : Listed(sub, false, "FLH")) headers.push_back(f);
  for (const char* top : {"FILES", "CDROM"})
    for (const std::string& d : Listed(base / top, true, nullptr)) dirs.push_back(d);

  std::vector<std::string> cat{"cat"}, ls{"ls", "-f"}, find{"find"};
  cat.insert(cat.end(), headers.begin(), headers.end());
  ls.insert(ls.end(), dirs.begin(), dirs.end());
  find.insert(find.end(), dirs.begin(), dirs.end());
  for (const char* a : {"-maxdepth", "1", "-type", "f", "-printf", "%s\n"}) find.push_back(a);
  const std::string ezy = "EZY=" + base.string();
  const std::vector<std::string> check{OwnDirectory() + "/vardo", "check"};

  // Warm: every file and directory read once.
  Run(cat);
  Run(ls);
  Run(find);
  Run(check, {ezy});
  Figures f;
  f.headers = headers.size();
  f.dirs = dirs.size();
  for (int r = 0; r < runs; ++r) {
    f.cat.Take(Run(cat));
    f.ls.Take(Run(ls));
    f.find.Take(Run(find));
    f.check.Take(Run(check, {ezy}));
    f.checkOne.Take(Run(check, {ezy, "VARDO_THREADS=1"}));
  }
  return f;
}

void Line(const char* what, const Median& m) {
  std::printf("  %-44s wall %8.1f ms  CPU %8.1f ms\n", what, m.Wall() * 1e3, m.Cpu() * 1e3);
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  std::vector<std::pair<int, int>> sizes{{2000, 500}, {1000, 200}};
  std::string dirArg;
  int areas = 0, files = 0;
  bool smoke = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--runs" && i + 1 < argc)
      runs = std::max(1, std::atoi(argv[++i]));
    else if (a == "--areas" && i + 1 < argc)
      areas = std::atoi(argv[++i]);
    else if (a == "--files" && i + 1 < argc)
      files = std::atoi(argv[++i]);
    else if (a == "--smoke")
      smoke = true;
    else
      dirArg = a;
  }
  if (areas > 0 && files > 0) sizes = {{areas, files}};
  char state[] = "/tmp/vardo-bs-XXXXXX";  // short: the smoke bases lie in it
  if (!mkdtemp(state)) return 2;
  // The check's own journal is never written (no fixes), but keep it apart anyway.
  setenv("XDG_STATE_HOME", state, 1);
  std::string smokeBase;
  if (smoke) {
    sizes = {{20, 10}};
    runs = 1;
    smokeBase = std::string(state) + "/base";
  }
  const unsigned threads = std::min(Cores(), 8u);
  const double wallBar = 1.2 / threads + 0.25;
  bool met = true, ran = true;
  for (const auto& [a, f] : sizes) {
    const fs::path base = smoke ? fs::path(smokeBase)
                          : !dirArg.empty() && sizes.size() == 1
                              ? fs::path(dirArg)
                              : fs::path("/tmp/vardo-bench-check-" + std::to_string(a) + "x" + std::to_string(f));
    if (!fs::exists(base / "FILES.EZY")) {
      std::printf("writing the sample base (%d areas x %d files, every file on disk) to %s ...\n", a, f, base.c_str());
      std::fflush(stdout);
      SampleOptions o;
      o.fileAreas = a;
      o.filesPerArea = f;
      o.diskFiles = true;
      o.plantFindings = false;
      WriteSampleInstallation(base.string(), o);
    }
    const Figures m = Measure(base, runs);
    std::printf("%d areas x %d files (%s): %zu header files, %zu path directories; warm cache, median of %d\n", a, f,
                base.c_str(), m.headers, m.dirs, runs);
    Line("cat of the header files", m.cat);
    Line("find -printf %s of every path directory", m.find);
    Line("ls -f of every path directory (one ls)", m.ls);
    Line("vardo check (threads as it runs)", m.check);
    Line("vardo check, VARDO_THREADS=1", m.checkOne);
    const double refCpu = m.cat.Cpu() + m.find.Cpu(), refWall = m.cat.Wall() + m.find.Wall();
    const double cpuRatio = m.check.Cpu() / refCpu, wallRatio = m.check.Wall() / refWall;
    std::printf("  CPU  to cat + find: %.2f (bar %.2f): %s\n", cpuRatio, CpuBar,
                cpuRatio <= CpuBar ? "met" : "NOT MET");
    std::printf("  wall to cat + find: %.2f (bar 1.2/%u + 0.25 = %.2f): %s\n", wallRatio, threads, wallBar,
                wallRatio <= wallBar ? "met" : "NOT MET");
    std::printf("  with one thread: CPU %.2f, wall %.2f of cat + find\n", m.checkOne.Cpu() / refCpu,
                m.checkOne.Wall() / refWall);
    std::printf("  peak resident memory of vardo check: %.1f MB (bar %.0f MB): %s\n", m.check.rss, MemoryBarMb,
                m.check.rss <= MemoryBarMb ? "met" : "NOT MET");
    met = met && cpuRatio <= CpuBar && wallRatio <= wallBar && m.check.rss <= MemoryBarMb;
    // The check's own exit status: 0 clean, 1 findings; anything else failed.
    for (const auto* run : {&m.check, &m.checkOne}) ran = ran && run->status >= 0 && run->status <= 1;
  }
  fs::remove_all(state);
  // 2: a run failed (also in the smoke run, which judges no bar); 1: a bar not met.
  if (!ran) return 2;
  return smoke || met ? 0 : 1;
}
