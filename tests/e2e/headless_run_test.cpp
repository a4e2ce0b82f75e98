// Runs the program as a user would and checks what it leaves behind.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "shell/timeline.h"

namespace {

namespace fs = std::filesystem;

const std::string kProgram = std::string(KAVLAN_BUILD_DIR) + "/kavlan";

struct Result {
  int status;
  std::string output;  // stdout and stderr
};

Result RunKavlan(const std::string& arguments, const std::string& environment = "") {
  // Test programs run in parallel: each run gets an output file of its own.
  static int runs = 0;
  const std::string out = ::testing::TempDir() + "kavlan_e2e_" + std::to_string(getpid()) + "_" +
                          std::to_string(runs++) + ".txt";
  const std::string command = "cd '" KAVLAN_BUILD_DIR "' && " + environment + " '" + kProgram +
                              "' " + arguments + " >'" + out + "' 2>&1";
  const int raw = std::system(command.c_str());
  std::ifstream file(out);
  std::stringstream text;
  text << file.rdbuf();
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, text.str()};
}

std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

fs::path FreshDir(const std::string& name) {
  // Named after this process too, so that runs of the suite from two build
  // folders at once do not clear each other's files.
  const fs::path dir =
      fs::path(::testing::TempDir()) / (name + "_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

TEST(CommandLine, HelpVersionAndUnknownOptions) {
  const Result help = RunKavlan("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("--headless"), std::string::npos);
  const Result version = RunKavlan("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output.rfind("kavlan ", 0), 0u) << version.output;
  const Result unknown = RunKavlan("--no-such-option");
  EXPECT_EQ(unknown.status, 2);
  EXPECT_NE(unknown.output.find("unknown option"), std::string::npos);
  EXPECT_NE(unknown.output.find("usage:"), std::string::npos);
}

// A smoke test of the timedemo's output (its figures are never checked
// here: they are timings): a row per part with the frames drawn, the
// start-up and frame-copy lines; the same as one JSON object with --json;
// and the song's cue sheet answering the parts' sync codes on the clock (the
// first, 2 and 240, at 7.6 s into the song: frame 456 at 60 frames a second).
TEST(CommandLine, TimedemoTableJsonAndCueSheet) {
  const Result table = RunKavlan("--timedemo --frames 5");
  ASSERT_EQ(table.status, 0) << table.output;
  for (const char* expected : {"median_us", "p95_us", "worst_us", "\nstart-up: ", "\nframe copy: "}) {
    EXPECT_NE(table.output.find(expected), std::string::npos) << expected << "\n" << table.output;
  }
  // The frames column of a part's row.
  auto frames_of = [&](const std::string& part) {
    const size_t row = table.output.find("\n" + part + " ");
    if (row == std::string::npos) return -1;
    std::istringstream fields(table.output.substr(row + 1));
    std::string name;
    int frames = -1;
    fields >> name >> frames;
    return frames;
  };
  EXPECT_EQ(frames_of("OpeningPart"), 5) << table.output;
  EXPECT_EQ(frames_of("EndPart"), 4) << table.output;
  // One row per part, in play order.
  size_t at = 0;
  for (const char* part : {"OpeningPart", "FirstScenePart", "BlobPart", "SecondScenePart",
                           "WirePart", "MorphPart", "EndPart"}) {
    at = table.output.find(std::string("\n") + part + " ", at);
    ASSERT_NE(at, std::string::npos) << part << "\n" << table.output;
    EXPECT_GT(frames_of(part), 0) << part << "\n" << table.output;
    ++at;
  }

  const fs::path dir = FreshDir("kavlan_timedemo");
  const Result json =
      RunKavlan("--timedemo --frames 500 --json --log '" + (dir / "log.jsonl").string() + "'");
  ASSERT_EQ(json.status, 0) << json.output;
  EXPECT_EQ(json.output.rfind("{\"frame_copy_us\":", 0), 0u) << json.output;
  EXPECT_EQ(json.output.find('\n'), json.output.size() - 1) << "one line: " << json.output;
  for (const char* expected : {"\"startup_ms\":", "\"parts\":[{\"part\":\"OpeningPart\",\"frames\":500,\"median_us\":",
                               "\"p95_us\":", "\"worst_us\":", "{\"part\":\"EndPart\",\"frames\":4,", "}]}\n"}) {
    EXPECT_NE(json.output.find(expected), std::string::npos) << expected << "\n" << json.output;
  }
  const std::string log = ReadFile(dir / "log.jsonl");
  EXPECT_NE(log.find("\"event\":\"sync\",\"code\":240"), std::string::npos) << log;
  EXPECT_NE(log.find("\"event\":\"sync\",\"code\":2}"), std::string::npos) << log;
}

TEST(CommandLine, WithoutADisplayTheProgramSaysSo) {
  const Result result = RunKavlan("--windowed", "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
  EXPECT_NE(result.status, 0);
  EXPECT_NE(result.output.find("no display"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("--headless"), std::string::npos) << result.output;
}

// Expects the frame folders of two runs to hold the same files, byte for
// byte; returns how many the first holds.
size_t ExpectSameFrames(const fs::path& a, const fs::path& b) {
  size_t frames = 0;
  for (const auto& entry : fs::directory_iterator(a)) {
    ++frames;
    EXPECT_EQ(ReadFile(entry.path()), ReadFile(b / entry.path().filename())) << entry.path();
  }
  size_t frames_b = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(b)) ++frames_b;
  EXPECT_EQ(frames, frames_b);
  return frames;
}

// The whole run headless: exits 0, logs the exit, and two runs leave
// byte-identical frames, logs and sound tracks.
TEST(HeadlessRun, RunsToTheEndAndRepeatsByteForByte) {
  fs::path runs[2] = {FreshDir("kavlan_run_a"), FreshDir("kavlan_run_b")};
  for (const fs::path& dir : runs) {
    const Result result =
        RunKavlan("--headless --until 3000 --capture '" + (dir / "frames").string() + "' --log '" +
                  (dir / "log.jsonl").string() + "' --wav '" + (dir / "sound.wav").string() + "'");
    ASSERT_EQ(result.status, 0) << result.output;
  }
  const std::string log = ReadFile(runs[0] / "log.jsonl");
  ASSERT_FALSE(log.empty());
  EXPECT_NE(log.find("\"event\":\"exit\",\"status\":0}\n"), std::string::npos) << log;
  EXPECT_EQ(log, ReadFile(runs[1] / "log.jsonl"));
  const std::string sound = ReadFile(runs[0] / "sound.wav");
  EXPECT_EQ(sound.substr(0, 4), "RIFF");
  EXPECT_EQ(sound, ReadFile(runs[1] / "sound.wav"));

  ExpectSameFrames(runs[0] / "frames", runs[1] / "frames");
}

// The names in the log's part_begin or part_end events, in order.
std::vector<std::string> PartEvents(const std::string& log, const std::string& event) {
  std::vector<std::string> names;
  std::istringstream lines(log);
  const std::string marker = "\"event\":\"" + event + "\",\"part\":\"";
  for (std::string line; std::getline(lines, line);) {
    const size_t at = line.find(marker);
    if (at == std::string::npos) continue;
    const size_t name = at + marker.size();
    names.push_back(line.substr(name, line.find('"', name) - name));
  }
  return names;
}

// The sync code logged last before each part_end event.
std::vector<int> EndingCodes(const std::string& log) {
  std::vector<int> codes;
  std::istringstream lines(log);
  int last_code = -1;
  const std::string sync = "\"event\":\"sync\",\"code\":";
  for (std::string line; std::getline(lines, line);) {
    const size_t at = line.find(sync);
    if (at != std::string::npos) last_code = std::stoi(line.substr(at + sync.size()));
    if (line.find("\"event\":\"part_end\"") != std::string::npos) codes.push_back(last_code);
  }
  return codes;
}

// The whole presentation headless, with the music driving every part to its
// end: the seven parts begin and end in order, each on its own sync code, and
// the run exits with 0; a second run gives the same log and the same frames.
// At 4 frames a second the parts draw few frames; `timeout` stops a run whose
// song lacks a code a part waits for.
TEST(HeadlessRun, PlaysTheWholeTimelineInOrderAndRepeats) {
  const std::vector<std::string> parts = {"OpeningPart", "FirstScenePart", "BlobPart",
                                          "SecondScenePart", "WirePart", "MorphPart",
                                          "EndPart"};
  const std::vector<int> codes = {5, 6, 7, 6, 10, 12, 255};
  fs::path runs[2] = {FreshDir("kavlan_run_whole_a"), FreshDir("kavlan_run_whole_b")};
  for (const fs::path& dir : runs) {
    const Result result = RunKavlan("--headless --fps 4 --capture '" + (dir / "frames").string() +
                                        "' --log '" + (dir / "log.jsonl").string() + "'",
                                    "timeout 300");
    ASSERT_EQ(result.status, 0) << result.output;
  }
  const std::string log = ReadFile(runs[0] / "log.jsonl");
  EXPECT_EQ(PartEvents(log, "part_begin"), parts) << log;
  EXPECT_EQ(PartEvents(log, "part_end"), parts) << log;
  EXPECT_EQ(EndingCodes(log), codes) << log;
  std::vector<std::string> timeline;
  for (const shell::TimelineEntry& part : shell::Timeline()) timeline.push_back(part.name);
  EXPECT_EQ(timeline, parts);
  EXPECT_NE(log.find("\"event\":\"exit\",\"status\":0}\n"), std::string::npos) << log;

  EXPECT_EQ(log, ReadFile(runs[1] / "log.jsonl"));
  const size_t frames = ExpectSameFrames(runs[0] / "frames", runs[1] / "frames");
  EXPECT_GT(frames, 500u);
}

// A full-screen headless run over a narrowed mode table: the log is written
// and the captured frames have the mode's size (640 x 480 from the PNG header).
TEST(HeadlessRun, FullScreenSearchSettlesOnAnOfferedMode) {
  const fs::path dir = FreshDir("kavlan_run_full");
  const Result result =
      RunKavlan("--headless --fullscreen=depth --bpp 16 --modes 640x480x16 --until 500 --capture '" +
          dir.string() + "'");
  ASSERT_EQ(result.status, 0) << result.output;
  const std::string png = ReadFile(dir / "frame_000000.png");
  ASSERT_GT(png.size(), 24u);
  auto be32 = [&](size_t at) {
    return uint32_t(uint8_t(png[at])) << 24 | uint32_t(uint8_t(png[at + 1])) << 16 |
           uint32_t(uint8_t(png[at + 2])) << 8 | uint8_t(png[at + 3]);
  };
  EXPECT_EQ(be32(16), 640u);
  EXPECT_EQ(be32(20), 480u);

  const Result refused = RunKavlan("--headless --fullscreen=res --modes 800x600x16");
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.output.find("Videocard: Not enough"), std::string::npos) << refused.output;
}

}  // namespace

namespace {

// The real window under a virtual X server, with SDL's silent audio: the run
// opens the window, ends at the --until limit as a held Escape would, and
// shuts down cleanly. Skipped where xvfb-run is missing.
TEST(WindowedRun, EndsCleanlyAtTheTimeLimitUnderXvfb) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "xvfb-run is not installed";
  }
  const fs::path dir = FreshDir("kavlan_run_windowed");
  std::string environment = "SDL_AUDIODRIVER=dummy";
#if defined(__SANITIZE_ADDRESS__)
  // SDL opens libdbus for the session bus, never shuts it down and unloads
  // the library, so the blocks libdbus keeps can no longer be told from
  // ours at exit. The headless runs check the same program for leaks.
  environment += " ASAN_OPTIONS=detect_leaks=0";
#endif
  const Result result =
      RunKavlan("--windowed --until 2000 --log '" + (dir / "log.jsonl").string() + "'",
                environment + " xvfb-run -a -s '-screen 0 800x600x24'");
  ASSERT_EQ(result.status, 0) << result.output;
  const std::string log = ReadFile(dir / "log.jsonl");
  EXPECT_NE(log.find("\"event\":\"exit\",\"status\":0}"), std::string::npos) << log;
}

}  // namespace

namespace {

// --video: the pictures piped to ffmpeg and muxed with the sound track.

bool HaveProgram(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

std::vector<std::string> FilesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// The streams ffprobe finds in a file, one map of its fields each.
std::vector<std::map<std::string, std::string>> Streams(const fs::path& file) {
  const fs::path out = file.string() + ".probe";
  const std::string command =
      "ffprobe -v error -show_entries stream=codec_type,width,height,duration -of compact '" +
      file.string() + "' >'" + out.string() + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::vector<std::map<std::string, std::string>> streams;
  std::istringstream lines(ReadFile(out));
  fs::remove(out);
  for (std::string line; std::getline(lines, line);) {
    std::map<std::string, std::string> fields;
    std::istringstream parts(line);
    for (std::string part; std::getline(parts, part, '|');) {
      const size_t equals = part.find('=');
      if (equals != std::string::npos) fields[part.substr(0, equals)] = part.substr(equals + 1);
    }
    streams.push_back(fields);
  }
  return streams;
}

// Windowed and full-screen runs give a video of the first picture's size with
// a sound track as long as the pictures, and leave no temporary file. The
// export keeps the run deterministic: with the sound track taken from --wav
// (which stays) or recorded to a temporary file, the video is the same, byte
// for byte.
TEST(VideoExport, MuxesThePicturesWithTheSoundTrack) {
  if (!HaveProgram("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
  struct Case {
    std::string options;
    const char* width;
    const char* height;
  } cases[] = {
      {"--until 2000", "400", "300"},
      {"--until 2000 --wav sound.wav", "400", "300"},
      {"--fullscreen=depth --bpp 16 --modes 640x480x16 --until 1500", "640", "480"},
  };
  std::string videos[2];
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const fs::path dir = FreshDir("kavlan_video_" + std::to_string(i));
    // Relative paths resolve in the build folder, where the program runs.
    std::string options = c.options;
    const size_t wav = options.find("sound.wav");
    if (wav != std::string::npos) {
      options.replace(wav, 9, "'" + (dir / "sound.wav").string() + "'");
    }
    const Result result =
        RunKavlan("--headless " + options + " --video '" + (dir / "out.mp4").string() + "'");
    ASSERT_EQ(result.status, 0) << result.output;
    const std::vector<std::string> expected =
        wav != std::string::npos ? std::vector<std::string>{"out.mp4", "sound.wav"}
                                 : std::vector<std::string>{"out.mp4"};
    EXPECT_EQ(FilesIn(dir), expected) << c.options;
    if (i < 2) videos[i] = ReadFile(dir / "out.mp4");

    if (!HaveProgram("ffprobe")) continue;
    const auto streams = Streams(dir / "out.mp4");
    ASSERT_EQ(streams.size(), 2u) << c.options;
    const auto& video = streams[0].at("codec_type") == "video" ? streams[0] : streams[1];
    const auto& audio = streams[0].at("codec_type") == "video" ? streams[1] : streams[0];
    EXPECT_EQ(video.at("codec_type"), "video");
    EXPECT_EQ(audio.at("codec_type"), "audio");
    EXPECT_EQ(video.at("width"), c.width) << c.options;
    EXPECT_EQ(video.at("height"), c.height) << c.options;
    // The pictures start at time 0 like the sound (black until the first
    // present) and end with it, give or take a sound buffer.
    const double seconds = std::stod(video.at("duration"));
    EXPECT_GT(seconds, 1.4);
    EXPECT_NEAR(seconds, std::stod(audio.at("duration")), 0.2) << c.options;
  }
  EXPECT_FALSE(videos[0].empty());
  EXPECT_EQ(videos[0], videos[1]);
}

// Without ffmpeg on PATH the run is refused before it starts, in one line
// that says what is missing.
TEST(VideoExport, WithoutFfmpegTheRunIsRefused) {
  const fs::path dir = FreshDir("kavlan_video_no_ffmpeg");
  fs::create_directories(dir / "empty");
  const Result result =
      RunKavlan("--headless --until 500 --video '" + (dir / "out.mp4").string() + "'",
                "PATH='" + (dir / "empty").string() + "'");
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.output.rfind("kavlan: --video needs ffmpeg", 0), 0u) << result.output;
  EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'), 1) << result.output;
  EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"empty"});
}

// When ffmpeg fails (here: no container for the extension), the run says so
// and exits non-zero, and neither the file nor a temporary one is left.
TEST(VideoExport, AnFfmpegFailureIsReportedAndGivesAFailingStatus) {
  if (!HaveProgram("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
  const fs::path dir = FreshDir("kavlan_video_fails");
  const Result result =
      RunKavlan("--headless --until 500 --video '" + (dir / "out.nosuchformat").string() + "'");
  EXPECT_EQ(result.status, 1) << result.output;
  EXPECT_NE(result.output.find("kavlan: --video: encoding the pictures failed: ffmpeg exited"),
            std::string::npos)
      << result.output;
  EXPECT_TRUE(FilesIn(dir).empty());
}

}  // namespace
