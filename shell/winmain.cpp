#include "shell/winmain.h"

#include <cstdio>
#include <vector>

#include "display/display.h"
#include "display/frame_buffer.h"
#include "display/frame_loop.h"
#include "display/mode_search.h"
#include "platform/platform.h"
#include "platform/video.h"
#include "resources/data_pack.h"
#include "shell/music_startup.h"
#include "shell/setup_dialog.h"
#include "shell/timeline.h"

namespace shell {
namespace {

void PrintPartCosts(const std::vector<PartCost>& costs) {
  std::printf("%-14s %8s %10s %9s\n", "part", "frames", "ms/frame", "fps");
  for (const PartCost& cost : costs) {
    const double per_frame = cost.frames ? cost.seconds / cost.frames : 0.0;
    std::printf("%-14s %8u %10.3f %9.1f\n", cost.name, cost.frames, per_frame * 1000.0,
                per_frame > 0.0 ? 1.0 / per_frame : 0.0);
  }
}

}  // namespace

int WinMain(const LaunchOptions& launch) {
  // "ruvkorg.dat" from the current folder, decoded into memory; without it
  // every file is read from disk.
  resources::OpenPack(resources::kPackFileName);

  g_setup.result = kDialogOpen;
  if (launch.show_dialog) {
    if (RunSetupDialog() < 0) {
      std::fprintf(stderr, "kavlan: the setup dialog cannot be shown\n");
      return 1;
    }
    if (g_setup.result != kDialogAccepted) return 0;
  } else {
    g_setup.display_mode = launch.display_mode_choice;
    g_setup.bit_depth = launch.bit_depth;
    g_setup.result = kDialogAccepted;
  }

  if (!StartUp()) return 1;

  RunSetUps(SetUps());
  platform::Sleep(1000);
  if (!StartMusicPlayback()) return 1;

  std::vector<PartCost> costs;
  display::SetPartFrameBudget(launch.timedemo ? launch.timedemo_frames : 0);
  RunTimeline(Timeline(), &costs);
  ShutDown();
  if (launch.timedemo) PrintPartCosts(costs);
  return 0;
}

bool StartUp() {
  // The pixel routines, rasterisers and mixer are portable code with the same
  // arithmetic: there is no processor path to enable and no code to patch.

  // A window is always 32 bits, whatever the dialog said.
  if (g_setup.display_mode & display::kWindowed) g_setup.bit_depth = 32;
  display::AllocateFrameBuffer();

  // The module is loaded before the display opens.
  if (!CreateMusicAudio()) return false;

  if (display::DisplayOpen(display::kFrameWidth, display::kFrameHeight, g_setup.bit_depth,
                           g_setup.display_mode) != 0) {
    platform::ShowMessage("Not enough", "Videocard");
    return false;
  }
  platform::ShowCursor(false);
  display::SetPresentRect(0, 0, display::kFrameWidth - 1, display::kFrameHeight - 1);
  return true;
}

int ShutDown() {
  StopMusicPlayback();
  display::DisplayClose();
  return 1;
}

}  // namespace shell
