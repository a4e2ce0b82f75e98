#include "display/convert_block.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace display {
namespace {

void Row32To32(const uint8_t* source, uint8_t* destination, int32_t width) {
  std::memcpy(destination, source, size_t(width) * 4);
}

uint32_t Load32(const uint8_t* p) {
  uint32_t value;
  std::memcpy(&value, p, 4);
  return value;
}

void Store32(uint8_t* p, uint32_t value) { std::memcpy(p, &value, 4); }

// Whole words at a time (the compiler vectorises these loops); the pixel
// layouts are little-endian, as the surfaces store them.
static_assert(std::endian::native == std::endian::little);

void Row32To24(const uint8_t* source, uint8_t* destination, int32_t width) {
  int32_t x = 0;
  // Four pixels make three words: b g r | b g r | ...
  for (; x + 4 <= width; x += 4) {
    const uint32_t p0 = Load32(source), p1 = Load32(source + 4);
    const uint32_t p2 = Load32(source + 8), p3 = Load32(source + 12);
    Store32(destination, (p0 & 0xFFFFFF) | p1 << 24);
    Store32(destination + 4, ((p1 >> 8) & 0xFFFF) | p2 << 16);
    Store32(destination + 8, ((p2 >> 16) & 0xFF) | p3 << 8);
    source += 16;
    destination += 12;
  }
  for (; x < width; ++x) {
    destination[0] = source[0];
    destination[1] = source[1];
    destination[2] = source[2];
    source += 4;
    destination += 3;
  }
}

void Row32To16(const uint8_t* source, uint8_t* destination, int32_t width) {
  int32_t x = 0;
#if defined(__SSE2__)
  // Eight pixels a step: the same shifts and masks on four words at once,
  // then packed to 16 bits (every word is below 0x8000, so the signed pack
  // keeps it exactly).
  const __m128i red_mask = _mm_set1_epi32(0x7C00);
  const __m128i green_mask = _mm_set1_epi32(0x03E0);
  const __m128i blue_mask = _mm_set1_epi32(0x001F);
  auto words = [&](const uint8_t* four_pixels) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(four_pixels));
    return _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_srli_epi32(p, 9), red_mask),
                                     _mm_and_si128(_mm_srli_epi32(p, 6), green_mask)),
                        _mm_and_si128(_mm_srli_epi32(p, 3), blue_mask));
  };
  for (; x + 8 <= width; x += 8) {
    const __m128i packed = _mm_packs_epi32(words(source + 4 * x), words(source + 4 * x + 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + 2 * x), packed);
  }
#endif
  for (; x < width; ++x) {
    // 0x00RRGGBB -> 0RRRRRGG GGGBBBBB from the top five bits of each channel.
    const uint32_t pixel = Load32(source + 4 * x);
    const uint16_t word =
        uint16_t(((pixel >> 9) & 0x7C00) | ((pixel >> 6) & 0x03E0) | ((pixel >> 3) & 0x001F));
    std::memcpy(destination + 2 * x, &word, 2);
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
