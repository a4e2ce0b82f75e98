/*
 * Serialises records into the data pack layout and optionally writes it to a file. EncodePack
 * checks every record before touching out, so a rejected list leaves out unchanged. It then lays
 * down each record as a fixed-size inverted header followed by its scrambled data. WritePack
 * encodes everything in memory before it creates the file.
 */
#include "resources/pack_writer.h"

#include <cstdio>
#include <cstring>
#include <limits>

#include "resources/data_pack.h"

namespace resources {

bool EncodePack(std::span<const PackRecord> records, std::vector<uint8_t>& out,
                std::string* error) {
  auto fail = [error](const std::string& text) {
    if (error) *error = text;
    return false;
  };
  if (records.size() > size_t(kPackEntryCapacity))
    return fail(std::to_string(records.size()) + " files; a pack holds at most " +
                std::to_string(kPackEntryCapacity));
  size_t total = 0;
  for (const PackRecord& record : records) {
    if (record.name.empty() || record.name.size() >= kPackNameCapacity ||
        record.name.find('\0') != std::string::npos)
      return fail("bad stored name \"" + record.name + "\" (1 to " +
                  std::to_string(kPackNameCapacity - 1) + " bytes, no NUL)");
    if (record.bytes.size() > size_t(std::numeric_limits<int32_t>::max()))
      return fail("\"" + record.name + "\" is too large for a pack record");
    // total is the exact encoded size, so the reserve lets the second pass append without
    // reallocating.
    total += kPackHeaderSize + record.bytes.size();
  }

  out.clear();
  out.reserve(total);
  for (const PackRecord& record : records) {
    uint8_t header[kPackHeaderSize] = {};
    // The header starts zeroed and names are shorter than kPackNameCapacity, so the bytes after
    // the name stay zero until the whole header is inverted.
    std::memcpy(header, record.name.data(), record.name.size());
    const uint32_t size = uint32_t(record.bytes.size());
    // The size is stored little-endian: 0x00012345 becomes 45 23 01 00, which the inversion below
    // turns into BA DC FE FF.
    for (int i = 0; i < 4; ++i) header[kPackSizeOffset + i] = uint8_t(size >> (8 * i));
    for (uint8_t& byte : header) byte ^= 0xFF;
    out.insert(out.end(), header, header + kPackHeaderSize);
    const size_t data_at = out.size();
    out.insert(out.end(), record.bytes.begin(), record.bytes.end());
    ScrambleData(out.data() + data_at, record.bytes.size());
  }
  return true;
}

bool WritePack(std::span<const PackRecord> records, const std::string& path,
               std::string* error) {
  std::vector<uint8_t> bytes;
  if (!EncodePack(records, bytes, error)) return false;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    if (error) *error = "cannot create " + path + ": " + std::strerror(errno);
    return false;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    if (error) *error = "cannot write " + path + ": " + std::strerror(errno);
    // A short write or a failed close deletes the partial file, so no truncated pack is left at
    // path.
    std::remove(path.c_str());
    return false;
  }
  return true;
}

}  // namespace resources
