// The record editor on a pseudo-terminal: CPU per key, presenting included,
// over a walk through the fields of a file area and an edit of its name.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "pty_rig.h"

namespace {

using namespace bench;

// The description files are built beside the benchmarks.
std::string OwnDirectory() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  std::string exe = n > 0 ? std::string(buf, size_t(n)) : std::string("./x");
  return exe.substr(0, exe.rfind('/'));
}

std::vector<std::string> EditorWalk() {
  std::vector<std::string> keys{Enter, Down, "E"};  // the second area's record
  for (int i = 0; i < 40; ++i) keys.push_back(Down);
  keys.push_back(PgDn);
  keys.push_back(End);
  for (int i = 0; i < 10; ++i) keys.push_back(Up);
  keys.push_back(PgUp);
  keys.push_back(Home);
  keys.push_back(Enter);  // the name in the line editor
  for (const char* k : {"\x7f", "\x7f", "X", "Y", "Z", "\x1b[D", "\x1b[C"}) keys.push_back(k);
  keys.push_back(Enter);
  keys.push_back(Esc);
  keys.push_back(F10);
  return keys;
}

void RecordEditorCpuPerKey(benchmark::State& state) {
  Rig rig(OwnDirectory());
  MeasurePerKey(state, rig, EditorWalk(), FileManager);
}
BENCHMARK(RecordEditorCpuPerKey)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
