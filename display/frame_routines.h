// Whole-picture pixel routines the parts build a frame with. All work on
// 32-bit pictures whose rows are width x 4 bytes apart and treat each pixel as
// four independent bytes (blue, green, red, fourth) with unsigned saturating
// byte arithmetic, so the fourth byte takes part like a colour channel.
//
// Colours are packed as red << 16 | green << 8 | blue, components 0..255.
// Every routine draws only inside its destination; pictures without pixels
// or of another depth are left alone.
#pragma once

#include <cstddef>
#include <cstdint>

#include "resources/picture.h"

namespace display {

using resources::Picture;

// destination (x + i, y + j) = source (i, j) for the whole source.
void CopyPicture(const Picture& source, Picture& destination, int32_t x, int32_t y);

// destination (x + i, y + j) = saturating byte sum with source (i, j).
void AddPicture(const Picture& source, Picture& destination, int32_t x, int32_t y);

// Every pixel: saturating byte sum with (difference from) the packed colour.
// The fourth byte is unchanged. SubtractColour(p, 255, 255, 255) blackens p.
void AddColour(Picture& picture, int32_t red, int32_t green, int32_t blue);
void SubtractColour(Picture& picture, int32_t red, int32_t green, int32_t blue);

// Cross-fades `source` over `background` into the width x height area of
// `destination` at (x, y), reading the source from (source x, source y) and
// tiling it when the area is larger. Per byte lane with level c (the lane's
// colour component, 0 for the fourth byte):
//   out = min(255, (source * c) >> 8 + (background * (255 - c)) >> 8)
// The fourth byte of the result is 0. The background is read at the
// destination pixel's offset and must have the destination's width (the
// destination itself is the usual background).
void CrossFade(const Picture& source, Picture& destination, int32_t x, int32_t y,
               int32_t width, int32_t height, int32_t source_x, int32_t source_y,
               int32_t red, int32_t green, int32_t blue, const Picture& background);

// The general blit behind CrossFade.
inline constexpr uint32_t kBlitUseArea = 0x1000;  // use width, height, source x, y
inline constexpr uint32_t kBlitCrossFade = 10;     // operation in the low bits
inline constexpr uint32_t kBlitOperationMask = 0xFFF;

struct BlitParams {
  const Picture* source = nullptr;
  Picture* destination = nullptr;
  const Picture* background = nullptr;
  uint32_t mode = 0;       // kBlitUseArea | operation
  int32_t x = 0;           // destination position
  int32_t y = 0;
  int32_t source_x = 0;
  int32_t source_y = 0;
  int32_t width = 0;       // area, with kBlitUseArea
  int32_t height = 0;
  uint32_t colour = 0;     // packed red << 16 | green << 8 | blue
  uint32_t reserved = 0;
  // Clip rectangle, x1 and y1 exclusive; -1 means the destination's edge.
  int32_t clip_x0 = -1;
  int32_t clip_y0 = -1;
  int32_t clip_x1 = -1;
  int32_t clip_y1 = -1;
};

void Blit(const BlitParams& params);

// True: the routines use SSE2 kernels where the build has them; false: the
// plain byte loops, which define the arithmetic (tests hold the two equal).
extern bool vector_kernels;

// The byte fill's path switch: 1 stores the 32-bit value into every word of
// count / 16 blocks of 16 bytes (no tail); 0 fills count bytes with the low
// byte of value. The two agree for value 0 and counts that are multiples of
// 16, which is how buffers are cleared. The program runs with 1.
extern int block_fill;

void FillBytes(void* destination, uint32_t value, size_t count);

}  // namespace display
