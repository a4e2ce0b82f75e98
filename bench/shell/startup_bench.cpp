// The start-up before the first frame, headless: the data pack decoded, the
// frame buffer, the audio objects with the module loaded, the display opened
// and every part's set-up (what the timedemo's "start-up" figure counts),
// without the one-second pause. Runs in the build folder, where the
// generated data pack is.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include "platform/platform.h"
#include "shell/setup_dialog.h"
#include "shell/subsystem_hooks.h"
#include "shell/timeline.h"
#include "shell/winmain.h"

namespace {

void BM_StartUp(benchmark::State& state) {
  if (chdir(KAVLAN_BUILD_DIR) != 0) {
    state.SkipWithError("the build folder cannot be entered");
    return;
  }
  platform::SelectBackend(platform::Backend::Headless);
  shell::g_display_mode_choice = 32;
  shell::g_bit_depth = 32;
  for (auto _ : state) {
    shell::OpenDataPack();
    if (!shell::StartUp()) {
      state.SkipWithError("the start-up failed (is the data generated?)");
      return;
    }
    shell::RunSetUps(shell::SetUps());
    state.PauseTiming();
    shell::ShutDown();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartUp)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
