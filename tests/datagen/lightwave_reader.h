// Readers for the tests that take LightWave files apart the way the
// program's loaders read them: LWOB chunks by their lengths with SURF
// sub-chunks, and scene lines split at spaces with the loader's own number
// readers. They check what the generator wrote, independently of it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace datagen_test {

struct ReadSurface {
  std::string name;
  std::map<std::string, std::vector<uint8_t>> sub;  // sub-chunk data by ID
  uint16_t U16(const std::string& id) const;
  std::string Str(const std::string& id) const;
  float F32(const std::string& id, int index) const;
};

struct ReadObject {
  std::string error;                  // empty when the file is well formed
  std::vector<std::string> chunks;    // chunk IDs in file order
  std::vector<float> points;          // x, y, z per point, as stored
  struct Record {
    std::vector<uint16_t> points;
    uint16_t surface = 0;
  };
  std::vector<Record> records;
  std::vector<std::string> surface_names;  // SRFS
  std::vector<ReadSurface> surfaces;       // SURF, in file order
  size_t point_count() const { return points.size() / 3; }
  // Triangles the loader makes: n - 2 per record of n >= 3.
  size_t Triangles() const;
  const ReadSurface* Surface(const std::string& name) const;
};

ReadObject ReadLwob(const std::vector<uint8_t>& bytes);

// Scene words and numbers as the scene loader reads them.
std::vector<std::string> SplitWords(const std::string& line);
uint32_t SceneInteger(const std::string& word);
float SceneFloat(const std::string& word);
std::vector<std::string> Lines(const std::string& text);

}  // namespace datagen_test
