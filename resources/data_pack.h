// The data pack: one scrambled archive, "ruvkorg.dat", beside the program.
// When it exists at start, its whole contents are decoded into memory and
// every file is served from there by name; when it does not, every file is
// read from disk under the same relative name. The choice is made once.
//
// File layout: a plain sequence of records, no file header or directory.
//   record  +0    256 bytes  header, every byte stored inverted (XOR 0xFF)
//           +256  size bytes data, stored[i] = NOT plain[i] XOR key[i mod 21]
//   header  +0    name, NUL-terminated, at most 231 characters
//           +232  size of the data, int32 little-endian
// The key restarts at 0 for every record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace resources {

inline constexpr int kPackEntryCapacity = 2048;       // files a pack may hold
inline constexpr size_t kPackHeaderSize = 256;        // bytes of a record header
inline constexpr size_t kPackSizeOffset = 232;        // header offset of the size
inline constexpr size_t kPackNameCapacity = 232;      // name bytes, NUL included
inline constexpr std::string_view kPackKey = "Every Byte Is Guarded";
inline constexpr const char* kPackFileName = "ruvkorg.dat";

struct PackEntry {
  int32_t size = 0;            // data length in bytes
  int32_t offset = 0;          // position of the data in the pack file
  char name[256] = {};         // NUL-terminated, lower-cased
  char pack_path[256] = {};    // the pack file the entry came from
  const uint8_t* data = nullptr;  // decoded data, size bytes, owned by the pack
};

enum PackMode : int32_t { kDiskMode = 0, kPackMode = 1 };

struct DataPack {
  std::unique_ptr<PackEntry[]> entries;  // kPackEntryCapacity once opened
  int32_t mode = kDiskMode;
  int32_t count = 0;                     // entries filled
  // The decoded pack file; every entry's data points into it.
  std::unique_ptr<uint8_t[]> contents;
};

// The process-wide pack every FileReader reads through by default.
extern DataPack data_pack;

// Builds `pack` from the file at `path`. Returns 0 when the pack is in use
// (pack mode) or when no path was given (disk mode), 1 when the file could not
// be opened (disk mode). Damaged records are reported on stderr: the records
// before the damage are kept and the rest are dropped.
int32_t OpenPack(DataPack& pack, const char* path);

// Same as OpenPack on the process-wide pack.
int32_t OpenPack(const char* path);

// Builds `pack` in pack mode from the bytes of a pack file. Problems found are
// appended to `warnings` (one line each) when it is given.
void DecodePack(DataPack& pack, std::span<const uint8_t> file, const char* path,
                std::string* warnings = nullptr);

// Lower-cases a name in place: A-Z and the Latin-1 letters 0xC5, 0xC4, 0xD6
// become a-z and 0xE5, 0xE4, 0xF6; every other byte stays.
void LowerCaseName(char* name);
void LowerCaseName(std::string& name);

// Turns stored data bytes into plain ones, or plain ones into stored ones
// (the operation is its own inverse). `start` is the index of data[0] within
// its record, so a record may be processed in pieces.
void ScrambleData(uint8_t* data, size_t size, size_t start = 0);

}  // namespace resources
