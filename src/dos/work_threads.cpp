// The work threads' number: the environment's, else the process's cores up to 8.
#include "dos/work_threads.h"

#include <sched.h>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr unsigned MaxThreads = 8, MostAsked = 64;

}  // namespace

unsigned WorkThreadCount() {
  if (const char* asked = std::getenv("VARDO_THREADS"); asked && *asked) {
    char* end = nullptr;
    const long n = std::strtol(asked, &end, 10);
    if (*end == '\0' && n >= 1) return unsigned(std::min<long>(n, MostAsked));
  }
  cpu_set_t set;
  CPU_ZERO(&set);
  const int cores = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
  return std::clamp(unsigned(cores), 1u, MaxThreads);
}
