#include "shell/winmain.h"

#include <cstdio>
#include <vector>

#include "display/display.h"
#include "display/frame_buffer.h"
#include "display/frame_loop.h"
#include "platform/platform.h"
#include "platform/video.h"
#include "shell/setup_dialog.h"
#include "shell/subsystem_hooks.h"
#include "shell/timeline.h"

namespace shell {

int WinMain(const LaunchOptions& launch) {
  OpenDataPack();

  g_dialog_result = 0;
  if (launch.show_dialog) {
    if (RunSetupDialog() < 0) {
      std::fprintf(stderr, "kavlan: the setup dialog cannot be shown\n");
      return 1;
    }
    if (g_dialog_result != 2) return 0;
  } else {
    g_display_mode_choice = launch.display_mode_choice;
    g_bit_depth = launch.bit_depth;
    g_dialog_result = 2;
  }

  if (!StartUp()) return 1;

  RunSetUps(SetUps());
  platform::Sleep(1000);
  if (!StartMusic()) return 1;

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
  PrepareSceneLoader();

  // A window is always 32 bits, whatever the dialog said.
  if (g_display_mode_choice & 32) g_bit_depth = 32;
  display::AllocateFrameBuffer();

  if (!CreateAudio()) return false;

  if (display::DisplayOpen(display::kFrameWidth, display::kFrameHeight, g_bit_depth,
                           g_display_mode_choice) != 0) {
    platform::ShowMessage("Not enough", "Videocard");
    return false;
  }
  platform::ShowCursor(false);
  display::SetPresentRect(0, 0, display::kFrameWidth - 1, display::kFrameHeight - 1);
  return true;
}

int ShutDown() {
  StopMusic();
  display::DisplayClose();
  return 1;
}

}  // namespace shell
