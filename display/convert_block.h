// Pixel conversion of a rectangle from a picture into a surface: the one
// routine that turns the 32-bit frame into the pixel format of a screen mode.
#pragma once

#include <cstdint>

namespace display {

// What ConvertBlock copies, and from where to where.
struct ConversionRecord {
  int32_t destination_width = 0;
  int32_t destination_height = 0;
  int32_t destination_bits_per_pixel = 0;  // 32, 24 or 16 (5-5-5)
  int32_t destination_pitch = 0;           // bytes from one row to the next
  int32_t source_width = 0;
  int32_t source_height = 0;
  int32_t source_bits_per_pixel = 0;  // 32 or 24
  int32_t source_pitch = 0;           // width x bits per pixel / 8
  int32_t offset_x = 0;               // where the source's origin lands
  int32_t offset_y = 0;
  const uint8_t* source_pixels = nullptr;
  uint8_t* destination_pixels = nullptr;
  int32_t rect_x = 0;  // the rectangle, in source coordinates
  int32_t rect_width = 0;
  int32_t rect_y = 0;
  int32_t rect_height = 0;
};

// Copies the rectangle from the source to the destination at (offset +
// rectangle origin), converting each pixel:
//   32 -> 32  unchanged (bytes blue, green, red, fourth);
//   32 -> 24  bytes blue, green, red (the fourth dropped);
//   32 -> 16  (red >> 3) << 10 | (green >> 3) << 5 | (blue >> 3), bit 15 clear;
//   24 -> 24  unchanged.
// Any other pair of depths draws nothing. The rectangle is clipped to both
// pictures first, so a rectangle larger than either never reads or writes
// outside them.
void ConvertBlock(const ConversionRecord& record);

}  // namespace display
