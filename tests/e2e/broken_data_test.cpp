// A broken data set, as a user who replaced or lost files would meet it: each
// file the program names, missing from the pack and then damaged in it, in
// turn. Every run ends, names the file and what is wrong with it on stderr,
// shows the program's own message where it has one, and gives the status the
// program gives for that file.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "resources/data_pack.h"
#include "resources/pack_writer.h"

namespace {

namespace fs = std::filesystem;

struct Result {
  int status;
  std::string output;  // stdout and stderr
};

// Runs a short headless presentation in `dir`.
Result RunIn(const fs::path& dir) {
  const std::string out = (dir / "output.txt").string();
  const std::string command = "cd '" + dir.string() + "' && timeout 120 '" KAVLAN_BUILD_DIR
                              "/kavlan' --headless --until 1500 >'" + out + "' 2>&1";
  const int raw = std::system(command.c_str());
  std::ifstream file(out);
  std::stringstream text;
  text << file.rdbuf();
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, text.str()};
}

fs::path FreshDir(std::string name) {
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  const fs::path dir =
      fs::path(::testing::TempDir()) / ("broken_" + name + "_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// The generated pack's records, as plain names and bytes.
std::vector<resources::PackRecord> GeneratedRecords() {
  std::ifstream in(KAVLAN_BUILD_DIR "/ruvkorg.dat", std::ios::binary);
  const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in),
                                  std::istreambuf_iterator<char>()};
  resources::DataPack pack;
  resources::DecodePack(pack, file, "ruvkorg.dat");
  std::vector<resources::PackRecord> records;
  for (int32_t i = 0; i < pack.count; ++i) {
    const resources::PackEntry& entry = pack.entries[i];
    records.push_back({entry.name, std::vector<uint8_t>(entry.data, entry.data + entry.size)});
  }
  return records;
}

void WritePackTo(const fs::path& dir, const std::vector<resources::PackRecord>& records) {
  std::string error;
  ASSERT_TRUE(resources::WritePack(records, (dir / resources::kPackFileName).string(), &error))
      << error;
}

struct NamedFile {
  const char* name;
  const char* missing;   // on stderr when the file is not in the pack
  const char* damaged;   // on stderr when it holds only its first bytes
  const char* message;   // the program's own message, if it gives one (headless,
                         // "caption: text" on stderr)
  int status;
};

// Every file the program reads, with what a broken copy of it must give.
const NamedFile kNamedFiles[] = {
    {"data\\tonvek.xm", "kavlan: data\\tonvek.xm: not in the data pack",
     "kavlan: data\\tonvek.xm: ", "Song load error! (", 1},
    {"data\\startpicture.tga",
     "kavlan: data\\startpicture.tga: not in the data pack; the picture is left out",
     "kavlan: data\\startpicture.tga: TGA: ", nullptr, 0},
    {"data\\floormap.tga",
     "kavlan: data\\floormap.tga: not in the data pack; the picture is left out",
     "kavlan: data\\floormap.tga: TGA: ", nullptr, 0},
    {"data\\endpicture.tga",
     "kavlan: data\\endpicture.tga: not in the data pack; the picture is left out",
     "kavlan: data\\endpicture.tga: TGA: ", nullptr, 0},
};

// Runs the program on a pack of `records` in a fresh folder named `folder`:
// it must exit with the file's status, say `named` and give the file's own
// message, if it has one.
void ExpectRunReports(const std::string& folder, const std::vector<resources::PackRecord>& records,
                      const NamedFile& file, const char* named) {
  const fs::path dir = FreshDir(folder);
  WritePackTo(dir, records);
  const Result run = RunIn(dir);
  EXPECT_EQ(run.status, file.status) << run.output;
  EXPECT_NE(run.output.find(named), std::string::npos) << run.output;
  if (file.message) {
    EXPECT_NE(run.output.find(file.message), std::string::npos) << run.output;
  }
}

class BrokenDataSet : public ::testing::TestWithParam<NamedFile> {};

TEST_P(BrokenDataSet, MissingFileIsNamed) {
  const NamedFile& file = GetParam();
  std::vector<resources::PackRecord> records = GeneratedRecords();
  ASSERT_FALSE(records.empty()) << "no generated pack in " KAVLAN_BUILD_DIR;
  const size_t before = records.size();
  std::erase_if(records, [&](const resources::PackRecord& r) { return r.name == file.name; });
  ASSERT_EQ(records.size(), before - 1) << file.name << " is not in the generated pack";
  ExpectRunReports(std::string("missing_") + file.name, records, file, file.missing);
}

TEST_P(BrokenDataSet, DamagedFileIsNamedWithWhatIsWrong) {
  const NamedFile& file = GetParam();
  std::vector<resources::PackRecord> records = GeneratedRecords();
  bool found = false;
  for (resources::PackRecord& record : records) {
    if (record.name != file.name) continue;
    // Cut short after the headers: the file claims more than it holds.
    record.bytes.resize(std::min<size_t>(record.bytes.size(), 100));
    found = true;
  }
  ASSERT_TRUE(found) << file.name << " is not in the generated pack";
  ExpectRunReports(std::string("damaged_") + file.name, records, file, file.damaged);
}

INSTANTIATE_TEST_SUITE_P(EachNamedFile, BrokenDataSet, ::testing::ValuesIn(kNamedFiles),
                         [](const ::testing::TestParamInfo<NamedFile>& info) {
                           std::string name = fs::path(info.param.name).string();
                           name = name.substr(name.find_last_of('\\') + 1);
                           for (char& c : name)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

// Neither the pack nor a data folder: the first line says so, and the song's
// message follows with the path it looked for.
TEST(BrokenDataSet, NoDataAtAllIsSaidFirst) {
  const fs::path dir = FreshDir("nothing");
  const Result run = RunIn(dir);
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_EQ(run.output.rfind("kavlan: no data: neither ruvkorg.dat nor a data folder is in ", 0),
            0u)
      << run.output;
  EXPECT_NE(run.output.find("kavlan: data\\tonvek.xm: no file data/tonvek.xm"), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("Bad You!: Song load error! (1)"), std::string::npos) << run.output;
}

// A pack cut short inside a record: the records before the cut are kept, the
// cut is reported with the pack's name, and the run still ends.
TEST(BrokenDataSet, TruncatedPackIsReportedAndTheRunEnds) {
  std::ifstream in(KAVLAN_BUILD_DIR "/ruvkorg.dat", std::ios::binary);
  std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_GT(bytes.size(), 1000u);
  const fs::path dir = FreshDir("truncated");
  std::ofstream(dir / resources::kPackFileName, std::ios::binary)
      .write(bytes.data(), std::streamsize(bytes.size() / 2));
  const Result run = RunIn(dir);
  EXPECT_TRUE(run.status == 0 || run.status == 1) << run.output;
  EXPECT_NE(run.output.find("ruvkorg.dat: record "), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("it and the records after it are dropped"), std::string::npos)
      << run.output;
}

}  // namespace
