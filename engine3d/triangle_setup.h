// The triangle rasteriser: one triangle in screen space, filled span by span
// with the filler that the flags word selects.
//
// A caller fills a TriangleSetup and calls RasteriseTriangle. Each vertex
// holds screen y, screen x, then the interpolated components that the flags
// ask for, in this order:
//
//   flag 0x1  (texture)          u, v in texels
//   flag 0x80 (second texture)   s, t in texels of the second texture
//   flags 0x4 and 0x2            red, green, blue, 0 to 255
//   flag 0x4 without 0x2         one intensity, 0 to 255
//   flag 0x10 without 0x8        w: every earlier component is divided by it
//                                and 1 / w is interpolated (perspective)
//   flag 0x8  (depth)            D (the pipeline passes 1 + 100 x view z);
//                                the depth buffer holds 1 / D x 32000 in
//                                16.16 fixed point, larger for nearer points
//
// The flags value 0x1002 (any-width texture) has u, v only.
//
// Row 0 (the first clip row) and column width - 1 of the raster target are
// never drawn. Texture coordinates of the 256 x 256
// textures wrap at 256. Flags values that match no filler draw nothing.
#pragma once

#include <cstdint>
#include <vector>

namespace engine3d {

// Bits of the flags word. Only the whole values listed at RasteriseTriangle
// select a filler; the bits name what each value is made of.
enum RasterFlag : uint32_t {
  kRasterTexture = 0x1,           // u, v: 256 x 256 texture
  kRasterFill = 0x2,              // flat colour (or, with 0x4, smooth colour)
  kRasterShade = 0x4,             // interpolated colour or intensity
  kRasterDepth = 0x8,             // D: depth buffer
  kRasterPerspective = 0x10,      // w divisor (without 0x8)
  kRasterSecondColour = 0x20,     // texel saturating-add second colour
  kRasterTimesColour = 0x40,      // texel x colour >> 8, + second colour
  kRasterSecondTexture = 0x80,    // s, t: second 256 x 256 texture, added
  kRasterAdditive = 0x100,        // saturating add to the pixel
  kRasterNoDepthTest = 0x200,     // depth stored without a test
  kRasterAnyWidthTexture = 0x1000,  // with 0x2: texture of any size, no wrap
  kRasterDepthOnly = 0x2000,      // with 0x8: depth stored, pixels untouched
};

// One vertex: screen y, screen x, then up to six components (see above).
struct TriangleVertex {
  float y = 0.0f;
  float x = 0.0f;
  float component[6] = {};
};
static_assert(sizeof(TriangleVertex) == 32, "a vertex is eight floats");

struct TriangleSetup {
  TriangleVertex vertex[3];
  uint32_t texture_bits_per_pixel = 32;  // 32: 32-bit texels; 8: indices
  uint32_t flags = 0;                    // selects the filler
  uint32_t colour = 0;         // 0x00RRGGBB: flat colour, or the multiplier
  uint32_t second_colour = 0;  // 0x00RRGGBB added after the texture
  uint32_t* frame_buffer = nullptr;  // 32-bit pixels, raster-target rows
  // 256 x 256 texels, row v at texel v x 256: 32-bit 0x00RRGGBB words, or
  // bytes (palette indices) when texture_bits_per_pixel is 8. The any-width
  // filler reads texture_width x texture_height 32-bit texels instead.
  const void* texture = nullptr;
  uint32_t* depth_buffer = nullptr;  // one value per frame-buffer pixel
  const uint32_t* second_texture = nullptr;  // 256 x 256 32-bit texels
  // 256 colours for 8-bit textures; 256 x 256 (intensity x 256 + index) for
  // the shaded palette filler (0x5).
  const uint32_t* palette = nullptr;
  uint32_t texture_width = 0;   // only for the any-width filler (0x1002)
  uint32_t texture_height = 0;
};

// Draws one triangle into the raster target (CurrentRasterTarget) with the
// filler that `setup.flags` selects ("saturating add" works per byte, the
// unused top byte included; the depth test passes when the interpolated
// depth is greater than the stored one):
//
//   0x2      colour                    0x102  pixel + colour
//   0xA      colour, depth tested and stored
//   0x10A    pixel + colour when the depth test passes; depth not stored
//   0x30A    colour and depth stored, no test
//   0x6      interpolated colour       0x106  pixel + interpolated colour
//   0xE      interpolated colour when depth >= stored; depth stored
//   0x1      texel (32 bits) or palette[index] (8 bits)
//   0x5      palette[intensity x 256 + index] (8 bits)
//   0x9      as 0x1, depth tested and stored
//   0x19     palette[index] when depth >= stored, depth stored (8 bits)
//   0x309    texel and depth stored, no test
//   0x101    pixel + texel             0x109  as 0x101, depth tested, stored
//   0x81     texel + second-texture texel
//   0x21     texel + second colour     0x25   texel + (i, i, i, i)
//   0x41     (texel x colour >> 8 per byte) + second colour
//   0x49     as 0x41, depth tested and stored
//   0x349    as 0x41, depth stored, no test
//   0x2008   depth stored, no test, frame buffer untouched
//   0x1002   texture[v x texture width + u], no wrapping
//
// Any other value draws nothing. 0x5 and 0x19 need texture_bits_per_pixel 8;
// 0x1 and 0x9 take 32 or 8; the other texture fillers need 32 (with 8 they
// draw nothing); the rest ignore it.
//
// With flag 0x8 or 0x10 the vertices are prepared in place (the divided
// components and the reciprocal of the last one are written back), except
// for a triangle whose three y values are equal, which is left untouched.
// A missing buffer, texture or palette that the filler needs draws nothing.
void RasteriseTriangle(TriangleSetup& setup);

// The depth values one drawn row of a triangle gave: `count` values from
// `depth` (in row `row` of the raster target), 16.16 fixed point from
// `value` by `step`, exactly what the depth-only filler (0x2008) writes for
// the same triangle and row.
struct DepthSpan {
  uint32_t* depth = nullptr;
  int32_t count = 0;
  int32_t row = 0;
  uint32_t value = 0;
  uint32_t step = 0;
};

// The depth spans of the triangles of a pass, in drawing order. Room is
// made before drawing (Reserve); a span that finds no room is dropped and
// marks the log incomplete.
struct DepthSpanLog {
  std::vector<DepthSpan> spans;  // the room; the first `count` are used
  uint32_t count = 0;
  bool complete = true;
  // Scratch of OverwriteSharedDepth: per row the last span in it, per span
  // the one before it in its row, and the spans that share a pixel.
  std::vector<int32_t> row_last;
  std::vector<int32_t> previous_in_row;
  std::vector<uint8_t> shared;

  // Room for `capacity` spans in a raster target of `rows` rows.
  void Reserve(uint32_t capacity, int32_t rows);
  void Clear() {
    count = 0;
    complete = true;
  }
};

// RasteriseTriangle that also appends the depth span of every row it draws
// to `log` when the flags have depth (0x8). False when nothing was drawn
// because no filler matches the flags or an input it needs is missing
// (nothing is then appended); true otherwise, also for a triangle that
// covers no row.
bool RasteriseTriangle(TriangleSetup& setup, DepthSpanLog* log);

struct Span;

// The filler RasteriseTriangle takes for a setup, chosen once for the many
// triangles whose setups have the same flags, texture depth, buffers,
// textures and palette: null when they draw nothing.
struct ChosenFiller {
  void (*fill)(const Span& span, const TriangleSetup& setup) = nullptr;
};
ChosenFiller ChooseFiller(const TriangleSetup& setup);

// RasteriseTriangle (with `log`, the logging form) with the filler chosen
// for a setup like this one.
bool RasteriseTriangle(TriangleSetup& setup, ChosenFiller filler, DepthSpanLog* log);

// Brings the depth buffer to what drawing the logged triangles again with
// the depth-only filler (0x2008), in the same order, would leave. Right only
// when the logged triangles were drawn with a filler that stores the depth of
// every pixel whose depth is greater than the stored one (0x109 and the like),
// onto a depth buffer that was all 0 where they cover: a pixel that one span
// covers then already holds that span's value (a value of 0 is not stored,
// and 0 was there). So only the spans that share a pixel with an earlier one
// are written again, in drawing order, and the last one over each such pixel
// keeps it. False, with nothing written, when the log is incomplete.
bool OverwriteSharedDepth(DepthSpanLog& log);

}  // namespace engine3d
