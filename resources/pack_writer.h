// Writes data pack files (layout in resources/data_pack.h). Used by the data
// generator and by kavlan-pack.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace resources {

struct PackRecord {
  std::string name;            // stored as given, e.g. "data\qbild.tga"
  std::vector<uint8_t> bytes;  // plain data
};

// The bytes of a pack holding `records` in order. False (with a reason in
// `error`) when a name is empty or longer than 231 bytes, a record is larger
// than 2 GB, or there are more records than a pack may hold.
bool EncodePack(std::span<const PackRecord> records, std::vector<uint8_t>& out,
                std::string* error = nullptr);

// Encodes `records` and writes them to `path`. False with a reason in `error`.
bool WritePack(std::span<const PackRecord> records, const std::string& path,
               std::string* error = nullptr);

}  // namespace resources
