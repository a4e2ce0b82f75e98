// kavlan-lw as a user runs it: its summaries, its pictures and its refusals.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/scenefiles/lwob_builder.h"

namespace {

namespace fs = std::filesystem;

// Outcome of one tool run: status stays -1 when popen fails or the tool does not exit normally,
// out holds what the tool wrote to standard output and err what it wrote to standard error.
struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs kavlan-lw from the build folder through the shell with the arguments pasted in as they are,
// so callers quote paths themselves; popen captures only standard output, so standard error goes
// to a temporary file named by the process id and is read back once the tool has ended.
Result RunTool(const std::string& arguments) {
  const fs::path err_file = fs::temp_directory_path() /
                            ("kavlan_lw_" + std::to_string(getpid()) + ".err");
  const std::string command = std::string(KAVLAN_BUILD_DIR) + "/kavlan-lw " + arguments + " 2>" +
                              err_file.string();
  Result result;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
  const int status = pclose(pipe);
  // WEXITSTATUS means something only after a normal exit; a tool ended by a signal reports -1, the
  // same as a failed popen.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(err_file);
  result.err.assign(std::istreambuf_iterator<char>(in), {});
  fs::remove(err_file);
  return result;
}

// Single quotes make the shell pass a test data path that holds spaces as one argument.
std::string Data(const std::string& name) {
  return "'" + std::string(KAVLAN_TESTDATA_DIR) + "/lightwave/" + name + "'";
}

TEST(LwTool, ObjectInfoAsJson) {
  const Result r = RunTool("info --json " + Data("blender-import-lwo/box1.5.lwo"));
  ASSERT_EQ(r.status, 0) << r.err;
  // Only fragments are matched; points counts the points after loading, which here is more than
  // the 8 stored in the file.
  for (const char* part : {"{\"kind\": \"object\", \"file_points\": 8, \"points\": 32, "
                           "\"polygons\": 12, \"surfaces\": [{\"name\": \"Bottom\"",
                           "\"double_sided\": 0", "\"diffuse\": 1", "\"texture\": null",
                           "{\"name\": \"Top\""}) {
    EXPECT_NE(r.out.find(part), std::string::npos) << part << " in\n" << r.out;
  }
  const Result texture = RunTool("info --json " + Data("assimp/bluewithcylindrictexz.lwo"));
  EXPECT_NE(texture.out.find("\"colour\": [0, 128, 192]"), std::string::npos) << texture.out;
  EXPECT_NE(texture.out.find("\"mapping\": 1"), std::string::npos) << texture.out;
  EXPECT_NE(texture.out.find("IMAGE2.jpg\"}"), std::string::npos) << texture.out;
  const Result latin1 = RunTool("info --json " + Data("vreng/penguin.lwo"));
  EXPECT_NE(latin1.out.find("\"Silm\\u00e4\""), std::string::npos) << latin1.out;
}

TEST(LwTool, SceneInfo) {
  const Result r = RunTool("info --json " + Data("java3d/ballcone.lws"));
  ASSERT_EQ(r.status, 0) << r.err;
  // Compared whole, trailing newline included, so the order of the objects and every field count.
  EXPECT_EQ(r.out,
            "{\"kind\": \"scene\", \"frames_per_second\": 30, \"objects\": ["
            "{\"index\": 0, \"kind\": \"camera\", \"name\": \"kamer001\", \"parent\": null, \"keys\": 3}, "
            "{\"index\": 1, \"kind\": \"mesh\", \"name\": \"greenball.lwo\", \"parent\": null, \"keys\": 1}, "
            "{\"index\": 2, \"kind\": \"mesh\", \"name\": \"redcone.lwo\", \"parent\": null, \"keys\": 3}, "
            "{\"index\": 3, \"kind\": \"light\", \"name\": \"Light\", \"parent\": null, \"keys\": 1}]}\n");

  // This scene names objects by paths the tool cannot open, so info stops with status 1 and the
  // message gives the scene file and its line.
  const Result missing = RunTool("info " + Data("aminet/newtons/scene.2.lws"));
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("scene.2.lws: line 8: cannot open the object 3D:Objects/newtons/Frame"),
            std::string::npos) << missing.err;
  // --no-objects leaves the object files unread, so the same scene succeeds; without --json the
  // output is a table whose columns are matched by fragment.
  const Result without = RunTool("info --no-objects " + Data("aminet/newtons/scene.2.lws"));
  EXPECT_EQ(without.status, 0) << without.err;
  EXPECT_NE(without.out.find("     12  null       1  NullObject"), std::string::npos) << without.out;
  EXPECT_NE(without.out.find("3D:Objects/newtons/ball           3D:Objects/newtons/String"),
            std::string::npos) << without.out;
}

TEST(LwTool, SceneInfoListsBonesAfterTheirMesh) {
  // A one-triangle object and a scene that loads it and adds two bones; ParentObject 1 hangs the
  // second bone on the first, and its BoneMotion block holds two keys, each a line of nine values
  // and a line of five.
  const fs::path folder = fs::temp_directory_path() / ("kavlan_lw_" + std::to_string(getpid()));
  fs::create_directories(folder);
  scenefiles::testing::LwobBuilder b;
  b.SurfaceNames({"S"});
  b.Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  b.Begin("POLS").Polygon({0, 1, 2}, 1).End();
  const auto bytes = b.Bytes();
  std::ofstream(folder / "Arm.lwo", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  std::ofstream(folder / "arm.lws") << "LoadObject Objects\\Arm.lwo\nAddBone\nBoneActive 1\n"
                                       "AddBone\nParentObject 1\nBoneMotion\n9\n2\n"
                                       "0 0 0 0 0 0 1 1 1\n0 0 0 0 0\n0 0 0 0 0 0 1 1 1\n"
                                       "9 0 0 0 0\nEndBehavior 2\n";
  // Status 0 shows the tool found Arm.lwo beside the scene although the scene names it
  // Objects\Arm.lwo.
  const Result r = RunTool("info --json " + (folder / "arm.lws").string());
  EXPECT_EQ(r.status, 0) << r.err;
  // Bones are listed after their mesh and numbered from 0 among themselves; each doubled backslash
  // is the JSON escape of the one in the path.
  EXPECT_NE(r.out.find("{\"index\": 1, \"kind\": \"mesh\", \"name\": \"Objects\\\\Arm.lwo\", "
                       "\"parent\": null, \"keys\": 0}, "
                       "{\"index\": 0, \"kind\": \"bone\", \"name\": \"HundBen\", "
                       "\"parent\": \"Objects\\\\Arm.lwo\", \"keys\": 0}, "
                       "{\"index\": 1, \"kind\": \"bone\", \"name\": \"HundBen\", "
                       "\"parent\": \"HundBen\", \"keys\": 2}]}"),
            std::string::npos)
      << r.out;
  fs::remove_all(folder);
}

// Only the eight-byte PNG signature is checked, not the picture; the old file is removed before
// each case so a picture left by an earlier case cannot pass.
TEST(LwTool, RenderWritesAPicture) {
  const fs::path out = fs::temp_directory_path() / ("kavlan_lw_" + std::to_string(getpid()) + ".png");
  struct Case {
    std::string arguments;
  } cases[] = {
      {"render " + Data("java3d/redcone.lwo") + " " + out.string() + " --turn 30 --size 64x48"},
      {"render " + Data("java3d/ballcone.lws") + " " + out.string() + " --frame 30 --size 80x60"},
      {"render " + Data("aminet/newtons/scene.1.lws") + " " + out.string() + " --stand-ins --size 32x32"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    fs::remove(out);
    const Result r = RunTool(c.arguments);
    EXPECT_EQ(r.status, 0) << r.err;
    std::ifstream png(out, std::ios::binary);
    std::string head(8, '\0');
    png.read(head.data(), 8);
    EXPECT_EQ(head, "\x89PNG\r\n\x1a\n");
  }
  fs::remove(out);
}

TEST(LwTool, RefusalsAndUsage) {
  // A 12-byte file whose FORM length covers only its type, LWO2, which the tool refuses since it
  // expects LWOB.
  const fs::path bad = fs::temp_directory_path() / ("kavlan_lw_" + std::to_string(getpid()) + ".lwo");
  {
    std::ofstream f(bad, std::ios::binary);
    f.write("FORM\0\0\0\4LWO2", 12);
  }
  // Status 1 marks a file that could not be opened or decoded and status 2 a command line the tool
  // rejects; message must appear somewhere in the standard error text.
  struct Case {
    std::string arguments;
    int status;
    const char* message;
  } cases[] = {
      {"info " + bad.string(), 1, "form type at offset 8: expected \"LWOB\""},
      {"info /no/such/file.lwo", 1, "kavlan-lw: /no/such/file.lwo: cannot open"},
      {"render " + bad.string() + " /tmp/x.png", 1, "expected \"LWOB\""},
      {"", 2, "no command"},
      {"draw x.lwo", 2, "unknown command draw"},
      {"info", 2, "info wants one file"},
      {"info a.lwo --frame 3", 2, "unknown option --frame for info"},
      {"render a.lwo out.png --size 10", 2, "--size wants WxH"},
      {"render a.lwo", 2, "render wants a file and OUT.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const Result r = RunTool(c.arguments);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  fs::remove(bad);
  // Help goes to standard output with status 0, unlike the usage errors above.
  const Result help = RunTool("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("usage: kavlan-lw"), std::string::npos);
}

}  // namespace
