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

}  // namespace engine3d
