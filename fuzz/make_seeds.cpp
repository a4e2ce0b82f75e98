// Writes the fuzzers' seed corpora from the generated data set and the
// third-party files: small pictures re-encoded from the generated ones (TGA
// types 1 and 2, BMP 8 and 24 bits), small packs, XM modules, LightWave
// objects, scenes each followed by a small object, and envelope keys.
//
//   kavlan-fuzz-seeds DATA_DIR TESTDATA_DIR OUT_DIR
//
// OUT_DIR/<target> is emptied and refilled for every target.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "engine3d/envelope.h"
#include "resources/data_pack.h"
#include "resources/file_reader.h"
#include "resources/pack_writer.h"
#include "resources/picture.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// At 12 x 9 an 8-bit TGA seed is 18 header bytes, 768 colour-map bytes and 108 indices, 894 bytes
// in all.
constexpr int32_t kSeedWidth = 12;   // pictures are shrunk to this size
constexpr int32_t kSeedHeight = 9;
// Larger files are skipped: the size is checked with fs::file_size before a file is read or
// copied.
constexpr uintmax_t kLargestXmSeed = 300000;  // bytes
constexpr uintmax_t kLargestObjectSeed = 65536;
constexpr uintmax_t kLargestSceneSeed = 65536;

// Little-endian, low byte first; bits above 16 are dropped, so 0x1234 gives 34 12.
void Put16(Bytes& out, uint32_t value) {
  out.push_back(uint8_t(value));
  out.push_back(uint8_t(value >> 8));
}
// Two little-endian halves, low half first: 0x00010203 gives 03 02 01 00.
void Put32(Bytes& out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

// A 32-bit picture gives its stored word unchanged, top byte included. Any other depth is read as
// an index into a palette of three bytes per entry, red first: index 2 reads palette bytes 6, 7
// and 8.
uint32_t Pixel(const resources::Picture& picture, int32_t x, int32_t y) {
  const size_t i = size_t(y) * size_t(picture.width) + size_t(x);
  if (picture.bits_per_pixel == 32) return picture.Pixels32()[i];
  const uint8_t* rgb = picture.palette + picture.pixels[i] * 3;
  return uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
}

// TGA rows go bottom row first, as the loader reads them.
Bytes Tga(const resources::Picture& picture, int depth) {
  // A picture of 8-bit indices becomes TGA image type 1 with a colour map of 256 24-bit entries;
  // any other picture becomes type 2, true colour with no map, at the depth asked for.
  const bool mapped = picture.bits_per_pixel == 8;
  // No image ID, then the colour-map type, then the image type.
  Bytes out = {0, uint8_t(mapped ? 1 : 0), uint8_t(mapped ? 1 : 2)};
  // Colour map starts at entry 0 and has 256 entries (0 when there is no map), each 24 bits.
  Put16(out, 0);
  Put16(out, mapped ? 256 : 0);
  out.push_back(mapped ? 24 : 0);
  // The x and y origins, both 0.
  Put32(out, 0);
  Put16(out, uint32_t(picture.width));
  Put16(out, uint32_t(picture.height));
  // For a mapped picture `depth` is ignored and 8 is written; the descriptor byte 0 follows.
  out.push_back(uint8_t(mapped ? 8 : depth));
  out.push_back(0);
  // Colour-map entries go blue, green, red, the reverse of the picture's palette order.
  if (mapped)
    for (int i = 0; i < 256; ++i)
      out.insert(out.end(), {picture.palette[i * 3 + 2], picture.palette[i * 3 + 1],
                             picture.palette[i * 3]});
  // From the last picture row up to row 0.
  for (int32_t y = picture.height - 1; y >= 0; --y)
    for (int32_t x = 0; x < picture.width; ++x) {
      if (mapped) {
        out.push_back(picture.pixels[size_t(y) * size_t(picture.width) + size_t(x)]);
        continue;
      }
      const uint32_t p = Pixel(picture, x, y);
      // Blue, green, red; with depth 32 the pixel's top byte follows as a fourth byte.
      out.insert(out.end(), {uint8_t(p), uint8_t(p >> 8), uint8_t(p >> 16)});
      if (depth == 32) out.push_back(uint8_t(p >> 24));
    }
  return out;
}

// BMP rows are kept in file order by the loader, with no row padding.
Bytes Bmp(const resources::Picture& picture) {
  // 54 header bytes (14 of file header, 40 of info header), then a 1024-byte palette of four-byte
  // entries when mapped. A 24-bit 12 x 9 picture gives 54 + 324 = 378 bytes.
  const bool mapped = picture.bits_per_pixel == 8;
  const uint32_t palette_bytes = mapped ? 1024 : 0;
  const uint32_t pixel_bytes =
      uint32_t(picture.width) * uint32_t(picture.height) * (mapped ? 1 : 3);
  Bytes out = {'B', 'M'};
  // File size, a reserved 0, then the offset of the pixel data.
  Put32(out, 54 + palette_bytes + pixel_bytes);
  Put32(out, 0);
  Put32(out, 54 + palette_bytes);
  // Info-header size, width, height, one plane and the bit count.
  Put32(out, 40);
  Put32(out, uint32_t(picture.width));
  Put32(out, uint32_t(picture.height));
  Put16(out, 1);
  Put16(out, mapped ? 8 : 24);
  // Compression, image size, both resolutions and both colour counts, all 0.
  for (int i = 0; i < 6; ++i) Put32(out, 0);
  if (mapped)
    for (int i = 0; i < 256; ++i)
      out.insert(out.end(), {picture.palette[i * 3 + 2], picture.palette[i * 3 + 1],
                             picture.palette[i * 3], 0});
  for (int32_t y = 0; y < picture.height; ++y)
    for (int32_t x = 0; x < picture.width; ++x) {
      if (mapped) {
        out.push_back(picture.pixels[size_t(y) * size_t(picture.width) + size_t(x)]);
        continue;
      }
      const uint32_t p = Pixel(picture, x, y);
      out.insert(out.end(), {uint8_t(p), uint8_t(p >> 8), uint8_t(p >> 16)});
    }
  return out;
}

// False when the file could not be opened or the write failed, so adding the result to a counter
// counts only written seeds.
bool Write(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(out);
}

// A file that cannot be opened leaves the stream failed and gives false; an empty file gives true
// with no bytes.
bool ReadAll(const fs::path& path, Bytes& bytes) {
  std::ifstream in(path, std::ios::binary);
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return bool(in) || in.eof();
}

// Relative path with every '/' made '_', so "a/b.lwo" becomes "a_b.lwo" and same-named files in
// different directories stay apart.
std::string SeedName(const fs::path& path, const fs::path& root) {
  std::string name = fs::relative(path, root).string();
  for (char& c : name)
    if (c == '/') c = '_';
  return name;
}

// Files of one extension below `root`, in a fixed order.
std::vector<fs::path> Files(const fs::path& root, const std::string& extension) {
  std::vector<fs::path> found;
  std::error_code error;
  // An error, such as a missing root, ends the walk and keeps what was found so far.
  for (fs::recursive_directory_iterator it(root, error), end; !error && it != end;
       it.increment(error))
    if (it->is_regular_file() && it->path().extension() == extension) found.push_back(it->path());
  // Sorting makes the seed names and the numbering of pack records the same on every run.
  std::sort(found.begin(), found.end());
  return found;
}

int Pictures(const fs::path& data, const fs::path& out) {
  int written = 0;
  Bytes first_small;
  for (const char* extension : {".tga", ".bmp"}) {
    for (const fs::path& path : Files(data, extension)) {
      Bytes file;
      resources::Picture picture;
      // Files that do not read or decode are reported and give no seed.
      if (!ReadAll(path, file) || !resources::DecodePicture(picture, file)) {
        std::fprintf(stderr, "kavlan-fuzz-seeds: %s is not a picture; skipped\n",
                     path.c_str());
        continue;
      }
      resources::ResizePicture(picture, kSeedWidth, kSeedHeight);
      const std::string name = SeedName(path, data);
      // Every picture gives a 24-bit (or mapped) TGA and a BMP. Only 32-bit pictures also give a
      // 32-bit TGA, since Tga ignores `depth` for mapped ones.
      written += Write(out / (name + ".tga"), Tga(picture, 24));
      written += Write(out / (name + ".bmp"), Bmp(picture));
      if (picture.bits_per_pixel == 32) written += Write(out / (name + ".32.tga"), Tga(picture, 32));
    }
  }
  return written;
}

int Packs(const fs::path& data, const fs::path& picture_seeds, const fs::path& out) {
  // Records as the program names them, with small contents.
  std::vector<resources::PackRecord> records;
  for (const char* extension : {".lws", ".lwo"})
    for (const fs::path& path : Files(data, extension)) {
      resources::PackRecord record;
      // Only scenes and objects of at most 4096 bytes, named "data\" plus their relative path with
      // backslashes.
      if (fs::file_size(path) > 4096 || !ReadAll(path, record.bytes)) continue;
      record.name = "data\\" + fs::relative(path, data).string();
      for (char& c : record.name)
        if (c == '/') c = '\\';
      records.push_back(std::move(record));
    }
  // The break keeps only the first picture seed that reads, in sorted order.
  for (const fs::path& path : Files(picture_seeds, ".tga")) {
    resources::PackRecord record;
    if (!ReadAll(path, record.bytes)) continue;
    record.name = "data\\" + path.filename().string();
    records.push_back(std::move(record));
    break;
  }
  // An empty record, a text record mixing CR LF, CR and LF line ends, and a second record of the
  // same name, so the decoder meets duplicates.
  records.push_back({"DATA\\Empty.TXT", {}});
  records.push_back({"data\\lines.txt", {'a', '\r', '\n', 'b', '\r', 'c', '\n', '\n', 'd'}});
  records.push_back({"data\\lines.txt", {'s', 'h', 'a', 'd', 'o', 'w'}});

  int written = 0;
  // A pack that does not encode is reported and not counted.
  auto write_pack = [&](const std::string& name, std::span<const resources::PackRecord> some) {
    Bytes bytes;
    std::string error;
    if (!resources::EncodePack(some, bytes, &error)) {
      std::fprintf(stderr, "kavlan-fuzz-seeds: %s\n", error.c_str());
      return;
    }
    written += Write(out / name, bytes);
  };
  // Every record alone, then a few together.
  for (size_t i = 0; i < records.size(); ++i)
    write_pack("record" + std::to_string(i) + ".dat", std::span(records).subspan(i, 1));
  if (records.size() >= 3) write_pack("last3.dat", std::span(records).last(3));
  write_pack("none.dat", {});
  return written;
}

int Modules(const fs::path& data, const fs::path& testdata, const fs::path& out) {
  int written = 0;
  for (const fs::path& root : {data, testdata / "xm"})
    for (const fs::path& path : Files(root, ".xm")) {
      if (fs::file_size(path) > kLargestXmSeed) continue;
      std::error_code error;
      // A later module of the same file name overwrites an earlier one; a failed copy is not
      // counted.
      fs::copy_file(path, out / path.filename(), fs::copy_options::overwrite_existing, error);
      written += !error;
    }
  return written;
}

int Objects(const fs::path& data, const fs::path& testdata, const fs::path& out) {
  int written = 0;
  for (const fs::path& root : {data, testdata / "lightwave"})
    for (const fs::path& path : Files(root, ".lwo")) {
      if (fs::file_size(path) > kLargestObjectSeed) continue;
      std::error_code error;
      // Named relative to their own root, so the data set and the test data can both supply
      // objects.
      fs::copy_file(path, out / SeedName(path, root), fs::copy_options::overwrite_existing, error);
      written += !error;
    }
  return written;
}

// Each scene with the smallest generated object after the mark the scene
// fuzzer splits its input at.
int Scenes(const fs::path& data, const fs::path& testdata, const fs::path& out) {
  Bytes object;
  uintmax_t smallest = UINTMAX_MAX;
  // Keeps the bytes of the smallest data-set object; ReadAll replaces `object` each time a smaller
  // one is found. With no object, scenes are followed by the mark alone.
  for (const fs::path& path : Files(data, ".lwo"))
    if (fs::file_size(path) < smallest && ReadAll(path, object)) smallest = fs::file_size(path);
  int written = 0;
  for (const fs::path& root : {data, testdata / "lightwave"})
    for (const fs::path& path : Files(root, ".lws")) {
      Bytes scene;
      if (fs::file_size(path) > kLargestSceneSeed || !ReadAll(path, scene)) continue;
      // Each scene gives two seeds: the bare text as <name>.text, and the text with the mark and
      // the object appended.
      written += Write(out / (SeedName(path, root) + ".text"), scene);
      const std::string mark = "\n#OBJECT\n";
      scene.insert(scene.end(), mark.begin(), mark.end());
      scene.insert(scene.end(), object.begin(), object.end());
      written += Write(out / SeedName(path, root), scene);
    }
  return written;
}

// Input of the envelope fuzzer: end behaviour, a time of its own, then keys.
int Envelopes(const fs::path& out) {
  // Keys go out as the raw bytes of EnvelopeKey, so the seeds follow the key layout of this build.
  struct Case {
    const char* name;
    uint32_t end_behaviour;
    float time;
    std::vector<engine3d::EnvelopeKey> keys;
  };
  const Case cases[] = {
      {"none", 0, 3.0f, {}},
      {"one", 1, 3.0f, {{{1, 2, 3}, 0, 0, 0, 0, 0}}},
      {"spline", 1, 12.5f,
       {{{0, 0, 0}, 0, 0, 0, 0, 0}, {{10, -5, 2}, 0.5f, -0.5f, 0.25f, 0, 10},
        {{20, 5, -2}, -1, 1, -1, 0, 30}}},
      {"linear_reset", 0, 45.0f, {{{0, 0, 0}, 0, 0, 0, 1, 0}, {{1, 1, 1}, 0, 0, 0, 1, 30}}},
      {"repeat", 2, 1000.25f,
       {{{0, 0, 0}, 0, 0, 0, 0, 0}, {{360, 0, 0}, 0, 0, 0, 0, 60}, {{0, 0, 0}, 0, 0, 0, 1, 90}}},
      {"repeat_at_zero", 2, 5.0f, {{{4, 4, 4}, 0, 0, 0, 0, 0}, {{5, 5, 5}, 0, 0, 0, 0, 0}}},
  };
  int written = 0;
  for (const Case& c : cases) {
    Bytes bytes;
    // Four bytes of end behaviour and four of time bits, then the keys: the fuzzer reads its first
    // two values at offsets 0 and 4.
    Put32(bytes, c.end_behaviour);
    uint32_t time_bits;
    std::memcpy(&time_bits, &c.time, 4);
    Put32(bytes, time_bits);
    const auto* keys = reinterpret_cast<const uint8_t*>(c.keys.data());
    bytes.insert(bytes.end(), keys, keys + c.keys.size() * sizeof(engine3d::EnvelopeKey));
    written += Write(out / c.name, bytes);
  }
  return written;
}

}  // namespace

// Returns 2 on a usage error and 1 when any corpus but the envelopes is empty, otherwise 0.
int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: kavlan-fuzz-seeds DATA_DIR TESTDATA_DIR OUT_DIR\n", stderr);
    return 2;
  }
  const fs::path data = argv[1], testdata = argv[2], out = argv[3];
  for (const char* target : {"pack", "picture", "xm", "lwo", "scene", "envelope"}) {
    // Each target directory is removed and made again, so no seed from an earlier run stays.
    fs::remove_all(out / target);
    fs::create_directories(out / target);
  }
  const int pictures = Pictures(data, out / "picture");
  // Reads the picture seeds just written, so Pictures has to run first.
  const int packs = Packs(data, out / "picture", out / "pack");
  const int modules = Modules(data, testdata, out / "xm");
  const int objects = Objects(data, testdata, out / "lwo");
  const int scenes = Scenes(data, testdata, out / "scene");
  const int envelopes = Envelopes(out / "envelope");
  std::printf("kavlan-fuzz-seeds: %d pictures, %d packs, %d modules, %d objects, %d scenes, "
              "%d envelopes in %s\n",
              pictures, packs, modules, objects, scenes, envelopes, out.c_str());
  // Envelopes are not checked: their seeds come from fixed cases, not from the data set.
  if (pictures == 0 || packs == 0 || modules == 0 || objects == 0 || scenes == 0) {
    std::fputs("kavlan-fuzz-seeds: a corpus is empty; is the data set there?\n", stderr);
    return 1;
  }
  return 0;
}
