// A benchmark's child processes, run and measured from fork to wait4: CPU
// time (user + system), wall time, peak resident memory and exit status.
#pragma once
#include <limits.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace bench {

inline double Seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

inline double WallNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct ChildCost {
  double cpu = 0;
  double maxRssMb = 0;
  int status = -1;  // the exit status; -1 when killed by a signal
  double wall = 0;
};

// Waits for a child started at `start` (WallNow) and tells what it cost.
inline ChildCost Waited(pid_t child, double start) {
  int status = 0;
  rusage u{};
  wait4(child, &status, 0, &u);
  return {Seconds(u.ru_utime) + Seconds(u.ru_stime), double(u.ru_maxrss) / 1024.0,
          WIFEXITED(status) ? WEXITSTATUS(status) : -1, WallNow() - start};
}

// Runs argv with `env` (NAME=VALUE) added, its standard output to `out` and
// its errors to /dev/null.
inline ChildCost RunChild(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                          const std::string& out = "/dev/null") {
  std::fflush(stdout);  // the child's freopen must not send our buffered lines again
  const double start = WallNow();
  const pid_t child = fork();
  if (child == 0) {
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    if (!freopen(out.c_str(), "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(127);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  return Waited(child, start);
}

// The directory of the running benchmark, where the build put vardo too.
inline std::string OwnDirectory() {
  char buf[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  const std::string exe = n > 0 ? std::string(buf, size_t(n)) : std::string("./x");
  return exe.substr(0, exe.rfind('/'));
}

}  // namespace bench
