// The start-up before the first frame, headless: the data pack decoded, the
// frame buffer, the audio objects with the module loaded, the display opened
// and every part's set-up (what the timedemo's "start-up" figure counts),
// without the one-second pause. Runs in the build folder, where the
// generated data pack is.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include "display/mode_search.h"
#include "platform/platform.h"
#include "resources/data_pack.h"
#include "shell/setup_dialog.h"
#include "shell/timeline.h"
#include "shell/winmain.h"

namespace {

void BM_StartUp(benchmark::State& state) {
  if (chdir(KAVLAN_BUILD_DIR) != 0) {
    state.SkipWithError("the build folder cannot be entered");
    return;
  }
  platform::SelectBackend(platform::Backend::Headless);
  shell::g_setup.display_mode = display::kWindowed;
  shell::g_setup.bit_depth = 32;
  for (auto _ : state) {
    resources::OpenPack(resources::kPackFileName);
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
