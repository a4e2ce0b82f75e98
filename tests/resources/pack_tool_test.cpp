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
  // The shell's 2> truncates stderr.txt on every run, so Stderr only shows the latest run's
  // errors.
  return test_support::RunProgram(std::string(KAVLAN_PACK_TOOL) + " " + args + " 2>stderr.txt");
}

std::string Stderr() {
  const Bytes bytes = ReadFile("stderr.txt");
  return std::string(bytes.begin(), bytes.end());
}

class PackTool : public resources_test::ScratchFolder {};

TEST_F(PackTool, CreateListExtractRoundTrip) {
  Bytes big(70000);
  // The pattern changes with both the position and the 256-byte block, so chunks that are
  // reordered or repeated would not compare equal.
  for (size_t i = 0; i < big.size(); ++i) big[i] = uint8_t(i * 31 + i / 256);
  WriteFile("data/qbild.tga", Text("picture bytes"));
  WriteFile("data/odlar/main.lws", big);
  WriteFile("data/empty.txt", {});

  ASSERT_EQ(RunPackTool("create out.dat data/qbild.tga data/odlar/main.lws data/empty.txt").status, 0)
      << Stderr();
  const ToolRun list = RunPackTool("list out.dat");
  EXPECT_EQ(list.status, 0);
  // list prints one line per record in creation order: the size, a space, then the stored name.
  // create turns the path's slashes into backslashes.
  EXPECT_EQ(list.output, "13 data\\qbild.tga\n70000 data\\odlar\\main.lws\n0 data\\empty.txt\n");

  // The program finds the files by their own names in the pack.
  resources::DataPack pack;
  // A result of 0 means the pack opened; the program's own reader then finds records by the
  // backslashed names.
  ASSERT_EQ(resources::OpenPack(pack, "out.dat"), 0);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(resources::ReadWholeFile("data\\odlar\\main.lws", bytes, pack));
  EXPECT_EQ(bytes, big);

  ASSERT_EQ(RunPackTool("extract out.dat copy").status, 0) << Stderr();
  EXPECT_EQ(ReadFile("copy/data/qbild.tga"), Text("picture bytes"));
  EXPECT_EQ(ReadFile("copy/data/odlar/main.lws"), big);
  // The empty record is extracted as an empty file that exists.
  EXPECT_TRUE(std::filesystem::exists("copy/data/empty.txt"));
}

TEST_F(PackTool, DamagedPackListsWhatIsKeptAndFails) {
  WriteFile("a.txt", Text("aaaa"));
  ASSERT_EQ(RunPackTool("create good.dat a.txt").status, 0);
  Bytes file = ReadFile("good.dat");
  // This header claims 1000 bytes with nothing after it. list still prints the good record,
  // reports the damage on standard error and exits with 1.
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
  // The names are a parent-relative one, an absolute one, and two that are equal once lower-cased.
  for (const char* name : {"..\\evil", "data\\x", "DATA\\X", "\\abs"}) {
    const Bytes header = resources_test::PackHeader(name, 1);
    file.insert(file.end(), header.begin(), header.end());
    // The stored byte is NOT plain XOR 'E', the key's byte at record position 0.
    file.push_back(uint8_t(~uint8_t(name[0]) ^ 'E'));  // one plain byte: the name's first
  }
  WriteFile("tricky.dat", file);
  EXPECT_EQ(RunPackTool("extract tricky.dat out").status, 1);
  EXPECT_FALSE(std::filesystem::exists("evil"));
  EXPECT_FALSE(std::filesystem::exists("/abs"));
  // "data\\x" and "DATA\\X" both map to out/data/x, and the first one wins with 'd'. The two names
  // that would leave the folder are reported as left out, which gives status 1.
  EXPECT_EQ(ReadFile("out/data/x"), Text("d"));
  EXPECT_NE(Stderr().find("leaves out"), std::string::npos) << Stderr();
}

TEST_F(PackTool, UsageAndErrors) {
  // Exit status 2 means bad usage: no command, a missing argument or an unknown command. --help
  // gives 0 with the usage on standard output. 1 means a file could not be read, and a failed
  // create leaves no output file.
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
