/*
 * Checks the command-line parser three ways: accepted lines and the display choice, bit depth and
 * headless flag each one sets; refused lines, each of which must produce an error holding a given
 * piece of text; and the check made before the run that names a missing video encoder. Every case
 * goes through Parse, so each argument list is read as it would come from main, with a program
 * name first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/options.h"

namespace {

// The vector is taken by value, so putting the program name in front leaves the case's own list
// untouched.
bool Parse(std::vector<const char*> args, shell::Options* options, std::string* error) {
  args.insert(args.begin(), "kavlan");
  return shell::ParseOptions(int(args.size()), args.data(), options, error);
}

TEST(Options, AcceptedCommandLines) {
  struct Case {
    std::vector<const char*> args;
    // From the cases: no display flag leaves the choice at 0, --windowed gives 32,
    // --fullscreen=res gives 17 and --fullscreen=depth gives 18; the depth stays 32 unless --bpp
    // says 16.
    int32_t choice, depth;
    bool headless;
  } cases[] = {
      {{}, 0, 32, false},
      {{"--windowed"}, 32, 32, false},
      {{"--fullscreen=res"}, 17, 32, false},
      {{"--fullscreen", "depth", "--bpp", "16"}, 18, 16, false},
      {{"--fullscreen=depth", "--bpp=32", "--modes", "640x480x24,800x600x16"}, 18, 32, false},
      {{"--headless", "--fps", "25", "--until", "2000", "--log", "l.jsonl", "--capture", "c"},
       0, 32, true},
      {{"--headless", "--windowed"}, 32, 32, true},
      {{"--timedemo", "--frames", "100", "--log", "l.jsonl"}, 0, 32, false},
      {{"--json", "--timedemo"}, 0, 32, false},
  };
  for (const Case& c : cases) {
    shell::Options options;
    std::string error;
    // On an unexpected refusal, the parser's own message is printed next to the failure.
    ASSERT_TRUE(Parse(c.args, &options, &error)) << error;
    EXPECT_EQ(options.display_mode_choice, c.choice) << error;
    EXPECT_EQ(options.bit_depth, c.depth);
    EXPECT_EQ(options.headless, c.headless);
  }
  shell::Options options;
  std::string error;
  // The same options again in the joined "--name=value" form, this time checking the values they
  // store.
  ASSERT_TRUE(Parse({"--headless", "--fps=30", "--until=1500", "--modes=400x300x16"}, &options,
                    &error));
  EXPECT_EQ(options.fps, 30);
  EXPECT_EQ(options.until_ms, 1500u);
  ASSERT_EQ(options.modes.size(), 1u);
  EXPECT_EQ(options.modes[0], (platform::VideoMode{400, 300, 16}));
}

TEST(Options, RefusedCommandLinesSayWhy) {
  struct Case {
    std::vector<const char*> args;
    // The reason is matched with find, so the full message may say more around it.
    const char* reason;  // a piece of the message
  } cases[] = {
      {{"--frobnicate"}, "unknown option '--frobnicate'"},
      {{"-x"}, "unknown option"},
      {{"--fullscreen=wide"}, "res or depth"},
      {{"--bpp", "24"}, "16 or 32"},
      {{"--bpp"}, "needs a value"},
      {{"--windowed", "--fullscreen=res"}, "exclude"},
      {{"--windowed=yes"}, "takes no value"},
      {{"--modes", "640x480"}, "WxHxB"},
      {{"--modes", "640x480x8"}, "WxHxB"},
      {{"--modes", "640x480x32,"}, "WxHxB"},
      {{"--headless", "--fps", "0"}, "1 to 1000"},
      {{"--headless", "--fps", "-5"}, "1 to 1000"},
      {{"--fps", "30"}, "--headless runs only"},
      {{"--wav", "out.wav"}, "--headless runs only"},
      {{"--video", "out.mp4"}, "--headless runs only"},
      {{"--headless", "--video", "out"}, "extension"},
      {{"--headless", "--video", "dir.d/out."}, "extension"},
      {{"--until", "soon"}, "milliseconds"},
      {{"--until", "99999999999"}, "milliseconds"},
      {{"--frames", "10"}, "--timedemo only"},
      {{"--json"}, "--json applies to --timedemo only"},
      {{"--timedemo", "--json=yes"}, "json"},
      {{"--log", ""}, "non-empty"},
      {{"--timedemo", "--headless"}, "on its own"},
      {{"--timedemo", "--windowed"}, "on its own"},
  };
  for (const Case& c : cases) {
    shell::Options options;
    std::string error;
    // Every refused case has at least one argument, so args[0] always names the option under test.
    EXPECT_FALSE(Parse(c.args, &options, &error)) << c.args[0];
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

// --video is refused before the run only when the encoder is missing, with
// one line that names what to install.
TEST(Options, VideoWithoutTheEncoderIsNamed) {
  struct Case {
    std::vector<const char*> args;
    bool encoder_found;
    bool refused;
  } cases[] = {
      {{"--headless", "--log", "x"}, false, false},
      {{"--headless", "--video", "out.mkv"}, true, false},
      {{"--headless", "--video", "out.mp4"}, false, true},
  };
  for (const Case& c : cases) {
    shell::Options options;
    std::string error;
    ASSERT_TRUE(Parse(c.args, &options, &error)) << error;
    // Whether the encoder was found is passed in, so the test decides it rather than the machine;
    // an empty string means nothing is missing.
    const std::string missing = shell::UnavailableOption(options, c.encoder_found);
    if (!c.refused) {
      EXPECT_EQ(missing, "");
      continue;
    }
    // A reverse search from position 0 returns 0 only when the message begins with this prefix.
    EXPECT_EQ(missing.rfind("--video needs ffmpeg", 0), 0u) << missing;
    EXPECT_EQ(missing.find('\n'), std::string::npos) << missing;
  }
}

}  // namespace
