// The pack decoder with the file reader on top: every record the decoder
// keeps is opened by name and read back whole, in small pieces, line by line
// and from a position taken from the input, and must give the record's bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "resources/data_pack.h"
#include "resources/file_reader.h"

namespace {

// Stops the run the way a sanitizer finding would, so the input is kept.
void Check(bool condition) {
  if (!condition) std::abort();
}

void ReadBack(const resources::DataPack& pack, const resources::PackEntry& entry,
              int32_t position) {
  resources::FileReader file(pack);
  Check(file.Open(std::string_view(entry.name)));
  const resources::PackEntry* first = nullptr;
  for (int32_t i = 0; i < pack.count && !first; ++i)
    if (std::strcmp(pack.entries[i].name, entry.name) == 0) first = &pack.entries[i];
  Check(file.Size() == first->size);

  std::vector<uint8_t> whole;
  file.ReadRemaining(whole);
  Check(whole.size() == size_t(first->size));
  Check(whole.empty() || std::memcmp(whole.data(), first->data, whole.size()) == 0);

  // Pieces of 7 bytes: the last piece returns 0 and everything is delivered.
  file.Seek(0);
  std::vector<uint8_t> pieces;
  for (int guard = 0; guard <= first->size / 7 + 1; ++guard) {
    uint8_t piece[7] = {};
    const int32_t before = file.Position();
    const int32_t got = file.Read(piece, 7);
    const int32_t copied = file.Position() - before;
    Check(copied >= 0 && copied <= 7);
    pieces.insert(pieces.end(), piece, piece + copied);
    if (got == 0) break;
  }
  Check(pieces == whole);

  // Lines end within size + 1 calls.
  file.Seek(0);
  std::string line;
  char small[5];
  for (int guard = 0; guard <= first->size + 1; ++guard) {
    if (guard % 2 ? file.ReadLine(small) : file.ReadLine(line)) break;
    Check(guard < first->size + 1);
  }

  // Anywhere, before the data or past its end included.
  file.Seek(position);
  std::vector<uint8_t> rest;
  file.ReadRemaining(rest);
  Check(rest.size() <= whole.size());
  uint8_t byte = 0;
  file.Seek(position);
  file.Read(&byte, 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  resources::DataPack pack;
  std::string warnings;
  resources::DecodePack(pack, std::span<const uint8_t>(data, size), "fuzz.dat", &warnings);
  Check(pack.count >= 0 && pack.count <= resources::kPackEntryCapacity);
  int32_t position = 0;
  if (size >= 4) std::memcpy(&position, data + size - 4, 4);
  for (int32_t i = 0; i < pack.count && i < 64; ++i) {
    const resources::PackEntry& entry = pack.entries[i];
    Check(entry.size >= 0 && entry.data >= pack.contents.get() &&
          entry.data + entry.size <= pack.contents.get() + size);
    ReadBack(pack, entry, i == 0 ? position : entry.size / 2);
  }
  // A name that cannot be there: longer than any record's name can be.
  resources::FileReader missing(pack);
  Check(!missing.Open(std::string(sizeof(resources::PackEntry::name), 'x')));
  Check(missing.Read(&position, 4) == -1);
  return 0;
}
