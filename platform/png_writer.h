// Writes pictures as PNG files (the frame sink of --capture), and the pixel
// conversion that the video export shares.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Converts one row of width pixels, stored as bits_per_pixel says (below), to
// 8-bit red, green, blue triples at rgb (width x 3 bytes).
void RowToRgb(const uint8_t* row, int32_t width, int32_t bits_per_pixel, uint8_t* rgb);

// Writes a picture of width x height as an 8-bit RGB PNG. Rows are pitch bytes
// apart; bits_per_pixel says how a pixel is stored: 32 (bytes blue, green,
// red, fourth), 24 (blue, green, red) or 16 (5-5-5 little-endian word, each
// channel widened as c << 3 | c >> 2). False when the file cannot be written.
bool WritePng(const std::string& path, const uint8_t* pixels, int32_t width, int32_t height,
              int32_t pitch, int32_t bits_per_pixel);

}  // namespace platform
