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
                              "/kavlan' --headless --fps 10 --until 1500 >'" + out + "' 2>&1";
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
  std::string name;
  std::string missing;  // on stderr when the file is not in the pack
  std::string damaged;  // on stderr when it holds only its first bytes
  std::string message;  // the program's own message, if it gives one (headless,
                        // "caption: text" on stderr)
  int status;
  // For an object a scene names, the scene's line then says which object
  // (missing, damaged).
  std::string scene_missing = "";
  std::string scene_damaged = "";
};

// The kinds of file the set-ups read, with what a broken copy of each gives.
NamedFile Picture(const std::string& file) {
  return {file, "kavlan: " + file + ": not in the data pack; the picture is left out",
          "kavlan: " + file + ": TGA: ", "", 0};
}
// A picture a scene's object names for a surface.
NamedFile SurfacePicture(const std::string& file, const std::string& format) {
  return {file, "kavlan: " + file + ": not in the data pack; the surface is left untextured",
          "kavlan: " + file + ": " + format + ": ", "", 0};
}
// An object an effect loads itself.
NamedFile Object(const std::string& file) {
  return {file, "kavlan: " + file + ": not in the data pack; the object is left empty",
          "kavlan: " + file + ": ", "", 0};
}
// A scene: the placeholder message follows the reason.
NamedFile Scene(const std::string& file, const std::string& message) {
  return {file, "kavlan: " + file + ": not in the data pack", "kavlan: " + file + ": ", message, 0};
}
// An object a scene names: the scene's load fails at the object's line.
NamedFile SceneObject(const std::string& scene, const std::string& file,
                      const std::string& message) {
  return {file, "kavlan: " + scene + ": line ", "kavlan: " + scene + ": line ", message, 0,
          ": cannot open the object " + file, ": " + file + ": "};
}

// Every file the set-ups read.
const std::vector<NamedFile> kNamedFiles = {
    {"data\\tonvek.xm", "kavlan: data\\tonvek.xm: not in the data pack",
     "kavlan: data\\tonvek.xm: ", "Song load error! (", 1},
    Picture("data\\startpicture.tga"),
    Picture("data\\floormap.tga"),
    Picture("data\\endpicture.tga"),
    Picture("data\\metaback.tga"),
    Picture("data\\qbild.tga"),
    Picture("data\\singleback.tga"),
    Picture("data\\meta_tmap.tga"),
    Picture("data\\meta_emap.tga"),
    Picture("data\\morph\\morph_tmap.tga"),
    Picture("data\\morph\\morph_emap.tga"),
    Picture("data\\flare.tga"),
    Object("data\\single.lwo"),
    Object("data\\morph\\morph01.lwo"),
    Object("data\\morph\\morph02.lwo"),
    Object("data\\morph\\morph03.lwo"),
    Scene("data\\morph\\wire.lws", "asd7as: asdasd"),
    Scene("data\\odlar\\main.lws", "asdas: asdasd"),
    Scene("data\\odlar\\second.lws", "asdas: asdasd"),
    SceneObject("data\\morph\\wire.lws", "data\\morph\\panels.lwo", "asd7as: asdasd"),
    SceneObject("data\\morph\\wire.lws", "data\\morph\\lattice.lwo", "asd7as: asdasd"),
    SceneObject("data\\odlar\\main.lws", "data\\odlar\\mirror.lwo", "asdas: asdasd"),
    SceneObject("data\\odlar\\main.lws", "data\\odlar\\stalk.lwo", "asdas: asdasd"),
    SceneObject("data\\odlar\\main.lws", "data\\odlar\\ring.lwo", "asdas: asdasd"),
    SceneObject("data\\odlar\\main.lws", "data\\odlar\\moon.lwo", "asdas: asdasd"),
    SceneObject("data\\odlar\\second.lws", "data\\odlar\\floor.lwo", "asdas: asdasd"),
    SceneObject("data\\odlar\\second.lws", "data\\odlar\\column.lwo", "asdas: asdasd"),
    SceneObject("data\\odlar\\second.lws", "data\\odlar\\crystal.lwo", "asdas: asdasd"),
    SceneObject("data\\odlar\\second.lws", "data\\odlar\\banner.lwo", "asdas: asdasd"),
    SceneObject("data\\odlar\\second.lws", "data\\odlar\\colonnade.lwo", "asdas: asdasd"),
    SurfacePicture("data\\morph\\panel.tga", "TGA"),
    SurfacePicture("data\\odlar\\mirror.tga", "TGA"),
    SurfacePicture("data\\odlar\\stalk.tga", "TGA"),
    SurfacePicture("data\\odlar\\moon.tga", "TGA"),
    SurfacePicture("data\\odlar\\tiles.tga", "TGA"),
    SurfacePicture("data\\odlar\\column.bmp", "BMP"),
    SurfacePicture("data\\odlar\\banner.tga", "TGA"),
};

// Runs the program on a pack of `records` in a fresh folder named `folder`:
// it must exit with the file's status, say `named` and `also_named` and give the file's own
// message, if it has one.
void ExpectRunReports(const std::string& folder, const std::vector<resources::PackRecord>& records,
                      const NamedFile& file, const std::string& named,
                      const std::string& also_named) {
  const fs::path dir = FreshDir(folder);
  WritePackTo(dir, records);
  const Result run = RunIn(dir);
  EXPECT_EQ(run.status, file.status) << run.output;
  EXPECT_NE(run.output.find(named), std::string::npos) << run.output;
  EXPECT_NE(run.output.find(also_named), std::string::npos) << run.output;
  if (!file.message.empty()) {
    EXPECT_NE(run.output.find(file.message), std::string::npos) << run.output;
  }
}

// Where a damaged copy of a file is cut short. A binary file is cut after its
// headers, so it claims more than it holds. A scene is text read line by line
// (a shorter scene is still a scene): it is cut inside the path of its first
// object, as a copy that stopped early leaves it.
size_t DamagedSize(const std::string& name, const std::vector<uint8_t>& bytes) {
  if (name.ends_with(".lws")) {
    const std::string text(bytes.begin(), bytes.end());
    const size_t object = text.find("LoadObject data");
    if (object != std::string::npos) return object + std::string("LoadObject data").size();
  }
  return std::min<size_t>(bytes.size(), 100);
}

void PrintTo(const NamedFile& file, std::ostream* os) { *os << file.name; }

class BrokenDataSet : public ::testing::TestWithParam<NamedFile> {};

TEST_P(BrokenDataSet, MissingFileIsNamed) {
  const NamedFile& file = GetParam();
  std::vector<resources::PackRecord> records = GeneratedRecords();
  ASSERT_FALSE(records.empty()) << "no generated pack in " KAVLAN_BUILD_DIR;
  const size_t before = records.size();
  std::erase_if(records, [&](const resources::PackRecord& r) { return r.name == file.name; });
  ASSERT_EQ(records.size(), before - 1) << file.name << " is not in the generated pack";
  ExpectRunReports(std::string("missing_") + file.name, records, file, file.missing,
                   file.scene_missing);
}

TEST_P(BrokenDataSet, DamagedFileIsNamedWithWhatIsWrong) {
  const NamedFile& file = GetParam();
  std::vector<resources::PackRecord> records = GeneratedRecords();
  bool found = false;
  for (resources::PackRecord& record : records) {
    if (record.name != file.name) continue;
    record.bytes.resize(DamagedSize(file.name, record.bytes));
    found = true;
  }
  ASSERT_TRUE(found) << file.name << " is not in the generated pack";
  ExpectRunReports(std::string("damaged_") + file.name, records, file, file.damaged,
                   file.scene_damaged);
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
