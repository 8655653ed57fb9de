// A terminal session on a pseudo-terminal for the benchmarks: a sample
// installation, and a thread on the other side that reads what the program
// sends and types the next key whenever the program waits for one: it has
// gone quiet, its thread sleeps and it has read every key typed so far. On a
// busy machine a pause in the output alone is no sign of waiting, and a key
// typed too early (an Esc that runs into the next key) had left the program
// waiting for keys that never came. Once every key is typed, a program still
// waiting is sent Esc and F10 until it ends; the runs say how many it took.
#pragma once
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "managers/managers.h"
#include "terminal/keyboard.h"
#include "terminal/terminal.h"
#include "sample_writer.h"
#include "screen/screen_ops.h"
#include "startup/discovery.h"
#include "startup/global_state.h"
#include "startup/startup.h"

namespace bench {

// Terminal key sequences of an xterm.
inline const std::string Down = "\x1b[B", Up = "\x1b[A", PgDn = "\x1b[6~", PgUp = "\x1b[5~", Home = "\x1b[H",
                         End = "\x1b[F", F10 = "\x1b[21~", Enter = "\r", Tab = "\t", Esc = "\x1b";

// A sample installation and a terminal session on a pty whose other side a
// helper thread reads (as a terminal would) and types keys into, one at a
// time with a pause, so that every key is handled on its own, bar and details
// included, and not as typed-ahead input.
// Whether thread `tid` of this process sleeps (in a wait, not running).
inline bool Sleeping(pid_t tid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/self/task/%d/stat", int(tid));
  FILE* f = std::fopen(path, "r");
  if (!f) return true;
  char buf[512];
  const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  buf[n] = '\0';
  // "pid (comm) S ...": the state follows the last ')'.
  const char* close = std::strrchr(buf, ')');
  return close && close[1] == ' ' && close[2] == 'S';
}

struct Rig {
  std::filesystem::path dir;
  int master = -1;
  int slave = -1;
  bool ok = false;
  std::string error;     // why the session did not start
  size_t extraKeys = 0;  // Esc and F10 sent after the last key to end a run

  // programDir: where the program is taken to lie (its description files); "" for the sample's directory.
  explicit Rig(const std::string& programDir = "", const SampleOptions& sample = SampleOptions{}) {
    char tmpl[] = "/tmp/vardo-bench-XXXXXX";
    dir = mkdtemp(tmpl);
    WriteSampleInstallation(dir.string(), sample);
    setenv("EZY", dir.c_str(), 1);
    setenv("PLOVER", "1", 1);
    setenv("TERM", "xterm-256color", 1);
    setenv("LC_ALL", "C.UTF-8", 1);  // the glyphs as a UTF-8 terminal gets them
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
    DetectEnvironment((programDir.empty() ? dir.string() : programDir) + "/vardo");
    ok = StartTerminalSessionOn(slave, slave, &error);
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
    Run(keys, FileManager, cpuSeconds, bytes);
  }

  void Run(const std::vector<std::string>& keys, void (*manager)(), double& cpuSeconds, size_t& bytes) {
    std::atomic<bool> done{false};
    const pid_t program = pid_t(syscall(SYS_gettid));
    std::thread terminal([&] {
      char buf[65536];
      size_t next = 0, quietRounds = 0;
      while (!done) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 2) > 0) {
          while (read(master, buf, sizeof buf) > 0) {
            pollfd q{master, POLLIN, 0};
            if (poll(&q, 1, 0) <= 0) break;
          }
          quietRounds = 0;
          continue;
        }
        // Quiet for 2 ms, asleep, every key read: the program waits for a key.
        int unread = 0;
        ioctl(slave, FIONREAD, &unread);
        if (unread > 0 || !Sleeping(program)) continue;
        std::string key;
        if (next < keys.size()) {
          key = keys[next++];
        } else if (++quietRounds % 100 == 0) {
          // Every key typed and still waiting (some 200 ms): end it.
          key = extraKeys % 2 ? F10 : Esc;
          ++extraKeys;
        } else {
          continue;
        }
        ssize_t w = write(master, key.data(), key.size());
        (void)w;
        // A lone Esc is only Esc once nothing follows it for a while.
        if (key == Esc) usleep(150000);
      }
    });
    ShowScreenImage(TitleScreen);
    ClearStatusArea();
    ForceFullRepaint();
    PresentNow();
    size_t before = TerminalBytesWritten();
    timespec t0{}, t1{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t0);
    manager();
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t1);
    bytes = TerminalBytesWritten() - before;
    done = true;
    terminal.join();
    cpuSeconds = double(t1.tv_sec - t0.tv_sec) + double(t1.tv_nsec - t0.tv_nsec) / 1e9;
  }
};

// Runs the keys through `manager` once per iteration and reports CPU time
// and terminal bytes per key.
inline void MeasurePerKey(benchmark::State& state, Rig& rig, const std::vector<std::string>& keys, void (*manager)()) {
  if (!rig.ok) {
    state.SkipWithError(rig.error.c_str());
    return;
  }
  double cpu = 0;
  size_t bytes = 0;
  for (auto _ : state) {
    double c;
    size_t b;
    rig.Run(keys, manager, c, b);
    cpu += c;
    bytes += b;
    state.SetIterationTime(c);
  }
  double runs = double(state.iterations());
  state.counters["cpu_us_per_key"] = cpu / runs / double(keys.size()) * 1e6;
  state.counters["bytes_per_key"] = double(bytes) / runs / double(keys.size());
  // Not 0: the keys did not end the run, which then holds the keys that did.
  state.counters["extra_keys"] = double(rig.extraKeys);
}

}  // namespace bench
