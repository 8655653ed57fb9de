// The file manager on a pseudo-terminal: CPU per key including presenting,
// and the bytes one pane scroll sends compared with a full repaint.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "panes/pane.h"
#include "pty_rig.h"

namespace {

using namespace bench;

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
