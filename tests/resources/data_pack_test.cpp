// The pack file format, decoding, damaged packs and name lower-casing.
#include "resources/data_pack.h"

#include <gtest/gtest.h>

#include "resources/pack_writer.h"
#include "test_files.h"

namespace resources {
namespace {

using resources_test::Bytes;
using resources_test::PackHeader;
using resources_test::Text;

// The expected text shows what LowerCaseName changes in place: the ASCII capitals and the three
// high bytes C5, C4 and D6, which become E5, E4 and F6. The ASCII punctuation on either side of
// the capital range, such as @, [, ], ^, _, ` and {, stays as it was.
TEST(LowerCaseName, ReplacesOnlyTheTwentyNineLetters) {
  char name[] = "DATA\\Qbild.TGA \xC5\xC4\xD6 \xC9\xDC [@]^_`{";
  LowerCaseName(name);
  // 0xC9 and 0xDC are Latin-1 capitals outside the table and stay.
  EXPECT_STREQ(name, "data\\qbild.tga \xE5\xE4\xF6 \xC9\xDC [@]^_`{");
}

// One record encodes to exactly one 256-byte header followed by its 26 data bytes. There is no
// file header and no padding, and the header must equal what PackHeader builds for the same name
// and size.
TEST(PackFormat, StoresInvertedHeadersAndKeyScrambledData) {
  const std::vector<PackRecord> records = {{"Data\\A.txt", Text("ABCDEFGHIJKLMNOPQRSTUVWXYZ")}};
  Bytes file;
  ASSERT_TRUE(EncodePack(records, file));
  ASSERT_EQ(file.size(), 256u + 26u);
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 256), PackHeader("Data\\A.txt", 26));
  // stored[i] = NOT plain[i] XOR key[i mod 21]; the key restarts per record.
  const std::string key = "Every Byte Is Guarded";
  // For example, at i = 0 the expected byte is ~'A' XOR key[0]. At i = 21 the key index wraps back
  // to 0.
  for (size_t i = 0; i < 26; ++i)
    EXPECT_EQ(file[256 + i], uint8_t(~uint8_t('A' + i) ^ uint8_t(key[i % 21]))) << i;
}

// The third argument is the position within the record, so the key index carries on from 30 in the
// second call. A record scrambled in two pieces must match one scrambled in a single call.
TEST(PackFormat, ScramblingInPiecesMatchesOneGo) {
  Bytes whole(100), pieces(100);
  for (size_t i = 0; i < whole.size(); ++i) whole[i] = pieces[i] = uint8_t(i * 7);
  // The two-argument call starts at key position 0, since the split version's first call with 0
  // must match it.
  ScrambleData(whole.data(), whole.size());
  ScrambleData(pieces.data(), 30, 0);
  ScrambleData(pieces.data() + 30, 70, 30);
  EXPECT_EQ(whole, pieces);
}

// Names are lower-cased on decode, including the extension. An empty record still takes its own
// header.
TEST(DecodePack, RoundTripsRecordsInFileOrderWithLowerCasedNames) {
  const std::vector<PackRecord> records = {
      {"data\\Startpicture.TGA", Text("picture")},
      {"data\\empty", {}},
      {"data\\odlar\\main.lws", Bytes(5000, 0x5A)},
  };
  Bytes file;
  ASSERT_TRUE(EncodePack(records, file));
  DataPack pack;
  std::string warnings;
  DecodePack(pack, file, "test.dat", &warnings);
  EXPECT_EQ(warnings, "");
  EXPECT_EQ(pack.mode, kPackMode);
  ASSERT_EQ(pack.count, 3);
  const char* names[] = {"data\\startpicture.tga", "data\\empty", "data\\odlar\\main.lws"};
  int32_t offset = 0;
  for (int i = 0; i < 3; ++i) {
    const PackEntry& entry = pack.entries[i];
    EXPECT_STREQ(entry.name, names[i]);
    // Every entry remembers the path that was passed to DecodePack.
    EXPECT_STREQ(entry.pack_path, "test.dat");
    // Each offset points just past that record's own 256-byte header. For these records the
    // offsets are 256, then 256 + 7 + 256 = 519, then 519 + 0 + 256 = 775.
    offset += 256;
    EXPECT_EQ(entry.offset, offset);
    offset += entry.size;
    ASSERT_EQ(Bytes(entry.data, entry.data + entry.size), records[i].bytes) << names[i];
  }
}

// A zero-byte file is a valid pack with no records, not a damaged one. It still selects pack mode
// and gives no warning.
TEST(DecodePack, EmptyFileGivesPackModeWithNoEntries) {
  DataPack pack;
  std::string warnings;
  DecodePack(pack, {}, "empty.dat", &warnings);
  EXPECT_EQ(pack.mode, kPackMode);
  EXPECT_EQ(pack.count, 0);
  EXPECT_EQ(warnings, "");
}

// Damaged packs keep the records before the damage and say what was dropped.
struct DamageCase {
  // A short case name; its spaces become underscores to form the test's parameter name.
  const char* what;
  Bytes tail;          // appended after two good records
  const char* reason;  // expected in the warning
};

class DamagedPack : public ::testing::TestWithParam<DamageCase> {};

// The two good records must survive whatever is appended after them. Checking the second record's
// data shows the damage neither shifted it nor cut it short.
TEST_P(DamagedPack, KeepsTheRecordsBeforeTheDamage) {
  const std::vector<PackRecord> good = {{"a", Text("first")}, {"b", Text("second")}};
  Bytes file;
  ASSERT_TRUE(EncodePack(good, file));
  const Bytes& tail = GetParam().tail;
  file.insert(file.end(), tail.begin(), tail.end());
  DataPack pack;
  std::string warnings;
  DecodePack(pack, file, "bad.dat", &warnings);
  ASSERT_EQ(pack.count, 2);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(pack.entries[1].data), 6), "second");
  EXPECT_NE(warnings.find(GetParam().reason), std::string::npos) << warnings;
  // rfind starting at 0 can only match at the very start, so every warning must begin with the
  // pack path followed by ": ".
  EXPECT_EQ(warnings.rfind("bad.dat: ", 0), 0u) << warnings;
}

Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Here 100 bytes cannot hold a 256-byte header, and one header claims 50 bytes when only 49
// follow. The last case shows decoding stops at the first bad record, so the whole header "d"
// after it is not kept and the count stays at 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedPack,
    ::testing::Values(
        DamageCase{"truncated header", Bytes(100, 0xFF), "ends inside a record header"},
        DamageCase{"truncated data", Concat(PackHeader("c", 50), Bytes(49, 0)),
                   "claims 50 bytes of data but 49 remain"},
        DamageCase{"negative size", Concat(PackHeader("c", -1), Bytes(10, 0)),
                   "claims -1 bytes"},
        DamageCase{"size past the end", Concat(PackHeader("c", 0x7FFFFFFF), Bytes(8, 0)),
                   "claims 2147483647 bytes"},
        DamageCase{"good record after a bad one",
                   Concat(Concat(PackHeader("c", -5), PackHeader("d", 0)), Bytes(3, 0)),
                   "claims -5 bytes"}),
    [](const auto& info) {
      // Test parameter names allow only letters, digits and underscores, so the spaces are
      // replaced.
      std::string name = info.param.what;
      for (char& c : name)
        if (c == ' ') c = '_';
      return name;
    });

// The file holds kPackEntryCapacity + 2 headers with no data. Only the first kPackEntryCapacity
// records are kept, and a warning reports the rest.
TEST(DecodePack, KeepsTheFirst2048RecordsOfALargerPack) {
  Bytes file;
  for (int i = 0; i < kPackEntryCapacity + 2; ++i) {
    const Bytes header = PackHeader("f" + std::to_string(i), 0);
    file.insert(file.end(), header.begin(), header.end());
  }
  DataPack pack;
  std::string warnings;
  DecodePack(pack, file, "big.dat", &warnings);
  EXPECT_EQ(pack.count, kPackEntryCapacity);
  EXPECT_STREQ(pack.entries[kPackEntryCapacity - 1].name, "f2047");
  EXPECT_NE(warnings.find("more than 2048 records"), std::string::npos) << warnings;
}

TEST(DecodePack, NameWithoutTerminatorStopsBeforeTheSizeField) {
  // A 240-character name runs past byte 231 into the size field at bytes 232 to 235.
  Bytes file = PackHeader(std::string(240, 'N'), 1);  // the name runs over the size
  // Put the real size back where the long name overwrote it.
  for (int i = 0; i < 4; ++i) file[232 + i] = uint8_t(~(i == 0 ? 1 : 0));
  // This is the single data byte that the restored size of 1 claims.
  file.push_back(0);
  DataPack pack;
  DecodePack(pack, file, "long.dat");
  ASSERT_EQ(pack.count, 1);
  // With no terminator in the name field, the decoded name is its first 231 bytes, one short of
  // the 232 before the size field, and it is lower-cased.
  EXPECT_EQ(std::string(pack.entries[0].name), std::string(231, 'n'));
}

// EncodePack refuses an empty name and a 232-byte name, but takes one of 231 bytes, the longest
// the decoder keeps. It also refuses more than kPackEntryCapacity records, and the reason goes
// into the optional error string.
TEST(PackWriter, RefusesWhatAPackCannotHold) {
  Bytes out;
  std::string error;
  EXPECT_FALSE(EncodePack(std::vector<PackRecord>{{"", {}}}, out, &error));
  EXPECT_NE(error.find("bad stored name"), std::string::npos);
  EXPECT_FALSE(EncodePack(std::vector<PackRecord>{{std::string(232, 'x'), {}}}, out, &error));
  EXPECT_TRUE(EncodePack(std::vector<PackRecord>{{std::string(231, 'x'), {}}}, out, &error));
  EXPECT_FALSE(EncodePack(std::vector<PackRecord>(kPackEntryCapacity + 1, {"x", {}}), out, &error));
  EXPECT_NE(error.find("at most 2048"), std::string::npos);
}

class OpenPackFile : public resources_test::ScratchFolder {};

// OpenPack returns 1 when the named file cannot be read and 0 when no path is given. Either way
// the pack stays in disk mode.
TEST_F(OpenPackFile, MissingFileOrNoPathGivesDiskMode) {
  DataPack pack;
  EXPECT_EQ(OpenPack(pack, "ruvkorg.dat"), 1);
  EXPECT_EQ(pack.mode, kDiskMode);
  EXPECT_EQ(OpenPack(pack, nullptr), 0);
  EXPECT_EQ(pack.mode, kDiskMode);
}

TEST_F(OpenPackFile, ReadsAPackFromDisk) {
  ASSERT_TRUE(WritePack(std::vector<PackRecord>{{"data\\x", Text("xyz")}}, "ruvkorg.dat"));
  DataPack pack;
  EXPECT_EQ(OpenPack(pack, "ruvkorg.dat"), 0);
  EXPECT_EQ(pack.mode, kPackMode);
  ASSERT_EQ(pack.count, 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(pack.entries[0].data), 3), "xyz");
}

// A folder that has the pack's name is treated the same as a missing pack.
TEST_F(OpenPackFile, FolderInPlaceOfThePackGivesDiskMode) {
  std::filesystem::create_directory("ruvkorg.dat");
  DataPack pack;
  EXPECT_EQ(OpenPack(pack, "ruvkorg.dat"), 1);
  EXPECT_EQ(pack.mode, kDiskMode);
}

}  // namespace
}  // namespace resources
