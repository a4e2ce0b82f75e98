// Damaged files of every kind must be refused or read within their bounds,
// never crash: valid files with random bytes changed or cut short (run these
// under the address sanitizer to see out-of-bounds reads).
#include <gtest/gtest.h>

#include "resources/data_pack.h"
#include "resources/file_reader.h"
#include "resources/pack_writer.h"
#include "resources/picture.h"
#include "test_files.h"

namespace resources {
namespace {

using resources_test::Bytes;

class Mutator {
 public:
  uint32_t Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return state_ >> 8;
  }
  // A copy of `file` with a few bytes changed (header bytes more often) and
  // sometimes cut short.
  Bytes Mutate(const Bytes& file) {
    Bytes out = file;
    const int changes = 1 + int(Next() % 4);
    for (int i = 0; i < changes && !out.empty(); ++i) {
      const size_t at = Next() % 2 ? Next() % std::min<size_t>(out.size(), 64) : Next() % out.size();
      out[at] = uint8_t(Next());
    }
    if (Next() % 4 == 0) out.resize(Next() % (out.size() + 1));
    return out;
  }

 private:
  uint32_t state_ = 2024;
};

TEST(CorruptedFiles, PicturesAreRefusedOrReadWithinTheFile) {
  Bytes map_and_pixels;
  for (int i = 0; i < 4 * 3; ++i) map_and_pixels.push_back(uint8_t(i));
  for (int i = 0; i < 6; ++i) map_and_pixels.push_back(uint8_t(i % 4));
  const Bytes seeds[] = {
      resources_test::Tga({.width = 3, .height = 2, .depth = 24}, Bytes(18, 7)),
      resources_test::Tga({.image_type = 1, .map_length = 4, .map_entry_bits = 24, .width = 3,
                           .height = 2, .depth = 8},
                          map_and_pixels),
      resources_test::Bmp(2, 2, 32, Bytes(16, 9)),
      resources_test::Bmp(2, 1, 8, Bytes(1026, 3)),
  };
  Mutator mutator;
  for (const Bytes& seed : seeds) {
    for (int round = 0; round < 1500; ++round) {
      const Bytes file = mutator.Mutate(seed);
      Picture picture;
      if (DecodePicture(picture, file)) {
        ASSERT_GT(picture.width, 0);
        ASSERT_GT(picture.height, 0);
        ASSERT_NE(picture.pixels, nullptr);
        ConvertPicture(picture, 32);
        ResizePicture(picture, 5, 3);
      }
    }
  }
}

TEST(CorruptedFiles, PacksKeepOnlyWholeRecords) {
  const std::vector<PackRecord> records = {
      {"data\\a", Bytes(40, 1)}, {"data\\b", {}}, {"data\\c", Bytes(300, 2)}};
  Bytes seed;
  ASSERT_TRUE(EncodePack(records, seed));
  Mutator mutator;
  for (int round = 0; round < 1500; ++round) {
    const Bytes file = mutator.Mutate(seed);
    DataPack pack;
    std::string warnings;
    DecodePack(pack, file, "m.dat", &warnings);
    size_t end = 0;
    for (int32_t i = 0; i < pack.count; ++i) {
      const PackEntry& entry = pack.entries[i];
      ASSERT_GE(entry.size, 0);
      end = size_t(entry.offset) + size_t(entry.size);
      ASSERT_LE(end, file.size());
      FileReader reader(pack);
      std::string name = entry.name;
      if (!reader.Open(name)) continue;  // a name the mutation emptied
      std::string line;
      while (!reader.ReadLine(line)) {
      }
    }
  }
}

}  // namespace
}  // namespace resources
