// kavlan-xm as a user runs it: its answers, its files and its refusals.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/music/xm_builder.h"
#include "tests/support/run_program.h"
#include "tests/support/test_data.h"

namespace {

namespace fs = std::filesystem;

using Result = test_support::ProgramRun;

Result RunTool(const std::string& arguments) {
  return test_support::RunProgram(std::string(KAVLAN_BUILD_DIR) + "/kavlan-xm " + arguments);
}

std::string Song(const char* name) { return music::test::TestDataPath(name); }

TEST(XmTool, Info) {
  KAVLAN_REQUIRE_TEST_DATA("xm");
  const Result r = RunTool("info " + Song("powermanga_music_menu.xm"));
  EXPECT_EQ(r.status, 0);
  // "orders: 9 " ends in a space rather than a line break, so more text follows the count on that
  // line; each other entry must end its line, so "channels: 8\n" cannot match "channels: 80".
  for (const char* line : {"channels: 8\n", "patterns: 11\n", "instruments: 18\n", "orders: 9 ",
                           "speed: 8\n", "bpm: 125\n", "frequencies: amiga\n"})
    EXPECT_NE(r.output.find(line), std::string::npos) << line << " in\n" << r.output;
}

TEST(XmTool, TicksListsEveryTickUntilTheSongComesBack) {
  KAVLAN_REQUIRE_TEST_DATA("xm");
  // 16 rows at speed 1 after no lead-in: order 0..3, 4 rows each.
  const Result r = RunTool("ticks " + Song("pattern_jump_ft2_break.xm"));
  EXPECT_EQ(r.status, 0);
  // Counts line breaks: the tool prints one heading and then one line per tick, so the count gives
  // the number of ticks listed.
  int lines = 0;
  for (char c : r.output) lines += c == '\n';
  EXPECT_EQ(lines, 1 + 16);  // the heading and one line per tick
  // The first and the last of the 16 tick lines, bounded by line breaks on both sides so that only
  // a whole line matches.
  EXPECT_NE(r.output.find("\n0 0 0 0 0 1 50\n"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("\n15 3 3 3 0 1 50\n"), std::string::npos) << r.output;

  // --ticks 3 caps the listing, which leaves the heading plus three lines.
  const Result limited = RunTool("ticks " + Song("zb-tnt.xm") + " --ticks 3");
  EXPECT_EQ(limited.status, 0);
  lines = 0;
  for (char c : limited.output) lines += c == '\n';
  EXPECT_EQ(lines, 1 + 3);
}

TEST(XmTool, RenderWritesAWaveFile) {
  KAVLAN_REQUIRE_TEST_DATA("xm");
  // The process id in the name keeps parallel runs from writing to the same file.
  const fs::path wav = fs::temp_directory_path() / ("kavlan_xm_" + std::to_string(getpid()) + ".wav");
  const Result r = RunTool("render " + Song("key_off.xm") + " " + wav.string() + " --seconds 0.5");
  EXPECT_EQ(r.status, 0) << r.output;
  ASSERT_TRUE(fs::exists(wav));
  // A 44-byte header, then 22050 frames of 4 bytes each: 0.5 s at 44100 frames per second.
  EXPECT_EQ(fs::file_size(wav), 44u + 22050u * 4);
  std::ifstream in(wav, std::ios::binary);
  std::string header(44, '\0');
  in.read(header.data(), 44);
  // The chunk ids sit at fixed offsets of the plain 44-byte WAV header: RIFF at 0, WAVE and fmt at
  // 8, data at 36.
  EXPECT_EQ(header.substr(0, 4), "RIFF");
  EXPECT_EQ(header.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(header.substr(36, 4), "data");
  fs::remove(wav);
}

// Rendering needs no window and no sound device: the library behind them,
// and the libraries it brings, are never loaded (they cost every start a few
// milliseconds).
TEST(XmTool, RenderLoadsNoWindowOrSoundLibrary) {
  KAVLAN_REQUIRE_TEST_DATA("xm");
  const fs::path wav =
      fs::temp_directory_path() / ("kavlan_xm_libs_" + std::to_string(getpid()) + ".wav");
  // LD_DEBUG=libs makes the dynamic loader trace each library it loads; finding libstdc++ proves
  // the trace reached the captured output, so a missing libSDL2 carries weight.
  const Result r = test_support::RunProgram("LD_DEBUG=libs " + std::string(KAVLAN_BUILD_DIR) +
                                            "/kavlan-xm render " + Song("key_off.xm") + " " +
                                            wav.string() + " --seconds 0.1");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("libstdc++"), std::string::npos) << "no loader trace:\n" << r.output;
  EXPECT_EQ(r.output.find("libSDL2"), std::string::npos) << r.output;
  fs::remove(wav);
}

TEST(XmTool, RefusalsAndUsage) {
  KAVLAN_REQUIRE_TEST_DATA("xm");
  const fs::path bad = fs::temp_directory_path() / ("kavlan_xm_bad_" + std::to_string(getpid()) + ".xm");
  {
    music::test::XmBuilder b;
    // 40 channels is a count the tool refuses, which gives the refusal cases below a file that
    // opens but is rejected.
    b.channels = 40;
    b.patterns = {std::vector<music::test::Row>(4)};
    const auto bytes = b.Build();
    std::ofstream(bad, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                std::streamsize(bytes.size()));
  }
  // The expected exit status is 1 for a file that is refused, 2 for bad usage and 0 for help; says
  // is text the output must contain.
  struct Case {
    std::string arguments;
    int status;
    const char* says;
  } cases[] = {
      {"info " + bad.string(), 1, "bad channel count"},
      {"render " + bad.string() + " /dev/null", 1, "bad channel count"},
      {"info /nonexistent/song.xm", 1, "cannot open"},
      {"info", 2, "usage"},
      {"bogus " + Song("zb-tnt.xm"), 2, "unknown command"},
      {"render " + Song("zb-tnt.xm"), 2, "usage"},
      {"ticks " + Song("zb-tnt.xm") + " --ticks", 2, "needs a number"},
      {"render " + Song("key_off.xm") + " /dev/null --seconds 48800", 2, "at most 21600 seconds"},
      {"--help", 0, "usage"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const Result r = RunTool(c.arguments);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    // A refused file is reported on exactly one line.
    if (c.status == 1) {
      EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;  // one line
    }
  }
  fs::remove(bad);
}

}  // namespace
