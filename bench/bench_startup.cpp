// Start-up to the title screen on the sample installation, in-process on the
// headless screen (discovery, environment detection, the title screen image).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "terminal/key_script.h"
#include "terminal/keyboard.h"
#include "terminal/terminal.h"
#include "sample_writer.h"
#include "startup/exit_lines.h"
#include "startup/global_state.h"
#include "startup/startup.h"

static void StartupToTitleScreen(benchmark::State& state) {
  char tmpl[] = "/tmp/vardo-bench-XXXXXX";
  std::filesystem::path dir = mkdtemp(tmpl);
  WriteSampleInstallation(dir.string(), SampleOptions{});
  setenv("EZY", dir.c_str(), 1);
  setenv("PLOVER", "1", 1);
  UseHeadlessBackend();
  for (auto _ : state) {
    ResetGlobalState();
    try {
      RunVardo((dir / "vardo").string(), {});
    } catch (const KeyScriptExhausted&) {
      // the main menu is waiting: the title screen is up
    }
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(StartupToTitleScreen)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
