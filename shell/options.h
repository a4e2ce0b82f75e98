// The command line. The program was designed to take no arguments; without
// any it shows the setup dialog. The options skip the dialog, run headless,
// and record what a run shows and does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/video.h"

namespace shell {

struct Options {
  bool help = false;
  bool version = false;

  // Display: windowed, or a full-screen search (17 resolution first, 18 bit
  // depth first); 0 = ask in the dialog.
  int32_t display_mode_choice = 0;
  int32_t bit_depth = 32;
  bool modes_given = false;
  std::vector<platform::VideoMode> modes;

  bool headless = false;
  int32_t fps = 60;
  bool fps_given = false;
  std::string capture_dir;
  std::string wav_path;
  std::string video_path;
  std::string log_path;
  uint32_t until_ms = 0;  // clock time to stop at; 0: no limit

  bool timedemo = false;
  int32_t timedemo_frames = 0;  // 0: not given (the timedemo draws 500)
  bool timedemo_json = false;
};

// Parses argv[1..]; on failure returns false with a one-line reason.
bool ParseOptions(int argc, const char* const* argv, Options* options, std::string* error);

// The first option that needs something this machine lacks, with what is
// missing as one line (--video without ffmpeg); empty when none.
std::string UnavailableOption(const Options& options, bool video_encoder_found);

// The usage text of --help.
const char* Usage();

}  // namespace shell
