#include "shell/winmain.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "display/display.h"
#include "display/frame_buffer.h"
#include "display/frame_loop.h"
#include "display/mode_search.h"
#include "music/sync.h"
#include "music/xm_player.h"
#include "platform/platform.h"
#include "platform/video.h"
#include "resources/data_pack.h"
#include "shell/music_startup.h"
#include "shell/setup_dialog.h"
#include "shell/timedemo.h"
#include "shell/timeline.h"

namespace shell {
namespace {

void PrintTimedemo(const std::vector<PartCost>& costs, double startup_ms, bool json) {
  TimedemoReport report;
  report.startup_ms = startup_ms;
  for (const PartCost& cost : costs) report.parts.push_back({cost.name, cost.frame_us});
  report.frame_copy_us = MeasureFrameCopyUs();
  std::fputs((json ? FormatTimedemoJson(report) : FormatTimedemoTable(report)).c_str(), stdout);
}

}  // namespace

int WinMain(const LaunchOptions& launch) {
  const auto started = std::chrono::steady_clock::now();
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
  const double startup_ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  platform::Sleep(1000);
  // The timedemo plays no sound: the song's cue sheet, ticked but not mixed,
  // answers the parts' sync codes on the clock, from where the music would
  // have started.
  std::unique_ptr<CueSheetSync> cue_sheet;
  if (launch.timedemo) {
    cue_sheet = std::make_unique<CueSheetSync>(SongCueSheet(*g_music_player), platform::TimeMs());
    music::SetSyncSource(cue_sheet.get());
    display::SetFrameTiming(true);
  } else if (!StartMusicPlayback()) {
    return 1;
  }

  std::vector<PartCost> costs;
  display::SetPartFrameBudget(launch.timedemo ? launch.timedemo_frames : 0);
  RunTimeline(Timeline(), &costs);
  if (launch.timedemo) {
    display::SetFrameTiming(false);
    music::SetSyncSource(nullptr);
  }
  ShutDown();
  if (launch.timedemo) PrintTimedemo(costs, startup_ms, launch.timedemo_json);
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
