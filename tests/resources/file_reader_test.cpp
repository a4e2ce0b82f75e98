// FileReader in pack mode and in disk mode, and how the two differ at the end
// of the data.
#include "resources/file_reader.h"

#include <gtest/gtest.h>

#include "resources/pack_writer.h"
#include "test_files.h"

namespace resources {
namespace {

using resources_test::Bytes;
using resources_test::Text;

// Every test gets the same files both as a pack and on disk under data/.
class FileReaderTest : public resources_test::ScratchFolder,
                       public ::testing::WithParamInterface<PackMode> {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    const std::vector<PackRecord> records = {
        {"data\\ten.bin", Text("0123456789")},
        {"data\\lines.txt", Text("ab\r\ncd")},
        {"data\\Sub\\Qbild.tga", Text("first")},
        {"data\\sub\\qbild.tga", Text("second")},
        {"data\\empty", {}},
    };
    resources_test::WriteFile("data/ten.bin", Text("0123456789"));
    resources_test::WriteFile("data/lines.txt", Text("ab\r\ncd"));
    resources_test::WriteFile("data/sub/qbild.tga", Text("first"));
    resources_test::WriteFile("data/empty", {});
    if (GetParam() == kPackMode) {
      Bytes file;
      ASSERT_TRUE(EncodePack(records, file));
      DecodePack(pack_, file, "test.dat");
    } else {
      OpenPack(pack_, nullptr);
    }
  }
  bool InPack() const { return GetParam() == kPackMode; }
  DataPack pack_;
};

TEST_P(FileReaderTest, OpensCapitalNamesAndLowerCasesTheCallersString) {
  FileReader file(pack_);
  char name[] = "DATA\\SUB\\QBILD.TGA";
  ASSERT_TRUE(file.Open(name));
  EXPECT_STREQ(name, "data\\sub\\qbild.tga");
  std::string text(5, '?');
  file.Read(text.data(), 5);
  EXPECT_EQ(text, "first");  // in the pack: the first of two equal names

  std::string name_string = "Data\\Ten.BIN";
  EXPECT_TRUE(file.Open(name_string));
  EXPECT_EQ(name_string, "data\\ten.bin");
}

TEST_P(FileReaderTest, MissingFileFailsAndReadsReportIt) {
  FileReader file(pack_);
  EXPECT_FALSE(file.Open("data\\missing.tga"));
  EXPECT_FALSE(file.Open("data\\sub"));  // a folder on disk
  char buffer[4];
  EXPECT_EQ(file.Read(buffer, 4), -1);
  EXPECT_TRUE(file.AtEnd());
  std::string line = "x";
  EXPECT_TRUE(file.ReadLine(line));  // ends at once instead of looping
  EXPECT_EQ(line, "");
}

// The choice of pack or disk is made once: a pack that lacks a name does not
// send the reader to the disk, even when the file is there.
TEST_P(FileReaderTest, PackModeNeverFallsBackToTheDisk) {
  resources_test::WriteFile("data/disk_only.txt", Text("on disk"));
  FileReader file(pack_);
  EXPECT_EQ(file.Open("data\\disk_only.txt"), !InPack());
  EXPECT_EQ(file.Open("data\\ten.bin"), true);
}

// Read results on the 10-byte file; the pack gives 0 for the read that
// reaches the end, the disk gives the count read.
struct ReadCase {
  std::vector<int32_t> reads;
  std::vector<int32_t> pack_results;
  std::vector<int32_t> disk_results;
  std::string delivered;
};

TEST_P(FileReaderTest, ReadResultsAtTheEndOfTheData) {
  const ReadCase cases[] = {
      {{100}, {0}, {10}, "0123456789"},
      {{4, 4, 4}, {4, 4, 0}, {4, 4, 2}, "0123456789"},
      {{10, 1}, {0, 0}, {10, 0}, "0123456789"},
      {{0, 3}, {0, 3}, {0, 3}, "012"},
      {{-5, 2}, {0, 2}, {0, 2}, "01"},
  };
  for (const ReadCase& c : cases) {
    FileReader file(pack_);
    ASSERT_TRUE(file.Open("data\\ten.bin"));
    std::string delivered;
    std::vector<int32_t> results;
    for (int32_t n : c.reads) {
      char buffer[128] = {};
      const int32_t before = file.Position();
      results.push_back(file.Read(buffer, n));
      const int32_t got = InPack() ? file.Position() - before : std::max(results.back(), 0);
      delivered.append(buffer, size_t(got));
    }
    EXPECT_EQ(results, InPack() ? c.pack_results : c.disk_results) << c.reads.size();
    EXPECT_EQ(delivered, c.delivered);
  }
}

TEST_P(FileReaderTest, ReadLineDropsThePacksLastByteWithoutALineBreak) {
  FileReader file(pack_);
  ASSERT_TRUE(file.Open("data\\lines.txt"));
  std::string line;
  EXPECT_FALSE(file.ReadLine(line));
  EXPECT_EQ(line, "ab");
  EXPECT_TRUE(file.ReadLine(line));
  EXPECT_EQ(line, InPack() ? "c" : "cd");
}

TEST_P(FileReaderTest, ReadLineIntoAShortBufferConsumesTheWholeLine) {
  FileReader file(pack_);
  ASSERT_TRUE(file.Open("data\\lines.txt"));
  char buffer[2];
  EXPECT_FALSE(file.ReadLine(buffer));
  EXPECT_STREQ(buffer, "a");
  char rest[16];
  EXPECT_TRUE(file.ReadLine(rest));
  EXPECT_STREQ(rest, InPack() ? "c" : "cd");
}

TEST_P(FileReaderTest, SeekAndAtEnd) {
  FileReader file(pack_);
  ASSERT_TRUE(file.Open("data\\ten.bin"));
  EXPECT_FALSE(file.AtEnd());
  EXPECT_EQ(file.Seek(7), 1);
  char buffer[8] = {};
  file.Read(buffer, 2);
  EXPECT_STREQ(buffer, "78");
  if (InPack()) {
    EXPECT_EQ(file.Seek(-3), 1);  // before the start: nothing is read
    EXPECT_EQ(file.Read(buffer, 2), 0);
    EXPECT_EQ(file.Position(), -3);
  }
  file.Seek(10);
  if (InPack()) {
    EXPECT_TRUE(file.AtEnd());
  } else {
    EXPECT_FALSE(file.AtEnd());  // the stream only knows after a read
    file.Read(buffer, 1);
    EXPECT_TRUE(file.AtEnd());
  }
}

TEST_P(FileReaderTest, ReadWholeFile) {
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadWholeFile("data\\ten.bin", bytes, pack_));
  EXPECT_EQ(bytes, Text("0123456789"));
  ASSERT_TRUE(ReadWholeFile("data\\empty", bytes, pack_));
  EXPECT_TRUE(bytes.empty());
  EXPECT_FALSE(ReadWholeFile("data\\nothing", bytes, pack_));
}

INSTANTIATE_TEST_SUITE_P(Modes, FileReaderTest, ::testing::Values(kPackMode, kDiskMode),
                         [](const auto& info) {
                           return std::string(info.param == kPackMode ? "Pack" : "Disk");
                         });

TEST(FileReaderPack, NameMissingFromThePackIsNotLookedUpOnDisk) {
  DataPack pack;
  DecodePack(pack, {}, "empty.dat");
  FileReader file(pack);
  // The test program's own folder exists on disk but not in the pack.
  EXPECT_FALSE(file.Open("."));
}

TEST(DiskPath, BackslashesBecomeSlashes) {
  EXPECT_EQ(DiskPath("data\\morph\\morph01.lwo"), "data/morph/morph01.lwo");
}

}  // namespace
}  // namespace resources
