/*
 * Builds a pack in memory from a scrambled archive. OpenPack reads the whole file into one buffer,
 * or DecodePack copies the given bytes into one. DecodeContents then walks the records in place:
 * it inverts each header, reads the name and size with a ByteReader, descrambles the data and
 * fills entries that point into the buffer that pack.contents owns. A damaged record stops the
 * walk, keeps the earlier records and appends a warning line. The lower-casing and scrambling
 * helpers are exported for callers that look up names or process record data in pieces.
 */
#include "resources/data_pack.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>

#include "resources/byte_reader.h"

namespace resources {

DataPack data_pack;

namespace {

// Name lower-casing: the 26 ASCII letters and three Latin-1 ones.
constexpr char kUpperCase[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ\xC5\xC4\xD6";
constexpr char kLowerCase[] = "abcdefghijklmnopqrstuvwxyz\xE5\xE4\xF6";
// 26 ASCII letters, 3 Latin-1 letters and the terminating NUL make 30 bytes.
static_assert(sizeof(kUpperCase) == 30 && sizeof(kLowerCase) == 30);

constexpr std::array<uint8_t, 256> MakeLowerTable() {
  std::array<uint8_t, 256> table{};
  for (int i = 0; i < 256; ++i) table[i] = uint8_t(i);
  // The table starts as the identity and 29 bytes are overridden. It is computed at compile time.
  for (int i = 0; i < 29; ++i) table[uint8_t(kUpperCase[i])] = uint8_t(kLowerCase[i]);
  return table;
}
constexpr std::array<uint8_t, 256> kLowerTable = MakeLowerTable();

// NOT plain XOR key = plain XOR (NOT key): one XOR with the inverted key,
// repeated so that whole blocks can be processed at once.
constexpr size_t kKeyLength = kPackKey.size();  // 21
// The pattern holds 64 copies of the key plus one extra key length. From any starting phase of 0
// to 20, a full kPatternLength run therefore stays within the array and stays aligned with the
// key.
constexpr size_t kPatternLength = kKeyLength * 64;
constexpr std::array<uint8_t, kPatternLength + kKeyLength> MakePattern() {
  std::array<uint8_t, kPatternLength + kKeyLength> pattern{};
  for (size_t i = 0; i < pattern.size(); ++i)
    pattern[i] = uint8_t(~uint8_t(kPackKey[i % kKeyLength]));
  return pattern;
}
constexpr auto kPattern = MakePattern();

void Warn(std::string* warnings, const char* path, const std::string& text) {
  // A null `warnings` discards the text. A null path is shown as "pack".
  if (warnings) warnings->append(std::string(path ? path : "pack") + ": " + text + "\n");
}

}  // namespace

void LowerCaseName(char* name) {
  // The byte is cast to unsigned so that bytes of 0x80 and above index the table at 128 to 255.
  for (; *name; ++name) *name = char(kLowerTable[uint8_t(*name)]);
}

void LowerCaseName(std::string& name) {
  for (char& c : name) c = char(kLowerTable[uint8_t(c)]);
}

void ScrambleData(uint8_t* data, size_t size, size_t start) {
  // For example, start 25 gives phase 4. A full run of 1344 bytes (21 x 64) leaves the phase
  // unchanged, and only a shorter final run shifts it.
  size_t phase = start % kKeyLength;
  while (size > 0) {
    // kPattern[phase + k] lines up with key index (start + k) mod 21.
    const size_t run = std::min(size, kPatternLength);
    const uint8_t* pattern = kPattern.data() + phase;
    for (size_t k = 0; k < run; ++k) data[k] ^= pattern[k];
    data += run;
    size -= run;
    phase = (phase + run) % kKeyLength;
  }
}

namespace {

// Decodes the pack file held in `contents` in place: headers are inverted,
// data descrambled, and the entries point into the buffer, which the pack
// keeps.
void DecodeContents(DataPack& pack, std::unique_ptr<uint8_t[]> buffer, size_t file_size,
                    const char* path, std::string* warnings) {
  pack.entries = std::make_unique<PackEntry[]>(kPackEntryCapacity);
  pack.count = 0;
  pack.mode = kPackMode;
  // Replacing `contents` frees the previous buffer, so data pointers from an earlier decode of
  // this pack no longer point to live memory.
  pack.contents = std::move(buffer);
  uint8_t* contents = pack.contents.get();
  ByteReader file(std::span<const uint8_t>(contents, file_size));

  // Each iteration needs a complete header. A shorter tail leaves the loop and is reported below.
  while (file.remaining() >= kPackHeaderSize) {
    const size_t at = file.position();
    // Headers are stored inverted: turn this one back before reading it.
    uint8_t* header = contents + at;
    // The inversion is written back into the buffer, so the name is later copied from these plain
    // bytes.
    for (size_t i = 0; i < kPackHeaderSize; ++i) header[i] ^= 0xFF;
    // Sub moves `file` past the header. The size lies at offsets 232 to 235, which is within the
    // 256 header bytes.
    ByteReader fields = file.Sub(kPackHeaderSize, "record header");
    fields.Seek(kPackSizeOffset);
    // A stored size of 0x80000000 or more becomes negative here and is refused below.
    const int32_t size = int32_t(fields.U32LE("record size"));
    const size_t data_at = file.position();
    // On refusal this header stays inverted in the buffer but is not counted.
    if (size < 0 || !file.Has(size_t(size))) {
      Warn(warnings, path,
           "record " + std::to_string(pack.count) + " at offset " + std::to_string(at) +
               " claims " + std::to_string(size) + " bytes of data but " +
               std::to_string(file.remaining()) +
               " remain; it and the records after it are dropped");
      return;
    }
    if (pack.count == kPackEntryCapacity) {
      Warn(warnings, path,
           "more than " + std::to_string(kPackEntryCapacity) + " records; the record at offset " +
               std::to_string(at) + " and the ones after it are dropped");
      return;
    }
    PackEntry& entry = pack.entries[pack.count];
    // The name ends at its NUL or at the size field, whichever comes first.
    header[kPackNameCapacity - 1] = 0;
    std::memcpy(entry.name, header, kPackNameCapacity);
    LowerCaseName(entry.name);
    // snprintf truncates the path to 255 characters. A null path leaves pack_path empty.
    if (path) std::snprintf(entry.pack_path, sizeof entry.pack_path, "%s", path);
    entry.size = size;
    // The offset is clamped to fit its int32 field, while `data` keeps the exact position.
    entry.offset = int32_t(std::min<size_t>(data_at, INT32_MAX));
    entry.data = contents + data_at;
    // The start index is left at 0 because the key restarts with every record.
    ScrambleData(contents + data_at, size_t(size));
    file.Skip(size_t(size));
    ++pack.count;
  }
  // The leftover is 1 to 255 bytes, too few for a header.
  if (file.remaining() != 0) {
    Warn(warnings, path,
         "ends inside a record header at offset " + std::to_string(file.position()) + " (" +
             std::to_string(file.remaining()) + " of " + std::to_string(kPackHeaderSize) +
             " bytes); the " + std::to_string(pack.count) + " records before it are kept");
  }
}

}  // namespace

void DecodePack(DataPack& pack, std::span<const uint8_t> file, const char* path,
                std::string* warnings) {
  // At least one byte is allocated, so an empty file still gets a buffer. Every byte of the file
  // is copied over the uninitialised memory.
  auto buffer = std::make_unique_for_overwrite<uint8_t[]>(file.size() ? file.size() : 1);
  if (!file.empty()) std::memcpy(buffer.get(), file.data(), file.size());
  DecodeContents(pack, std::move(buffer), file.size(), path, warnings);
}

int32_t OpenPack(DataPack& pack, const char* path) {
  // Resetting to an empty disk-mode pack first means every early return leaves a usable disk-mode
  // pack. DecodeContents switches to pack mode.
  pack.entries = std::make_unique<PackEntry[]>(kPackEntryCapacity);
  pack.mode = kDiskMode;
  pack.count = 0;
  pack.contents.reset();
  if (!path) return 0;
  std::error_code error;
  // The error_code overloads do not throw. A directory or other non-regular file returns 1 and
  // disk mode.
  if (std::filesystem::exists(path, error) && !std::filesystem::is_regular_file(path, error)) {
    std::fprintf(stderr, "%s: not a regular file; reading the data from disk\n", path);
    return 1;
  }
  std::FILE* file = std::fopen(path, "rb");
  if (!file) return 1;

  // The whole file is read into one buffer and decoded there.
  std::string warnings;
  long file_size = -1;
  // ftell returns -1 on failure, which leaves file_size negative.
  if (std::fseek(file, 0, SEEK_END) == 0) file_size = std::ftell(file);
  std::rewind(file);
  size_t size = 0;
  std::unique_ptr<uint8_t[]> buffer;
  if (file_size >= 0) {
    // The extra byte makes a zero-length file still allocate a buffer.
    buffer = std::make_unique_for_overwrite<uint8_t[]>(size_t(file_size) + 1);
    size = std::fread(buffer.get(), 1, size_t(file_size), file);
  }
  // A short read is reported, but what was read is still decoded and 0 is returned.
  if (file_size < 0 || size != size_t(file_size) || std::ferror(file)) {
    Warn(&warnings, path, "read error after " + std::to_string(size) + " bytes");
  }
  std::fclose(file);
  // When the size was unknown, this one-byte buffer with size 0 produces an empty pack in pack
  // mode.
  if (!buffer) buffer = std::make_unique<uint8_t[]>(1);
  DecodeContents(pack, std::move(buffer), size, path, &warnings);
  if (!warnings.empty()) std::fputs(warnings.c_str(), stderr);
  return 0;
}

int32_t OpenPack(const char* path) { return OpenPack(data_pack, path); }

}  // namespace resources
