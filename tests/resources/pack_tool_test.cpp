// kavlan-pack create / list / extract, run as a user would.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "resources/data_pack.h"
#include "resources/file_reader.h"
#include "test_files.h"
#include "tests/support/run_program.h"

namespace {

using resources_test::Bytes;
using resources_test::ReadFile;
using resources_test::Text;
using resources_test::WriteFile;

using ToolRun = test_support::ProgramRun;

// Runs kavlan-pack with `args`: `output` is its standard output, its standard
// error goes to stderr.txt.
ToolRun RunPackTool(const std::string& args) {
  return test_support::RunProgram(std::string(KAVLAN_PACK_TOOL) + " " + args + " 2>stderr.txt");
}

std::string Stderr() {
  const Bytes bytes = ReadFile("stderr.txt");
  return std::string(bytes.begin(), bytes.end());
}

class PackTool : public resources_test::ScratchFolder {};

TEST_F(PackTool, CreateListExtractRoundTrip) {
  Bytes big(70000);
  for (size_t i = 0; i < big.size(); ++i) big[i] = uint8_t(i * 31 + i / 256);
  WriteFile("data/qbild.tga", Text("picture bytes"));
  WriteFile("data/odlar/main.lws", big);
  WriteFile("data/empty.txt", {});

  ASSERT_EQ(RunPackTool("create out.dat data/qbild.tga data/odlar/main.lws data/empty.txt").status, 0)
      << Stderr();
  const ToolRun list = RunPackTool("list out.dat");
  EXPECT_EQ(list.status, 0);
  EXPECT_EQ(list.output, "13 data\\qbild.tga\n70000 data\\odlar\\main.lws\n0 data\\empty.txt\n");

  // The program finds the files by their own names in the pack.
  resources::DataPack pack;
  ASSERT_EQ(resources::OpenPack(pack, "out.dat"), 0);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(resources::ReadWholeFile("data\\odlar\\main.lws", bytes, pack));
  EXPECT_EQ(bytes, big);

  ASSERT_EQ(RunPackTool("extract out.dat copy").status, 0) << Stderr();
  EXPECT_EQ(ReadFile("copy/data/qbild.tga"), Text("picture bytes"));
  EXPECT_EQ(ReadFile("copy/data/odlar/main.lws"), big);
  EXPECT_TRUE(std::filesystem::exists("copy/data/empty.txt"));
}

TEST_F(PackTool, DamagedPackListsWhatIsKeptAndFails) {
  WriteFile("a.txt", Text("aaaa"));
  ASSERT_EQ(RunPackTool("create good.dat a.txt").status, 0);
  Bytes file = ReadFile("good.dat");
  const Bytes bad = resources_test::PackHeader("b.txt", 1000);
  file.insert(file.end(), bad.begin(), bad.end());
  WriteFile("bad.dat", file);
  const ToolRun list = RunPackTool("list bad.dat");
  EXPECT_EQ(list.status, 1);
  EXPECT_EQ(list.output, "4 a.txt\n");
  EXPECT_NE(Stderr().find("claims 1000 bytes of data but 0 remain"), std::string::npos)
      << Stderr();
}

TEST_F(PackTool, ExtractKeepsFilesInsideTheFolderAndTheFirstOfEqualNames) {
  Bytes file;
  for (const char* name : {"..\\evil", "data\\x", "DATA\\X", "\\abs"}) {
    const Bytes header = resources_test::PackHeader(name, 1);
    file.insert(file.end(), header.begin(), header.end());
    file.push_back(uint8_t(~uint8_t(name[0]) ^ 'E'));  // one plain byte: the name's first
  }
  WriteFile("tricky.dat", file);
  EXPECT_EQ(RunPackTool("extract tricky.dat out").status, 1);
  EXPECT_FALSE(std::filesystem::exists("evil"));
  EXPECT_FALSE(std::filesystem::exists("/abs"));
  EXPECT_EQ(ReadFile("out/data/x"), Text("d"));
  EXPECT_NE(Stderr().find("leaves out"), std::string::npos) << Stderr();
}

// A pack of one-byte records, each holding the byte `content`.
Bytes OneBytePack(std::initializer_list<std::string> names, char content) {
  Bytes file;
  for (const std::string& name : names) {
    const Bytes header = resources_test::PackHeader(name, 1);
    file.insert(file.end(), header.begin(), header.end());
    file.push_back(uint8_t(~uint8_t(content) ^ 'E'));  // stored form of `content`
  }
  return file;
}

TEST_F(PackTool, ListEscapesControlCharacters) {
  WriteFile("names.dat", OneBytePack({std::string("a\x1b[2Jb"), "c\td", "data\\x"}, 'z'));
  const ToolRun list = RunPackTool("list names.dat");
  EXPECT_EQ(list.status, 0);
  EXPECT_EQ(list.output, "1 a\\x1B[2jb\n1 c\\x09d\n1 data\\x\n");
}

// Records the program may hold but no file should be made of: each is
// skipped with its reason, and the records after it are still written.
TEST_F(PackTool, ExtractSkipsUnusableNamesAndGoesOn) {
  WriteFile("odd.dat", OneBytePack({".", "data\\", "data\\.", "", std::string("bell\a"),
                                    "x", "x\\y", "data\\ok"},
                                   'k'));
  const ToolRun run = RunPackTool("extract odd.dat out");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(ReadFile("out/data/ok"), Text("k"));
  EXPECT_EQ(ReadFile("out/x"), Text("k"));
  const std::string err = Stderr();
  EXPECT_NE(err.find("record 0: name \".\" names no file"), std::string::npos) << err;
  EXPECT_NE(err.find("record 1: name \"data\\\" names no file"), std::string::npos) << err;
  EXPECT_NE(err.find("record 2: name \"data\\.\" names no file"), std::string::npos) << err;
  EXPECT_NE(err.find("record 3: name \"\" names no file"), std::string::npos) << err;
  EXPECT_NE(err.find("record 4: name \"bell\\x07\" holds a control character"),
            std::string::npos) << err;
  // "x" is a file by now, so no folder "x" can hold "y".
  EXPECT_NE(err.find("record 6: cannot create folder out/x"), std::string::npos) << err;
  EXPECT_FALSE(std::filesystem::exists("out/bell\a"));
}

// What is not a pack file is refused with a reason, quickly: a folder used to
// end in an uncaught exception and /dev/zero used to be read for ever.
TEST_F(PackTool, RefusesFoldersAndDevices) {
  std::filesystem::create_directories("folder");
  WriteFile("a.txt", Text("a"));
  const struct {
    const char* args;
    const char* reason;
  } cases[] = {
      {"list folder", "cannot read folder: it is a folder"},
      {"extract folder out", "cannot read folder: it is a folder"},
      {"create out.dat a.txt folder", "cannot read folder: it is a folder"},
      {"list /dev/zero", "cannot read /dev/zero: not a regular file"},
      {"extract /dev/zero out", "cannot read /dev/zero: not a regular file"},
      {"create out.dat /dev/zero", "cannot read /dev/zero: not a regular file"},
      {"create folder a.txt", "cannot create folder"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RunPackTool(c.args).status, 1) << c.args;
    EXPECT_NE(Stderr().find(c.reason), std::string::npos) << c.args << ": " << Stderr();
  }
  EXPECT_FALSE(std::filesystem::exists("out.dat"));
}

TEST_F(PackTool, UsageAndErrors) {
  EXPECT_EQ(RunPackTool("").status, 2);
  EXPECT_EQ(RunPackTool("list").status, 2);
  EXPECT_EQ(RunPackTool("frobnicate x").status, 2);
  const ToolRun help = RunPackTool("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("kavlan-pack create OUT.dat FILE..."), std::string::npos);
  EXPECT_EQ(RunPackTool("list missing.dat").status, 1);
  EXPECT_NE(Stderr().find("cannot read missing.dat"), std::string::npos);
  EXPECT_EQ(RunPackTool("create out.dat missing.txt").status, 1);
  EXPECT_FALSE(std::filesystem::exists("out.dat"));
}

}  // namespace
