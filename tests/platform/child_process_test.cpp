// Starting other programs from an argument vector, and the frame count that
// the video export keeps time with.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/child_process.h"
#include "platform/frame_sink.h"

namespace {

namespace fs = std::filesystem;

fs::path FreshDir(const std::string& name) {
  const fs::path dir = fs::path(::testing::TempDir()) / (name + "_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

void MakeFile(const fs::path& path, mode_t mode) {
  std::ofstream(path) << "#!/bin/true\n";
  ::chmod(path.c_str(), mode);
}

// Sets PATH for one scope and puts the old value back.
class ScopedPath {
 public:
  explicit ScopedPath(const std::string& value) {
    if (const char* old = std::getenv("PATH")) old_ = old, had_ = true;
    ::setenv("PATH", value.c_str(), 1);
  }
  ~ScopedPath() { had_ ? void(::setenv("PATH", old_.c_str(), 1)) : void(::unsetenv("PATH")); }

 private:
  std::string old_;
  bool had_ = false;
};

TEST(FindOnPath, FindsOnlyExecutableFilesInThePathFolders) {
  const fs::path dir = FreshDir("kavlan_find_on_path");
  fs::create_directories(dir / "bin" / "tool-dir");
  MakeFile(dir / "bin" / "tool", 0755);
  MakeFile(dir / "bin" / "plain", 0644);
  MakeFile(dir / "elsewhere", 0755);
  const std::string bin = (dir / "bin").string();
  struct Case {
    std::string path_variable;
    std::string name;
    std::string found;  // empty: not found
  } cases[] = {
      {bin, "tool", bin + "/tool"},
      {"/nonexistent:" + bin, "tool", bin + "/tool"},
      {bin, "plain", ""},      // not executable
      {bin, "tool-dir", ""},   // a folder
      {bin, "elsewhere", ""},  // not in PATH
      {(dir / "empty").string(), "tool", ""},
      {bin, "", ""},
  };
  for (const Case& c : cases) {
    ScopedPath path(c.path_variable);
    std::string found;
    EXPECT_EQ(platform::FindOnPath(c.name, &found), !c.found.empty()) << c.name;
    if (!c.found.empty()) {
      EXPECT_EQ(found, c.found);
    }
  }
  ScopedPath path(bin);
  EXPECT_TRUE(platform::FindOnPath((dir / "elsewhere").string()));  // a path is taken as it is
}

// Arguments reach the program unchanged, however they look to a shell, and
// what is written to its input arrives whole.
TEST(ChildProcess, PassesArgumentsAsTheyAreAndFeedsItsInput) {
  const fs::path dir = FreshDir("kavlan_child_input");
  const fs::path out = dir / "it's $(a) file; with `odd` name*";
  platform::ChildProcess child;
  std::string error;
  ASSERT_TRUE(child.Start({"dd", "of=" + out.string(), "status=none"}, true, &error)) << error;
  const std::string text(200000, 'k');  // more than a pipe holds at once
  EXPECT_TRUE(child.Write(text.data(), text.size()));
  EXPECT_TRUE(child.Wait(&error)) << error;
  std::ifstream file(out, std::ios::binary);
  std::stringstream read;
  read << file.rdbuf();
  EXPECT_EQ(read.str(), text);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

// A program that ends without reading makes writes fail, and does not end
// this process; how a program ended is reported.
TEST(ChildProcess, ReportsFailuresAndAProgramThatStopsReading) {
  platform::ChildProcess quits;
  std::string error;
  ASSERT_TRUE(quits.Start({"true"}, true, &error)) << error;
  const std::vector<char> block(1 << 20, 'x');
  EXPECT_FALSE(quits.Write(block.data(), block.size()));
  EXPECT_FALSE(quits.Write(block.data(), 1));
  EXPECT_TRUE(quits.Wait(&error)) << error;

  platform::ChildProcess fails;
  ASSERT_TRUE(fails.Start({"false"}, false, &error)) << error;
  EXPECT_FALSE(fails.Wait(&error));
  EXPECT_EQ(error, "exited with status 1");

  platform::ChildProcess missing;
  EXPECT_FALSE(missing.Start({"kavlan-no-such-program"}, true, &error));
  EXPECT_NE(error.find("kavlan-no-such-program"), std::string::npos) << error;
  EXPECT_FALSE(missing.Running());
}

// Frame n starts at n x 1000 / fps ms (rounded down, as the headless pacing
// presents them); the count is of the frames that start before a time.
TEST(FramesBefore, CountsTheFramesThatStartBeforeATime) {
  struct Case {
    uint32_t time_ms;
    int32_t fps;
    uint32_t frames;
  } cases[] = {
      {0, 60, 0},   {1, 60, 1},    {16, 60, 1},   {17, 60, 2},     {1000, 60, 60},
      {1001, 60, 61}, {2130, 60, 128}, {100, 10, 1}, {101, 10, 2}, {4000000000u, 1000, 4000000000u},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::FramesBefore(c.time_ms, c.fps), c.frames) << c.time_ms << " " << c.fps;
    // Agrees with the pacing: the frame that starts at or after the time is
    // the first one not counted.
    const uint32_t n = c.frames;
    EXPECT_GE(uint64_t(n) * 1000 / uint64_t(c.fps), c.time_ms);
    if (n > 0) {
      EXPECT_LT(uint64_t(n - 1) * 1000 / uint64_t(c.fps), c.time_ms);
    }
  }
}

}  // namespace
