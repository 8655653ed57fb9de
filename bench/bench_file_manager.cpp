// The file manager on a pseudo-terminal: CPU per key including presenting,
// and the bytes one pane scroll sends compared with a full repaint.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "panes/managers.h"
#include "panes/pane.h"
#include "platform/keyboard.h"
#include "platform/terminal.h"
#include "sample_writer.h"
#include "screen/screen_ops.h"
#include "startup/discovery.h"
#include "startup/global_state.h"
#include "startup/startup.h"

namespace {

const std::string Down = "\x1b[B", Up = "\x1b[A", PgDn = "\x1b[6~", PgUp = "\x1b[5~", Home = "\x1b[H",
                  End = "\x1b[F", F10 = "\x1b[21~", Enter = "\r", Tab = "\t";

// A sample installation and a terminal session on a pty whose other side a
// helper thread reads (as a terminal would) and types keys into, one at a
// time with a pause, so that every key is handled on its own, bar and details
// included, and not as typed-ahead input.
struct Rig {
  std::filesystem::path dir;
  int master = -1;
  int slave = -1;
  bool ok = false;

  Rig() {
    char tmpl[] = "/tmp/vardo-bench-XXXXXX";
    dir = mkdtemp(tmpl);
    WriteSampleInstallation(dir.string(), SampleOptions{});
    setenv("EZY", dir.c_str(), 1);
    setenv("PLOVER", "1", 1);
    setenv("TERM", "xterm-256color", 1);
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
    slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    if (slave < 0) return;
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    ioctl(master, TIOCSWINSZ, &ws);
    ResetGlobalState();
    DiscoverInstallation();
    DetectEnvironment((dir / "vardo").string());
    ok = StartTerminalSessionOn(slave, slave);
  }
  ~Rig() {
    EndTerminalSession();
    if (slave >= 0) close(slave);
    if (master >= 0) close(master);
    std::filesystem::remove_all(dir);
  }

  // Runs the file manager from the main screen on the keys; returns the CPU
  // time of this thread and the bytes sent to the terminal.
  void Run(const std::vector<std::string>& keys, double& cpuSeconds, size_t& bytes) {
    std::atomic<bool> done{false};
    std::thread terminal([&] {
      char buf[65536];
      size_t next = 0;
      while (!done) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 2) > 0) {
          while (read(master, buf, sizeof buf) > 0) {
            pollfd q{master, POLLIN, 0};
            if (poll(&q, 1, 0) <= 0) break;
          }
          continue;
        }
        // Quiet for 2 ms: the program waits for a key.
        if (next < keys.size()) {
          ssize_t w = write(master, keys[next].data(), keys[next].size());
          (void)w;
          ++next;
        }
      }
    });
    ShowScreenImage(TitleScreen);
    ClearStatusArea();
    ForceFullRepaint();
    PresentNow();
    size_t before = TerminalBytesWritten();
    timespec t0{}, t1{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t0);
    FileManager();
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t1);
    bytes = TerminalBytesWritten() - before;
    done = true;
    terminal.join();
    cpuSeconds = double(t1.tv_sec - t0.tv_sec) + double(t1.tv_nsec - t0.tv_nsec) / 1e9;
  }
};

std::vector<std::string> KeyWalk() {
  std::vector<std::string> keys{Enter};  // into the areas
  for (int i = 0; i < 30; ++i) keys.push_back(Down);
  for (int i = 0; i < 3; ++i) keys.push_back(PgDn);
  keys.push_back(End);
  for (int i = 0; i < 12; ++i) keys.push_back(Up);
  keys.push_back(PgUp);
  keys.push_back(Home);
  keys.push_back(Enter);  // the file list of area 1
  for (int i = 0; i < 11; ++i) keys.push_back(Down);
  keys.push_back(Tab);
  for (int i = 0; i < 5; ++i) keys.push_back(Down);
  keys.push_back(F10);
  return keys;
}

void FileManagerCpuPerKey(benchmark::State& state) {
  Rig rig;
  if (!rig.ok) {
    state.SkipWithError(TerminalSessionError().c_str());
    return;
  }
  std::vector<std::string> keys = KeyWalk();
  double cpu = 0;
  size_t bytes = 0;
  for (auto _ : state) {
    double c;
    size_t b;
    rig.Run(keys, c, b);
    cpu += c;
    bytes += b;
    state.SetIterationTime(c);
  }
  double runs = double(state.iterations());
  state.counters["cpu_us_per_key"] = cpu / runs / double(keys.size()) * 1e6;
  state.counters["bytes_per_key"] = double(bytes) / runs / double(keys.size());
}
BENCHMARK(FileManagerCpuPerKey)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void PaneScrollBytesVsFullRepaint(benchmark::State& state) {
  Rig rig;
  if (!rig.ok) {
    state.SkipWithError(TerminalSessionError().c_str());
    return;
  }
  std::vector<std::string> toLastLine{Enter};
  for (int i = 0; i < 9; ++i) toLastLine.push_back(Down);
  std::vector<std::string> oneScroll = toLastLine;
  oneScroll.push_back(Down);
  toLastLine.push_back(F10);
  oneScroll.push_back(F10);
  size_t scroll = 0, full = 0;
  for (auto _ : state) {
    ResetPanes();
    Panes[0].column = 2;
    Panes[1].column = 42;
    double cpu;
    size_t a, b;
    rig.Run(toLastLine, cpu, a);
    ResetPanes();
    Panes[0].column = 2;
    Panes[1].column = 42;
    rig.Run(oneScroll, cpu, b);
    scroll = b - a;
    size_t before = TerminalBytesWritten();
    ForceFullRepaint();
    PresentNow();
    full = TerminalBytesWritten() - before;
    state.SetIterationTime(cpu);
  }
  state.counters["scroll_bytes"] = double(scroll);
  state.counters["full_repaint_bytes"] = double(full);
  state.counters["scroll_share"] = full ? double(scroll) / double(full) : 0;
}
BENCHMARK(PaneScrollBytesVsFullRepaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
