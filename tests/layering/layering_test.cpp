// The layering of the source folders: a file may include headers of its own
// folder and of folders below it, never of a folder above it, and a library
// links only libraries below it. So no two folders depend on each other, and a
// new subsystem that reaches upward fails here instead of growing a cycle.
//
//   platform <- resources, audio, display, engine3d <- music, scenefiles
//            <- effects <- shell <- tools <- tests <- bench
//
// Within a layer the order below is the rule too (display uses resources,
// engine3d uses display, music uses audio).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Lowest first; the tests sit above the tools they test, and the benchmarks
// above the tests, so a benchmark may build its world with a test fixture.
int Rank(const std::string& folder) {
  static const std::vector<std::vector<std::string>> kOrder = {
      {"platform"}, {"resources"},  {"audio"},   {"display"}, {"engine3d"}, {"music"},
      {"scenefiles"}, {"effects"}, {"shell"},   {"tools"},   {"tests"}, {"bench"},
  };
  for (size_t rank = 0; rank < kOrder.size(); ++rank)
    for (const std::string& name : kOrder[rank])
      if (name == folder) return int(rank);
  return -1;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The upward includes of one file in `folder`: "file: folder/header" each.
std::vector<std::string> UpwardIncludes(const std::string& folder, const std::string& name,
                                        const std::string& text) {
  static const std::regex kInclude(R"(^\s*#\s*include\s*"([A-Za-z0-9_]+)/[^"]*")");
  std::vector<std::string> found;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::smatch match;
    if (!std::regex_search(line, match, kInclude)) continue;
    const std::string target = match[1];
    if (target == folder) continue;
    const int target_rank = Rank(target);
    if (target_rank < 0 || target_rank >= Rank(folder))
      found.push_back(name + ": " + match[0].str());
  }
  return found;
}

// The upward links of one folder's library: "kavlan_library(name deps...)".
std::vector<std::string> UpwardLinks(const std::string& folder, const std::string& cmake_text) {
  static const std::regex kLibrary(R"(kavlan_library\(\s*([a-z0-9_]+)([^)]*)\))");
  static const std::regex kDep(R"(kavlan_([a-z0-9_]+))");
  std::vector<std::string> found;
  for (std::sregex_iterator it(cmake_text.begin(), cmake_text.end(), kLibrary), end; it != end;
       ++it) {
    const std::string deps = (*it)[2];
    for (std::sregex_iterator dep(deps.begin(), deps.end(), kDep); dep != end; ++dep) {
      const std::string target = (*dep)[1];
      if (Rank(target) < 0 || Rank(target) >= Rank(folder))
        found.push_back(folder + " links kavlan_" + target);
    }
  }
  return found;
}

TEST(Layering, CheckerCatchesUpwardAndUnknownFolders) {
  const std::string text =
      "#include \"effects/opening_part.h\"\n"   // own folder
      "#include \"display/frame_loop.h\"\n"     // below
      "#include \"shell/timeline.h\"\n"         // above
      "  #  include \"nowhere/thing.h\"\n"      // not in the order
      "#include <vector>\n";
  const std::vector<std::string> upward = UpwardIncludes("effects", "x.cpp", text);
  ASSERT_EQ(upward.size(), 2u);
  EXPECT_NE(upward[0].find("shell/timeline.h"), std::string::npos);
  EXPECT_NE(upward[1].find("nowhere/thing.h"), std::string::npos);
  EXPECT_TRUE(UpwardIncludes("display", "y.h", "#include \"display/x.h\"\n").empty());
  EXPECT_EQ(UpwardIncludes("display", "y.h", "#include \"engine3d/point.h\"\n").size(), 1u);

  EXPECT_EQ(UpwardLinks("effects", "kavlan_library(effects kavlan_shell kavlan_music)").size(),
            1u);
  EXPECT_TRUE(UpwardLinks("music", "kavlan_library(music kavlan_audio\n  kavlan_platform)").empty());
}

TEST(Layering, NoSourceFolderIncludesOrLinksAFolderAboveIt) {
  const fs::path root = KAVLAN_SOURCE_DIR;
  std::vector<std::string> upward;
  int folders_seen = 0;
  for (const fs::directory_entry& top : fs::directory_iterator(root)) {
    const std::string folder = top.path().filename().string();
    if (!top.is_directory() || Rank(folder) < 0) continue;
    ++folders_seen;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(top.path())) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
      for (const std::string& found : UpwardIncludes(
               folder, fs::relative(entry.path(), root).string(), ReadFile(entry.path())))
        upward.push_back(found);
    }
    const fs::path cmake = top.path() / "CMakeLists.txt";
    if (fs::exists(cmake))
      for (const std::string& found : UpwardLinks(folder, ReadFile(cmake))) upward.push_back(found);
  }
  EXPECT_GE(folders_seen, 9) << "the source tree was not found at " << root;
  for (const std::string& found : upward) ADD_FAILURE() << "upward dependency: " << found;
}

}  // namespace
