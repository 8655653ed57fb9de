// `vardo check` over a large file base with every listed file on disk
// (2,000 areas x 500 files, and 1,000 x 200), against `cat` of the header
// files plus `ls -f` of every path directory in the same run: CPU time (user
// + system), warm cache, and the check's peak resident memory. The bars: at
// most 1.5 times the CPU of cat + ls, at most 64 MB. For comparison it also
// times one `ls -f` process per directory and a `find` that asks the size of
// every file (what a check of the sizes cannot do without). Exits with 1 when
// a bar is not met.
//
//   bench_file_base_check [--runs N] [--areas A --files F] [DIR]
//
// A base is written once into DIR (default /tmp/vardo-bench-check-AxF) and
// kept for later runs: a million sparse files take inodes but no disk space.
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

namespace fs = std::filesystem;

namespace {

constexpr double Bar = 1.5;
constexpr double MemoryBarMb = 64;

double Seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

struct ChildCost {
  double cpu = 0;
  double maxRssMb = 0;
  int status = -1;
};

// Runs argv with standard output and error to /dev/null; its CPU time and
// peak resident memory.
ChildCost Run(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) {
  std::fflush(stdout);  // the child's freopen must not send our buffered lines again
  const pid_t child = fork();
  if (child == 0) {
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(127);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage u{};
  wait4(child, &status, 0, &u);
  ChildCost c;
  c.cpu = Seconds(u.ru_utime) + Seconds(u.ru_stime);
  c.maxRssMb = double(u.ru_maxrss) / 1024.0;
  c.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return c;
}

std::string OwnDirectory() {
  char buf[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  const std::string exe = n > 0 ? std::string(buf, size_t(n)) : std::string("./x");
  return exe.substr(0, exe.rfind('/'));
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

struct Figures {
  double cat = 1e9, ls = 1e9, lsEach = 1e9, find = 1e9, check = 1e9, rss = 0;
  int status = -1;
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
  for (int r = 0; r < runs; ++r) {
    f.cat = std::min(f.cat, Run(cat).cpu);
    f.ls = std::min(f.ls, Run(ls).cpu);
    f.find = std::min(f.find, Run(find).cpu);
    const ChildCost c = Run(check, {ezy});
    f.check = std::min(f.check, c.cpu);
    f.rss = std::max(f.rss, c.maxRssMb);
    f.status = c.status;
  }
  double each = 0;
  for (const std::string& d : dirs) each += Run({"ls", "-f", d}).cpu;
  f.lsEach = each;
  std::printf("  %zu header files, %zu path directories\n", headers.size(), dirs.size());
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 3;
  std::vector<std::pair<int, int>> sizes{{2000, 500}, {1000, 200}};
  std::string dirArg;
  int areas = 0, files = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
    else if (a == "--areas" && i + 1 < argc) areas = std::atoi(argv[++i]);
    else if (a == "--files" && i + 1 < argc) files = std::atoi(argv[++i]);
    else dirArg = a;
  }
  if (areas > 0 && files > 0) sizes = {{areas, files}};
  // The check's own journal is never written (no fixes), but keep it apart anyway.
  char state[] = "/tmp/vardo-bench-state-XXXXXX";
  if (!mkdtemp(state)) return 2;
  setenv("XDG_STATE_HOME", state, 1);
  bool met = true;
  for (const auto& [a, f] : sizes) {
    const fs::path base = !dirArg.empty() && sizes.size() == 1
                              ? fs::path(dirArg)
                              : fs::path("/tmp/vardo-bench-check-" + std::to_string(a) + "x" + std::to_string(f));
    if (!fs::exists(base / "FILES.EZY")) {
      std::printf("writing the sample base (%d areas x %d files, every file on disk) to %s ...\n", a, f,
                  base.c_str());
      std::fflush(stdout);
      SampleOptions o;
      o.fileAreas = a;
      o.filesPerArea = f;
      o.diskFiles = true;
      o.plantFindings = false;
      WriteSampleInstallation(base.string(), o);
    }
    std::printf("%d areas x %d files (%s)\n", a, f, base.c_str());
    const Figures m = Measure(base, runs);
    const double ratio = m.check / (m.cat + m.ls);
    std::printf("  cat of the header files, CPU, best of %d:         %8.1f ms\n", runs, m.cat * 1e3);
    std::printf("  ls -f of every path directory (one ls), CPU:      %8.1f ms\n", m.ls * 1e3);
    std::printf("  ls -f of each path directory (one ls each), CPU:  %8.1f ms\n", m.lsEach * 1e3);
    std::printf("  find -printf %%s of every file (a stat each), CPU: %8.1f ms\n", m.find * 1e3);
    std::printf("  vardo check, CPU, best of %d:                     %8.1f ms (exit status %d)\n", runs,
                m.check * 1e3, m.status);
    std::printf("  ratio to cat + one ls -f: %.2f (bar %.1f): %s\n", ratio, Bar, ratio <= Bar ? "met" : "NOT MET");
    std::printf("  ratio to cat + ls -f of each directory: %.2f\n", m.check / (m.cat + m.lsEach));
    std::printf("  ratio to cat + find with a stat of each file: %.2f\n", m.check / (m.cat + m.find));
    std::printf("  peak resident memory of vardo check: %.1f MB (bar %.0f MB): %s\n", m.rss, MemoryBarMb,
                m.rss <= MemoryBarMb ? "met" : "NOT MET");
    met = met && ratio <= Bar && m.rss <= MemoryBarMb;
  }
  fs::remove_all(state);
  return met ? 0 : 1;
}
