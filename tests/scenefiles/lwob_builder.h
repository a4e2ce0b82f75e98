// Builds small LightWave object files byte by byte for the loader tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace scenefiles::testing {

// Writes big-endian values into one growing byte vector that starts with a FORM header; Begin and
// End, and BeginSub and EndSub, nest through two separate stacks of length positions, and each End
// pairs with the latest open Begin of its kind.
class LwobBuilder {
 public:
  // The FORM length stays 0 here and is set only in the copy that Bytes returns.
  LwobBuilder() {
    Id("FORM");
    U32(0);
    Id("LWOB");
  }

  LwobBuilder& Id(const char* id) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(uint8_t(id[i]));
    return *this;
  }
  LwobBuilder& U8(uint8_t v) {
    bytes_.push_back(v);
    return *this;
  }
  LwobBuilder& U16(uint16_t v) { return U8(uint8_t(v >> 8)).U8(uint8_t(v)); }
  LwobBuilder& U32(uint32_t v) { return U16(uint16_t(v >> 16)).U16(uint16_t(v)); }
  // The float's bit pattern is written as a big-endian 32-bit value.
  LwobBuilder& F32(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return U32(bits);
  }
  // A name with its NUL, padded to an even length.
  LwobBuilder& Name(const std::string& s) {
    for (char c : s) bytes_.push_back(uint8_t(c));
    U8(0);
    // "ab" takes a, b, NUL and a pad byte, four in all; "abc" takes four with no pad.
    if ((s.size() + 1) % 2) U8(0);
    return *this;
  }
  // Nothing pads the text, so it can make odd-length chunks and sub-chunks.
  LwobBuilder& Text(const std::string& s) {
    for (char c : s) bytes_.push_back(uint8_t(c));
    return U8(0);
  }

  // Chunks and sub-chunks: Begin writes the header, End fills in the length.
  LwobBuilder& Begin(const char* id) {
    Id(id);
    starts_.push_back(bytes_.size());
    return U32(0);
  }
  LwobBuilder& End() {
    const size_t at = starts_.back();
    starts_.pop_back();
    // The length counts the bytes after the 4-byte field: Begin("PNTS") with three points of three
    // floats gives 36.
    Put32(at, uint32_t(bytes_.size() - at - 4));
    return *this;
  }
  // Sub-chunks carry a 2-byte length and keep their own stack, so they close inside an open chunk
  // without disturbing it.
  LwobBuilder& BeginSub(const char* id) {
    Id(id);
    sub_starts_.push_back(bytes_.size());
    return U16(0);
  }
  LwobBuilder& EndSub() {
    const size_t at = sub_starts_.back();
    sub_starts_.pop_back();
    const size_t length = bytes_.size() - at - 2;
    bytes_[at] = uint8_t(length >> 8);
    bytes_[at + 1] = uint8_t(length);
    return *this;
  }

  LwobBuilder& Points(std::initializer_list<std::initializer_list<float>> points) {
    Begin("PNTS");
    for (auto p : points) {
      for (float f : p) F32(f);
    }
    return End();
  }
  LwobBuilder& Polygon(std::initializer_list<uint16_t> vertices, uint16_t surface) {
    U16(uint16_t(vertices.size()));
    for (uint16_t v : vertices) U16(v);
    return U16(surface);
  }
  LwobBuilder& SurfaceNames(std::initializer_list<std::string> names) {
    Begin("SRFS");
    for (const auto& n : names) Name(n);
    return End();
  }

  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> out = bytes_;
    // The FORM length leaves out the FORM id and the length field itself; working on a copy leaves
    // the builder free to take more chunks.
    const uint32_t form = uint32_t(out.size() - 8);
    for (int i = 0; i < 4; ++i) out[4 + i] = uint8_t(form >> (24 - 8 * i));
    return out;
  }

 private:
  void Put32(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_[at + i] = uint8_t(v >> (24 - 8 * i));
  }
  std::vector<uint8_t> bytes_;
  std::vector<size_t> starts_;
  std::vector<size_t> sub_starts_;
};

}  // namespace scenefiles::testing
