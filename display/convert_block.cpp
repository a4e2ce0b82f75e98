#include "display/convert_block.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace display {
namespace {

void Row32To32(const uint8_t* source, uint8_t* destination, int32_t width) {
  std::memcpy(destination, source, size_t(width) * 4);
}

void Row32To24(const uint8_t* source, uint8_t* destination, int32_t width) {
  for (int32_t x = 0; x < width; ++x) {
    destination[0] = source[0];
    destination[1] = source[1];
    destination[2] = source[2];
    source += 4;
    destination += 3;
  }
}

void Row32To16(const uint8_t* source, uint8_t* destination, int32_t width) {
  for (int32_t x = 0; x < width; ++x) {
    const uint32_t blue = source[0], green = source[1], red = source[2];
    const uint16_t word = uint16_t((red >> 3) << 10 | (green >> 3) << 5 | (blue >> 3));
    destination[0] = uint8_t(word);  // little-endian word, as the surface stores it
    destination[1] = uint8_t(word >> 8);
    source += 4;
    destination += 2;
  }
}

void Row24To24(const uint8_t* source, uint8_t* destination, int32_t width) {
  std::memcpy(destination, source, size_t(width) * 3);
}

// The end (exclusive) of a rectangle side clipped to the source and to the
// destination; never beyond the source size, so it fits 32 bits.
int32_t ClipEnd(int32_t start, int32_t size, int32_t source_size, int32_t destination_size,
                int32_t offset) {
  return int32_t(std::min({int64_t(start) + size, int64_t(source_size),
                           int64_t(destination_size) - offset}));
}

}  // namespace

void ConvertBlock(const ConversionRecord& r) {
  using RowFunction = void (*)(const uint8_t*, uint8_t*, int32_t);
  RowFunction convert_row = nullptr;
  if (r.source_bits_per_pixel == 32 && r.destination_bits_per_pixel == 32) convert_row = Row32To32;
  if (r.source_bits_per_pixel == 32 && r.destination_bits_per_pixel == 24) convert_row = Row32To24;
  if (r.source_bits_per_pixel == 32 && r.destination_bits_per_pixel == 16) convert_row = Row32To16;
  if (r.source_bits_per_pixel == 24 && r.destination_bits_per_pixel == 24) convert_row = Row24To24;
  if (convert_row == nullptr || r.source_pixels == nullptr || r.destination_pixels == nullptr) return;

  // Clip the rectangle to the source, then to the destination (in source
  // coordinates: the destination spans -offset .. size - offset).
  const int32_t x0 = std::max({r.rect_x, 0, -r.offset_x});
  const int32_t y0 = std::max({r.rect_y, 0, -r.offset_y});
  const int32_t x1 = ClipEnd(r.rect_x, r.rect_width, r.source_width, r.destination_width, r.offset_x);
  const int32_t y1 =
      ClipEnd(r.rect_y, r.rect_height, r.source_height, r.destination_height, r.offset_y);
  if (x1 <= x0 || y1 <= y0) return;

  const int32_t source_bytes = r.source_bits_per_pixel / 8;
  const int32_t destination_bytes = r.destination_bits_per_pixel / 8;
  const uint8_t* source =
      r.source_pixels + std::ptrdiff_t(y0) * r.source_pitch + std::ptrdiff_t(x0) * source_bytes;
  uint8_t* destination = r.destination_pixels +
                         std::ptrdiff_t(r.offset_y + y0) * r.destination_pitch +
                         std::ptrdiff_t(r.offset_x + x0) * destination_bytes;
  for (int32_t y = y0; y < y1; ++y) {
    convert_row(source, destination, x1 - x0);
    source += r.source_pitch;
    destination += r.destination_pitch;
  }
}

}  // namespace display
