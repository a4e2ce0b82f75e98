// Entry point: parses the command line, sets up the platform layer for it and
// hands over to WinMain.
#include <cstdio>
#include <filesystem>
#include <string>

#include "display/mode_search.h"
#include "platform/audio.h"
#include "platform/platform.h"
#include "platform/video.h"
#include "shell/event_log.h"
#include "shell/options.h"
#include "shell/winmain.h"

namespace {

// Applies the options to the platform layer and the log; false (with the
// reason printed) when something they name cannot be used.
bool Configure(const shell::Options& options) {
  const bool headless = options.headless || options.timedemo;
  platform::SelectBackend(headless ? platform::Backend::Headless : platform::Backend::Sdl);
  if (options.modes_given) platform::SetAvailableModes(options.modes);
  platform::SetFramesPerSecond(options.fps);
  platform::SetRunLimit(options.until_ms);
  platform::SetWavPath(options.wav_path);
  // Opened here already, so that a path that cannot be written stops the run
  // before anything starts.
  if (!options.wav_path.empty() && !platform::RecordWaveOutput(options.wav_path.c_str())) {
    std::fprintf(stderr, "kavlan: cannot write the sound track %s\n", options.wav_path.c_str());
    return false;
  }
  if (!options.capture_dir.empty()) {
    std::error_code error;
    std::filesystem::create_directories(options.capture_dir, error);
    if (!std::filesystem::is_directory(options.capture_dir)) {
      std::fprintf(stderr, "kavlan: cannot create the capture folder %s\n",
                   options.capture_dir.c_str());
      return false;
    }
    platform::SetCaptureDirectory(options.capture_dir);
  }
  if (!options.log_path.empty() && !shell::OpenEventLog(options.log_path)) {
    std::fprintf(stderr, "kavlan: cannot write the log %s\n", options.log_path.c_str());
    return false;
  }
  if (!headless) {
    std::string reason;
    if (!platform::DisplayReachable(&reason)) {
      std::fprintf(stderr,
                   "kavlan: no display available (%s).\n"
                   "Run it with --headless, or use `make run`, which falls back to that.\n",
                   reason.c_str());
      return false;
    }
  }
  // Last, so that no temporary file is made for a run that does not start,
  // and after the sound track's file is open: the export records into it,
  // or into a temporary one of its own when there is none.
  if (!options.video_path.empty()) {
    std::string error;
    if (!platform::BeginVideoExport(options.video_path, options.wav_path, &error)) {
      std::fprintf(stderr, "kavlan: %s\n", error.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  shell::Options options;
  std::string error;
  if (!shell::ParseOptions(argc, argv, &options, &error)) {
    std::fprintf(stderr, "kavlan: %s\n\n%s", error.c_str(), shell::Usage());
    return 2;
  }
  if (options.help) {
    std::fputs(shell::Usage(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("kavlan %s\n", KAVLAN_VERSION);
    return 0;
  }
  if (const std::string missing = shell::UnavailableOption(
          options, options.video_path.empty() || platform::VideoEncoderFound());
      !missing.empty()) {
    std::fprintf(stderr, "kavlan: %s\n", missing.c_str());
    return 2;
  }
  if (!Configure(options)) return 1;

  shell::LaunchOptions launch;
  // Any display option, or a headless run, stands in for the dialog.
  launch.show_dialog =
      options.display_mode_choice == 0 && !options.headless && !options.timedemo;
  launch.display_mode_choice =
      options.display_mode_choice != 0 ? options.display_mode_choice : display::kWindowed;
  launch.bit_depth = options.bit_depth;
  launch.timedemo = options.timedemo;
  launch.timedemo_frames = uint32_t(options.timedemo_frames);

  int status = shell::WinMain(launch);
  if (platform::VideoExportActive()) {
    std::string error;
    if (!platform::FinishVideoExport(&error)) {
      std::fprintf(stderr, "kavlan: %s\n", error.c_str());
      if (status == 0) status = 1;
    }
  }
  shell::LogExit(status);
  shell::CloseEventLog();
  return status;
}
