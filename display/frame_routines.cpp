/*
 * Implements the frame-building pixel routines on 32-bit pictures. Placed copies and saturating
 * adds go through ForPlacedRows, which clips the source against the destination and hands each
 * clipped row to a row operation. Whole-picture colour add and subtract, and the cross-fade blit,
 * call their kernels directly. Each kernel has a plain byte loop and, in SSE2 builds, a vector
 * version that does four pixels per step and leaves the remaining pixels to the plain loop.
 * vector_kernels picks between them on every call. Blit clips its area, then walks it in runs that
 * wrap around the source, so the source tiles the area.
 */
#include "display/frame_routines.h"

#include <algorithm>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace display {

int block_fill = 1;
bool vector_kernels = true;

namespace {

// A picture is drawn on only when it has memory, 32 bits per pixel and a positive width and
// height; every public routine returns early otherwise.
bool Usable(const Picture& picture) {
  return picture.pixels && picture.bits_per_pixel == 32 && picture.width > 0 &&
         picture.height > 0;
}

// Components are not masked, so a component above 255 spills into the next byte.
uint32_t PackColour(int32_t red, int32_t green, int32_t blue) {
  return uint32_t(red) << 16 | uint32_t(green) << 8 | uint32_t(blue);
}

uint8_t AddSaturated(uint8_t a, uint8_t b) {
  const unsigned sum = unsigned(a) + b;
  return uint8_t(sum > 255 ? 255 : sum);
}

uint8_t SubtractSaturated(uint8_t a, uint8_t b) { return uint8_t(a > b ? a - b : 0); }

// The bytes of a packed colour in pixel memory order: blue, green, red, fourth.
void ColourBytes(uint32_t colour, uint8_t lanes[4]) {
  for (int i = 0; i < 4; ++i) lanes[i] = uint8_t(colour >> (8 * i));
}

// Runs `row_op(destination row, source row, pixels)` over the part of the
// source placed at (x, y) that lies inside the destination.
template <class RowOp>
void ForPlacedRows(const Picture& source, Picture& destination, int32_t x, int32_t y,
                   RowOp row_op) {
  // The bounds are kept in 64 bits so that x + width cannot overflow. For example, a 10-wide
  // source at x = -3 on an 8-wide destination gives x0 = 0, x1 = 7, a count of 7, and a read that
  // starts at source column 3.
  if (!Usable(source) || !Usable(destination)) return;
  const int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
  const int64_t x1 = std::min<int64_t>(int64_t(x) + source.width, destination.width);
  const int64_t y1 = std::min<int64_t>(int64_t(y) + source.height, destination.height);
  // A source placed wholly outside the destination gives an empty range, and nothing is touched.
  if (x0 >= x1 || y0 >= y1) return;
  const size_t count = size_t(x1 - x0);
  for (int64_t row = y0; row < y1; ++row) {
    // Both offsets are in pixels and are then scaled by 4, because rows are width x 4 bytes apart.
    uint8_t* to = destination.pixels + (size_t(row) * size_t(destination.width) + size_t(x0)) * 4;
    const uint8_t* from =
        source.pixels + (size_t(row - y) * size_t(source.width) + size_t(x0 - x)) * 4;
    row_op(to, from, count);
  }
}

// The kernels: plain byte loops, which are the reference, and SSE2 versions
// of the same arithmetic that the routines use when they may.

void AddBytesPlain(uint8_t* to, const uint8_t* from, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i) to[i] = AddSaturated(to[i], from[i]);
}

void AddColourPlain(uint8_t* p, size_t pixels, const uint8_t lanes[4]) {
  for (size_t i = 0; i < pixels; ++i, p += 4)
    for (int lane = 0; lane < 4; ++lane) p[lane] = AddSaturated(p[lane], lanes[lane]);
}

void SubtractColourPlain(uint8_t* p, size_t pixels, const uint8_t lanes[4]) {
  for (size_t i = 0; i < pixels; ++i, p += 4)
    for (int lane = 0; lane < 4; ++lane) p[lane] = SubtractSaturated(p[lane], lanes[lane]);
}

// out = min(255, (source * c) >> 8 + (background * (255 - c)) >> 8) per byte
// lane, with the products in 16 bits; the fourth byte becomes 0.
void CrossFadePlain(uint8_t* to, const uint8_t* from, const uint8_t* background, size_t pixels,
                    const uint8_t level[4]) {
  // Only the three colour lanes are blended; lane 3 of level is never read.
  for (size_t i = 0; i < pixels; ++i) {
    for (int lane = 0; lane < 3; ++lane) {
      const unsigned c = level[lane];
      const unsigned s = (unsigned(from[lane]) * c) >> 8;
      // Example: level 128, source byte 200, background byte 100 gives s = 25600 >> 8 = 100 and b
      // = 12700 >> 8 = 49, so the result is 149.
      const unsigned b = (unsigned(background[lane]) * (255 - c)) >> 8;
      const unsigned sum = s + b;
      to[lane] = uint8_t(sum > 255 ? 255 : sum);
    }
    to[3] = 0;
    to += 4;
    from += 4;
    background += 4;
  }
}

#if defined(__SSE2__)

__m128i Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
void Store(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// The four lane bytes are copied in memory order and then repeated in every 32-bit slot, so each
// pixel in the vector meets the same bytes as in ColourBytes.
__m128i ColourVector(const uint8_t lanes[4]) {
  uint32_t colour;
  std::memcpy(&colour, lanes, 4);
  return _mm_set1_epi32(int32_t(colour));
}

void AddBytesVector(uint8_t* to, const uint8_t* from, size_t bytes) {
  size_t i = 0;
  // Sixteen bytes per step; the tail of fewer than 16 bytes goes to the plain loop, so the results
  // match byte for byte.
  for (; i + 16 <= bytes; i += 16) Store(to + i, _mm_adds_epu8(Load(to + i), Load(from + i)));
  AddBytesPlain(to + i, from + i, bytes - i);
}

void AddColourVector(uint8_t* p, size_t pixels, const uint8_t lanes[4]) {
  const __m128i colour = ColourVector(lanes);
  size_t i = 0;
  // The pointer moves 16 bytes per four pixels, so the plain call starts at the first pixel the
  // vector loop left out.
  for (; i + 4 <= pixels; i += 4, p += 16) Store(p, _mm_adds_epu8(Load(p), colour));
  AddColourPlain(p, pixels - i, lanes);
}

void SubtractColourVector(uint8_t* p, size_t pixels, const uint8_t lanes[4]) {
  const __m128i colour = ColourVector(lanes);
  size_t i = 0;
  for (; i + 4 <= pixels; i += 4, p += 16) Store(p, _mm_subs_epu8(Load(p), colour));
  SubtractColourPlain(p, pixels - i, lanes);
}

// Two pixels per half: bytes widened to 16-bit lanes, multiplied, shifted
// right by 8, packed back to bytes and added with unsigned saturation. The
// fourth lane's factors are both 0, which clears the fourth byte.
void CrossFadeVector(uint8_t* to, const uint8_t* from, const uint8_t* background, size_t pixels,
                     const uint8_t level[4]) {
  const __m128i zero = _mm_setzero_si128();
  // The factors are listed from the high lane down, so each 64-bit half reads blue, green, red, 0
  // for one pixel.
  const __m128i source_factor = _mm_set_epi16(0, level[2], level[1], level[0], 0, level[2],
                                              level[1], level[0]);
  const __m128i background_factor =
      _mm_set_epi16(0, 255 - level[2], 255 - level[1], 255 - level[0], 0, 255 - level[2],
                    255 - level[1], 255 - level[0]);
  auto fade = [&](__m128i source, __m128i back) {
    // The products are at most 255 x 255 = 65025, which fits in an unsigned 16-bit lane; the
    // logical shift treats them as unsigned, matching the plain loop.
    const __m128i s = _mm_srli_epi16(_mm_mullo_epi16(source, source_factor), 8);
    const __m128i b = _mm_srli_epi16(_mm_mullo_epi16(back, background_factor), 8);
    return std::pair(s, b);
  };
  size_t i = 0;
  for (; i + 4 <= pixels; i += 4, to += 16, from += 16, background += 16) {
    const __m128i source = Load(from), back = Load(background);
    const auto [s_low, b_low] = fade(_mm_unpacklo_epi8(source, zero), _mm_unpacklo_epi8(back, zero));
    const auto [s_high, b_high] =
        fade(_mm_unpackhi_epi8(source, zero), _mm_unpackhi_epi8(back, zero));
    // packus cannot clip, since each shifted value is below 256; adds_epu8 gives the plain loop's
    // min(255, s + b), and the fourth lane adds 0 + 0.
    Store(to, _mm_adds_epu8(_mm_packus_epi16(s_low, s_high), _mm_packus_epi16(b_low, b_high)));
  }
  // The leftover 0 to 3 pixels are finished by the reference loop.
  CrossFadePlain(to, from, background, pixels - i, level);
}

#endif

void AddBytes(uint8_t* to, const uint8_t* from, size_t bytes) {
#if defined(__SSE2__)
  // The vector path is chosen at run time only when the build has SSE2; otherwise the flag is
  // ignored.
  if (vector_kernels) return AddBytesVector(to, from, bytes);
#endif
  AddBytesPlain(to, from, bytes);
}

void CrossFadeRun(uint8_t* to, const uint8_t* from, const uint8_t* background, size_t pixels,
                  const uint8_t level[4]) {
#if defined(__SSE2__)
  if (vector_kernels) return CrossFadeVector(to, from, background, pixels, level);
#endif
  CrossFadePlain(to, from, background, pixels, level);
}

}  // namespace

void CopyPicture(const Picture& source, Picture& destination, int32_t x, int32_t y) {
  ForPlacedRows(source, destination, x, y, [](uint8_t* to, const uint8_t* from, size_t count) {
    // Copies whole clipped rows; the source and destination are assumed not to overlap, because
    // memcpy is used.
    std::memcpy(to, from, count * 4);
  });
}

void AddPicture(const Picture& source, Picture& destination, int32_t x, int32_t y) {
  ForPlacedRows(source, destination, x, y, [](uint8_t* to, const uint8_t* from, size_t count) {
    AddBytes(to, from, count * 4);
  });
}

void AddColour(Picture& picture, int32_t red, int32_t green, int32_t blue) {
  if (!Usable(picture)) return;
  uint8_t lanes[4];
  ColourBytes(PackColour(red, green, blue), lanes);
  // The whole picture is one contiguous run of width x height pixels, because rows are packed with
  // no gaps.
  const size_t count = size_t(picture.width) * size_t(picture.height);
#if defined(__SSE2__)
  if (vector_kernels) return AddColourVector(picture.pixels, count, lanes);
#endif
  AddColourPlain(picture.pixels, count, lanes);
}

void SubtractColour(Picture& picture, int32_t red, int32_t green, int32_t blue) {
  if (!Usable(picture)) return;
  uint8_t lanes[4];
  ColourBytes(PackColour(red, green, blue), lanes);
  const size_t count = size_t(picture.width) * size_t(picture.height);
#if defined(__SSE2__)
  if (vector_kernels) return SubtractColourVector(picture.pixels, count, lanes);
#endif
  SubtractColourPlain(picture.pixels, count, lanes);
}

void Blit(const BlitParams& params) {
  // The routine does nothing if any of the three pictures is missing.
  if (!params.source || !params.destination || !params.background) return;
  const Picture& source = *params.source;
  Picture& destination = *params.destination;
  const Picture& background = *params.background;
  // Only the cross-fade operation (10 in the low 12 bits) is carried out; kBlitUseArea lies
  // outside the mask, so it does not disturb the test.
  if ((params.mode & kBlitOperationMask) != kBlitCrossFade) return;
  if (!Usable(source) || !Usable(destination) || !Usable(background)) return;
  // The background is read at the destination pixel's offset.
  if (int64_t(background.width) * background.height <
      int64_t(destination.width) * destination.height)
    return;

  // Clip rectangle: -1 stands for the destination's edge, and nothing is
  // drawn outside the destination whatever the rectangle says.
  int64_t clip_x0 = params.clip_x0 == -1 ? 0 : params.clip_x0;
  int64_t clip_y0 = params.clip_y0 == -1 ? 0 : params.clip_y0;
  int64_t clip_x1 = params.clip_x1 == -1 ? destination.width : params.clip_x1;
  int64_t clip_y1 = params.clip_y1 == -1 ? destination.height : params.clip_y1;
  clip_x0 = std::max<int64_t>(clip_x0, 0);
  clip_y0 = std::max<int64_t>(clip_y0, 0);
  clip_x1 = std::min<int64_t>(clip_x1, destination.width);
  clip_y1 = std::min<int64_t>(clip_y1, destination.height);

  const int64_t x = params.x, y = params.y;
  // An area that starts at or past the clip's right or bottom edge draws nothing.
  if (x >= clip_x1 || y >= clip_y1) return;
  int64_t skip_x = 0, skip_y = 0;
  int64_t start_column = x, start_row = y;
  // A start left of the clip moves to the clip edge, and skip_x records how many source columns to
  // pass over. For example, x = -3 with clip_x0 = 0 gives skip_x = 3 and start_column = 0.
  if (x < clip_x0) {
    skip_x = clip_x0 - x;
    start_column = clip_x0;
  }
  if (y < clip_y0) {
    skip_y = clip_y0 - y;
    start_row = clip_y0;
  }
  const bool use_area = params.mode & kBlitUseArea;
  const int64_t end_column =
      std::min<int64_t>(x + (use_area ? params.width : source.width), clip_x1);
  const int64_t end_row = std::min<int64_t>(y + (use_area ? params.height : source.height), clip_y1);
  // This also rejects an area that ends before the clip rectangle begins.
  if (end_column <= clip_x0 || end_row <= clip_y0) return;

  // The source start wraps into the source, which tiles the area.
  const int64_t source_width = source.width, source_height = source.height;
  // The remainder may be negative in C++, so size is added back. Example: -2 with size 8 gives 6.
  auto wrap = [](int64_t value, int64_t size) {
    value %= size;
    return value < 0 ? value + size : value;
  };
  const int64_t source_column0 = wrap((use_area ? params.source_x : 0) + skip_x, source_width);
  int64_t source_row = wrap((use_area ? params.source_y : 0) + skip_y, source_height);

  // Cross-fade levels are the colour's bytes in memory order: blue, green, red, then the fourth
  // byte, which the kernels do not read.
  uint8_t level[4];
  ColourBytes(params.colour, level);
  for (int64_t row = start_row; row < end_row; ++row) {
    // The row start is counted in pixels; it is scaled to bytes together with the column.
    const size_t destination_row = size_t(row) * size_t(destination.width);
    const uint8_t* source_line = source.pixels + size_t(source_row) * size_t(source_width) * 4;
    int64_t column = start_column;
    int64_t source_column = source_column0;
    while (column < end_column) {
      // A run ends where the source row ends and continues from its column 0.
      const int64_t run = std::min(end_column - column, source_width - source_column);
      const size_t at = (destination_row + size_t(column)) * 4;
      CrossFadeRun(destination.pixels + at, source_line + source_column * 4,
                   background.pixels + at, size_t(run), level);
      column += run;
      source_column = 0;
    }
    // Source rows wrap in the same way, so the area tiles vertically as well.
    if (++source_row == source_height) source_row = 0;
  }
}

void CrossFade(const Picture& source, Picture& destination, int32_t x, int32_t y,
               int32_t width, int32_t height, int32_t source_x, int32_t source_y,
               int32_t red, int32_t green, int32_t blue, const Picture& background) {
  // The clip fields keep their -1 defaults, so the destination's own edges are the clip.
  BlitParams params;
  params.source = &source;
  params.destination = &destination;
  params.background = &background;
  // UseArea makes Blit read width, height, source_x and source_y instead of using the source's
  // full size.
  params.mode = kBlitUseArea | kBlitCrossFade;
  params.x = x;
  params.y = y;
  params.source_x = source_x;
  params.source_y = source_y;
  params.width = width;
  params.height = height;
  params.colour = PackColour(red, green, blue);
  Blit(params);
}

void FillBytes(void* destination, uint32_t value, size_t count) {
  if (!destination) return;
  auto* bytes = static_cast<uint8_t*>(destination);
  if (block_fill) {
    const uint32_t block[4] = {value, value, value, value};
    // Only whole 16-byte blocks are written. Example: a count of 40 writes 32 bytes and leaves the
    // last 8 unchanged.
    for (size_t i = 0; i < count / 16; ++i) std::memcpy(bytes + i * 16, block, 16);
  } else {
    // memset uses only the low byte of value.
    std::memset(bytes, int(value & 0xFF), count);
  }
}

}  // namespace display
