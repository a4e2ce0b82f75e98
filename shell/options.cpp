/*
 * Turns the command line into an Options record and supplies the --help text. ParseOptions fills a
 * local copy argument by argument, taking each value from "--name=value" or from the following
 * argument. It then checks the combinations that only make sense together. The caller's Options is
 * written only once every check passes, so a failure leaves it untouched. UnavailableOption is
 * asked afterwards, with what the machine offers, about options that parse but cannot run here.
 */
#include "shell/options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "display/mode_search.h"

namespace shell {
namespace {

bool ParseNumber(const std::string& text, uint64_t max, uint64_t* value) {
  // At most 10 digits keeps the value below 10^10, far inside uint64, so strtoull cannot overflow;
  // a sign, a space or an empty text is refused here rather than by strtoull. Example: "0060"
  // passes as 60, while "4294967296" passes the length check but fails against UINT32_MAX.
  if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  const uint64_t parsed = std::strtoull(text.c_str(), nullptr, 10);
  if (parsed > max) return false;
  *value = parsed;
  return true;
}

}  // namespace

const char* Usage() {
  return "usage: kavlan [options]\n"
         "\n"
         "Without options the setup dialog asks how the picture is shown.\n"
         "\n"
         "  --windowed               skip the dialog: run in a window\n"
         "  --fullscreen=res|depth   skip the dialog: full screen, looking for a mode\n"
         "                           resolution first or bit depth first\n"
         "  --bpp 16|32              preferred bit depth of a full-screen mode (32)\n"
         "  --modes WxHxB,...        the full-screen modes to offer (default: 400x300,\n"
         "                           640x480 and 800x600 at 32, 24 and 16 bits)\n"
         "  --headless               no window, no sound device: a virtual clock\n"
         "  --fps N                  headless frame rate (60)\n"
         "  --capture DIR            write every presented frame as DIR/frame_NNNNNN.png\n"
         "  --wav FILE               write the whole sound track (headless)\n"
         "  --video FILE             encode pictures and sound with ffmpeg (headless)\n"
         "  --log FILE               write part, sync and exit events as JSON lines\n"
         "  --until MS               end the run as a held Escape would once the clock\n"
         "                           reaches MS milliseconds\n"
         "  --timedemo [--frames N]  measure each part's frame cost, no window, no sound;\n"
         "                           --frames ends each part after N frames\n"
         "  --help                   this text\n"
         "  --version                the program's version\n";
}

bool ParseOptions(int argc, const char* const* argv, Options* options, std::string* error) {
  Options o;
  bool windowed = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::string value;
    bool has_value = false;
    // Only an argument starting with "--" is split at its first '=': "--fps=30" gives arg "--fps"
    // and value "30", while "-h=x" stays whole and ends up as an unknown option.
    if (const size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      has_value = true;
    }
    // Fetches the option's value, from "--name=value" or the next argument.
    auto take_value = [&]() -> bool {
      if (has_value) return true;
      if (i + 1 >= argc) {
        *error = arg + " needs a value";
        return false;
      }
      // Consumes the next argument even when it begins with "--", so "--log --headless" logs to a
      // file named "--headless".
      value = argv[++i];
      return true;
    };
    auto no_value = [&]() -> bool {
      if (has_value) *error = arg + " takes no value";
      return !has_value;
    };
    uint64_t number = 0;

    if (arg == "--help" || arg == "-h") {
      if (!no_value()) return false;
      o.help = true;
    } else if (arg == "--version") {
      if (!no_value()) return false;
      o.version = true;
    } else if (arg == "--windowed") {
      if (!no_value()) return false;
      windowed = true;
    } else if (arg == "--fullscreen") {
      if (!take_value()) return false;
      if (value == "res") {
        o.display_mode_choice = display::kResolutionFirst;
      } else if (value == "depth") {
        o.display_mode_choice = display::kBitDepthFirst;
      } else {
        *error = "--fullscreen takes res or depth, not '" + value + "'";
        return false;
      }
    } else if (arg == "--bpp") {
      if (!take_value()) return false;
      if (value != "16" && value != "32") {
        *error = "--bpp takes 16 or 32, not '" + value + "'";
        return false;
      }
      o.bit_depth = value == "16" ? 16 : 32;
    } else if (arg == "--modes") {
      if (!take_value()) return false;
      if (!platform::ParseModeList(value, &o.modes)) {
        *error = "--modes takes WxHxB entries separated by commas (B = 16, 24 or 32), not '" +
                 value + "'";
        return false;
      }
      o.modes_given = true;
    } else if (arg == "--headless") {
      if (!no_value()) return false;
      o.headless = true;
    } else if (arg == "--fps") {
      if (!take_value()) return false;
      // number == 0 is checked here because ParseNumber only caps from above and has no lower
      // bound of 1.
      if (!ParseNumber(value, 1000, &number) || number == 0) {
        *error = "--fps takes a frame rate from 1 to 1000, not '" + value + "'";
        return false;
      }
      o.fps = int32_t(number);
      o.fps_given = true;
    } else if (arg == "--capture" || arg == "--wav" || arg == "--video" || arg == "--log") {
      if (!take_value()) return false;
      if (value.empty()) {
        *error = arg + " needs a non-empty path";
        return false;
      }
      // Binds a reference to the one field the option names, so a repeated option keeps its last
      // path.
      std::string& target = arg == "--capture" ? o.capture_dir
                            : arg == "--wav"   ? o.wav_path
                            : arg == "--video" ? o.video_path
                                               : o.log_path;
      target = value;
    } else if (arg == "--until") {
      if (!take_value()) return false;
      if (!ParseNumber(value, UINT32_MAX, &number) || number == 0) {
        *error = "--until takes a time in milliseconds above 0, not '" + value + "'";
        return false;
      }
      o.until_ms = uint32_t(number);
    } else if (arg == "--timedemo") {
      if (!no_value()) return false;
      o.timedemo = true;
    } else if (arg == "--frames") {
      if (!take_value()) return false;
      if (!ParseNumber(value, 1000000, &number) || number == 0) {
        *error = "--frames takes a frame count from 1 to 1000000, not '" + value + "'";
        return false;
      }
      // Leaving timedemo_frames at 0 means "not given", which the later check against --timedemo
      // relies on; 0 itself cannot come from here.
      o.timedemo_frames = int32_t(number);
    } else {
      *error = "unknown option '" + std::string(argv[i]) + "'";
      return false;
    }
  }

  // The cross-checks run after the whole loop, so options may come in any order; --windowed only
  // sets a flag until here, so it clashes with --fullscreen whichever of the two came first.
  if (windowed && o.display_mode_choice != 0) {
    *error = "--windowed and --fullscreen exclude each other";
    return false;
  }
  if (windowed) o.display_mode_choice = display::kWindowed;
  // fps_given is tested rather than fps != 60, so an explicit "--fps 60" without --headless is
  // still refused.
  if (o.fps_given && !o.headless) {
    *error = "--fps applies to --headless runs only";
    return false;
  }
  if (o.timedemo_frames != 0 && !o.timedemo) {
    *error = "--frames applies to --timedemo only";
    return false;
  }
  // main already selects the headless backend for --timedemo, so an explicit --headless is refused
  // along with every recording and display option.
  if (o.timedemo && (o.headless || !o.capture_dir.empty() || !o.wav_path.empty() ||
                     !o.video_path.empty() || o.display_mode_choice != 0)) {
    *error = "--timedemo runs on its own (only --frames, --log and --until go with it)";
    return false;
  }
  if (!o.video_path.empty()) {
    const std::filesystem::path extension = std::filesystem::path(o.video_path).extension();
    // path("clip").extension() is empty and "clip." gives "."; neither names a container.
    if (extension.empty() || extension == ".") {
      *error = "--video needs a file name whose extension names the container (.mp4, .mkv, ...)";
      return false;
    }
  }
  // The message names --video only when no wav path was given, so with both present the error
  // mentions --wav.
  if ((!o.wav_path.empty() || !o.video_path.empty()) && !o.headless) {
    *error = std::string(o.wav_path.empty() ? "--video" : "--wav") +
             " applies to --headless runs only";
    return false;
  }
  *options = std::move(o);
  return true;
}

std::string UnavailableOption(const Options& o, bool video_encoder_found) {
  // video_encoder_found comes from the caller, which passes true when no --video was asked, so no
  // probing happens here.
  if (!o.video_path.empty() && !video_encoder_found) {
    return "--video needs ffmpeg, which is not on PATH; install it (scripts/setup --tools) "
           "or leave --video out";
  }
  return {};
}

}  // namespace shell
