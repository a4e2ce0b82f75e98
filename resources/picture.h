// Picture: every picture of the system, the frame buffer included, is handed
// around as this record.
#pragma once

#include <cstdint>
#include <memory>

namespace resources {

struct Picture {
  // width x height pixels, rows top first, no padding. At 32 bits each pixel
  // is one 32-bit word 0xXXRRGGBB (bytes blue, green, red, fourth byte in
  // memory); at 8 bits each pixel is a palette index.
  uint8_t* pixels = nullptr;
  // For 8-bit pictures, 256 entries of 3 bytes: red, green, blue.
  uint8_t* palette = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t bits_per_pixel = 0;  // 8 or 32 after a successful load

  // Storage behind pixels and palette when the record owns them (a loaded
  // picture); empty when the pixels belong to someone else (the frame).
  std::unique_ptr<uint8_t[]> owned_pixels;
  std::unique_ptr<uint8_t[]> owned_palette;

  uint32_t* Pixels32() const { return reinterpret_cast<uint32_t*>(pixels); }
};

}  // namespace resources
