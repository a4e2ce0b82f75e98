// Small builders of pack, TGA and BMP files for the resource tests, and a
// scratch folder that is the current directory while a test runs.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

namespace resources_test {

using Bytes = std::vector<uint8_t>;

inline Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

inline void PutU16(Bytes& out, uint32_t value) {
  out.push_back(uint8_t(value));
  out.push_back(uint8_t(value >> 8));
}
inline void PutU32(Bytes& out, uint32_t value) {
  PutU16(out, value & 0xFFFF);
  PutU16(out, value >> 16);
}

inline void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline Bytes ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A pack record header as stored: name and size, every byte inverted.
inline Bytes PackHeader(const std::string& name, int32_t size) {
  Bytes header(256, 0);
  std::copy(name.begin(), name.end(), header.begin());
  for (int i = 0; i < 4; ++i) header[232 + i] = uint8_t(uint32_t(size) >> (8 * i));
  for (uint8_t& b : header) b ^= 0xFF;
  return header;
}

struct TgaHeader {
  uint8_t id_length = 0;
  uint8_t image_type = 2;
  int16_t map_first = 0;
  int16_t map_length = 0;
  uint8_t map_entry_bits = 0;
  int16_t width = 1;
  int16_t height = 1;
  uint8_t depth = 32;
  uint8_t descriptor = 0;
};

// Header, identification field of id_length bytes, then `body` (colour map
// and pixels) as given.
inline Bytes Tga(const TgaHeader& header, const Bytes& body) {
  Bytes out;
  out.push_back(header.id_length);
  out.push_back(header.image_type == 1 ? 1 : 0);
  out.push_back(header.image_type);
  PutU16(out, uint16_t(header.map_first));
  PutU16(out, uint16_t(header.map_length));
  out.push_back(header.map_entry_bits);
  PutU16(out, 0);
  PutU16(out, 0);
  PutU16(out, uint16_t(header.width));
  PutU16(out, uint16_t(header.height));
  out.push_back(header.depth);
  out.push_back(header.descriptor);
  out.insert(out.end(), header.id_length, 'i');
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// A BMP with a 40-byte info header; `body` is the palette and pixels.
inline Bytes Bmp(int32_t width, int32_t height, uint16_t bit_count, const Bytes& body,
                 uint32_t header_size = 40) {
  Bytes out = {'B', 'M'};
  PutU32(out, uint32_t(14 + 40 + body.size()));
  PutU32(out, 0);
  PutU32(out, 54);
  PutU32(out, header_size);
  PutU32(out, uint32_t(width));
  PutU32(out, uint32_t(height));
  PutU16(out, 1);
  PutU16(out, bit_count);
  out.insert(out.end(), 24, 0);  // compression, image size, resolutions, colours
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// Makes a fresh folder the current directory for the length of a test.
class ScratchFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name)
      if (c == '/') c = '_';
    // The process id keeps two runs of the suite (two build folders) apart.
    folder_ = std::filesystem::temp_directory_path() /
              ("kavlan_resources_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    std::filesystem::current_path(folder_);
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(folder_);
  }
  std::filesystem::path folder_;

 private:
  std::filesystem::path previous_;
};

}  // namespace resources_test
