// The file manager on a pseudo-terminal: CPU per key including presenting,
// and the bytes one pane scroll sends compared with a full repaint.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "panes/pane.h"
#include "pty_rig.h"

namespace {

using namespace bench;

constexpr int LargeFileList = 12000;
constexpr int KeysInLargeList = 400;

// The walk is 68 keys long. It ends with F10, as the walks of the other benchmarks here do, so
// that a run finishes by its own keys.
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
  MeasurePerKey(state, rig, KeyWalk(), FileManager);
}
BENCHMARK(FileManagerCpuPerKey)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void PaneScrollBytesVsFullRepaint(benchmark::State& state) {
  Rig rig;
  if (!rig.ok) {
    state.SkipWithError(rig.error.c_str());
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

// CPU of one key in a file list of 12,000 entries, presenting included: the
// walk with the keys less the same walk without them, over the keys.
void KeyInLargeFileList(benchmark::State& state, const std::string& key) {
  SampleOptions large;
  large.fileAreas = 3;
  large.filesPerArea = LargeFileList;
  Rig rig("", large);
  if (!rig.ok) {
    state.SkipWithError(rig.error.c_str());
    return;
  }
  const std::vector<std::string> into{Enter, Enter};  // the areas, then the file list of area 1
  std::vector<std::string> without = into, with = into;
  for (int i = 0; i < KeysInLargeList; ++i) with.push_back(key);
  without.push_back(F10);
  with.push_back(F10);
  std::vector<double> perKey;
  for (auto _ : state) {
    double a = 0, b = 0;
    size_t bytes = 0;
    ResetPanes();
    Panes[0].column = 2;
    Panes[1].column = 42;
    rig.Run(without, a, bytes);
    ResetPanes();
    Panes[0].column = 2;
    Panes[1].column = 42;
    rig.Run(with, b, bytes);
    perKey.push_back((b - a) / KeysInLargeList);
    state.SetIterationTime(b - a);
  }
  std::sort(perKey.begin(), perKey.end());
  state.counters["cpu_us_per_key"] = perKey[perKey.size() / 2] * 1e6;
}
BENCHMARK_CAPTURE(KeyInLargeFileList, Down, Down)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK_CAPTURE(KeyInLargeFileList, PgDn, PgDn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

}  // namespace

BENCHMARK_MAIN();
