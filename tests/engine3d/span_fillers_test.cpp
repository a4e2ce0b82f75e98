// What each filler of the flags table writes to a pixel and its depth value,
// texture wrapping, additive fills on white and black, and flags values that
// select no filler.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "raster_fixture.h"

namespace engine3d {
namespace {

using test::RasterFixture;

// Each texel of the first texture is set to this value, and the "texture" rows expect it
// unchanged. The additive rows expect it added byte by byte to kBackground, saturating: 0x90+0x80
// and 0x80+0xC0 cap at 0xFF, while 0x80+0x60 gives 0xE0 and 0x80+0x20 gives 0xA0, which makes
// 0xFFFFE0A0.
constexpr uint32_t kTexel = 0x80C06020;        // every texel of the first texture
// For flags 0x81 it is added byte by byte to kTexel: 0xC0+0x20 gives 0xE0 and 0x60+0x40 gives
// 0xA0, which makes 0x80E0A0A0.
constexpr uint32_t kSecondTexel = 0x00204080;  // every texel of the second
constexpr uint32_t kColour = 0x00FF8040;
constexpr uint32_t kSecondColour = 0x00405060;
// The top byte 0x90 shows which fills keep the frame's top byte: flat and smooth additive leave it
// at 0x90, because their colours add 0 there.
constexpr uint32_t kBackground = 0x90808080;
constexpr uint32_t kPaletteColour = 0x00ABCDEF;  // palette[7]
constexpr uint32_t kShadedColour = 0x00123456;   // shaded palette[3 x 256 + 7]
constexpr uint32_t kAnyWidthTexel = 0x00CAFE00;  // texel (2, 1) of a 3 x 2 texture

// D = 2 at every vertex: 1 / D x 32000 in 16.16.
constexpr uint32_t kDepth = 1048576000u;
constexpr uint32_t kDepthBelow = 1000u;
constexpr uint32_t kDepthAbove = 0xFFFFFFFFu;

// One row of the table: the flags and texture depth fed to the setup, the depth stored under the
// triangle beforehand, and the pixel and depth expected at a point inside it.
struct FillCase {
  const char* what;
  uint32_t flags;
  uint32_t texture_bits;
  uint32_t stored_depth;     // before drawing
  float component[6];        // the same at every vertex
  uint32_t pixel;            // expected
  uint32_t depth;            // expected
};

constexpr uint32_t kUnchanged = kBackground;

// The depth rows show that a larger stored value wins. kDepthBelow is beaten by kDepth, and
// kDepthAbove is not. An equal value keeps the background for 0xA but is drawn over for 0xE and
// 0x19. The additive flat fill 0x10A draws without writing depth, while 0x109 writes it.
const FillCase kFillCases[] = {
    {"flat", 0x2, 32, 0, {}, kColour, 0},
    {"flat additive", 0x102, 32, 0, {}, 0x90FFFFC0, 0},
    {"flat depth, nearer", 0xA, 32, kDepthBelow, {2}, kColour, kDepth},
    {"flat depth, equal", 0xA, 32, kDepth, {2}, kUnchanged, kDepth},
    {"flat depth, farther", 0xA, 32, kDepthAbove, {2}, kUnchanged, kDepthAbove},
    {"flat additive depth, nearer", 0x10A, 32, kDepthBelow, {2}, 0x90FFFFC0, kDepthBelow},
    {"flat additive depth, farther", 0x10A, 32, kDepthAbove, {2}, kUnchanged, kDepthAbove},
    {"flat depth untested", 0x30A, 32, kDepthAbove, {2}, kColour, kDepth},
    {"smooth colour", 0x6, 32, 0, {10.7f, 200.2f, 255}, 0x000AC8FF, 0},
    {"smooth additive, negative as 0", 0x106, 32, 0, {-5, 100, 255}, 0x9080E4FF, 0},
    {"smooth depth, equal passes", 0xE, 32, kDepth, {1, 2, 3, 2}, 0x00010203, kDepth},
    {"smooth depth, farther", 0xE, 32, kDepthAbove, {1, 2, 3, 2}, kUnchanged, kDepthAbove},
    {"texture", 0x1, 32, 0, {10, 10}, kTexel, 0},
    {"palette texture", 0x1, 8, 0, {10, 10}, kPaletteColour, 0},
    {"shaded palette", 0x5, 8, 0, {10, 10, 3.9f}, kShadedColour, 0},
    {"texture depth, nearer", 0x9, 32, kDepthBelow, {10, 10, 2}, kTexel, kDepth},
    {"texture depth, farther", 0x9, 32, kDepthAbove, {10, 10, 2}, kUnchanged, kDepthAbove},
    {"palette depth, nearer", 0x9, 8, kDepthBelow, {10, 10, 2}, kPaletteColour, kDepth},
    {"palette depth, equal passes", 0x19, 8, kDepth, {10, 10, 2}, kPaletteColour, kDepth},
    {"texture depth untested", 0x309, 32, kDepthAbove, {10, 10, 2}, kTexel, kDepth},
    {"texture additive", 0x101, 32, 0, {10, 10}, 0xFFFFE0A0, 0},
    {"texture additive depth", 0x109, 32, kDepthBelow, {10, 10, 2}, 0xFFFFE0A0, kDepth},
    {"two textures", 0x81, 32, 0, {10, 10, 20, 20}, 0x80E0A0A0, 0},
    {"texture + second colour", 0x21, 32, 0, {10, 10}, 0x80FFB080, 0},
    {"texture + intensity", 0x25, 32, 0, {10, 10, 16.5f}, 0x90D07030, 0},
    {"texture + intensity above 255", 0x25, 32, 0, {10, 10, 300}, 0xFFFFFFFF, 0},
    {"texture x colour + second", 0x41, 32, 0, {10, 10}, 0x00FF8068, 0},
    {"texture x colour depth", 0x49, 32, kDepthBelow, {10, 10, 2}, 0x00FF8068, kDepth},
    {"texture x colour depth, farther", 0x49, 32, kDepthAbove, {10, 10, 2}, kUnchanged, kDepthAbove},
    {"texture x colour untested", 0x349, 32, kDepthAbove, {10, 10, 2}, 0x00FF8068, kDepth},
    {"depth only", 0x2008, 32, kDepthAbove, {2}, kUnchanged, kDepth},
    {"any-width texture", 0x1002, 32, 0, {2.5f, 1.2f}, kAnyWidthTexel, 0},
};

TEST(SpanFillers, EachFlagsValueWritesItsPixelAndDepth) {
  // Every 8-bit index is 7, so a plain palette fill reads palette[7]. A shaded one with 3.9 in
  // component 2 reads row 3, at 3 x 256 + 7.
  std::vector<uint8_t> indices(256 * 256, 7);
  std::vector<uint32_t> palette(256 * 256, 0);
  palette[7] = kPaletteColour;
  palette[3 * 256 + 7] = kShadedColour;
  const uint32_t any_width[6] = {1, 2, 3, 4, 5, kAnyWidthTexel};

  // A new fixture for each case, so no case sees pixels or depth left by an earlier one.
  for (const FillCase& c : kFillCases) {
    SCOPED_TRACE(c.what);
    RasterFixture f;
    std::fill(f.frame.begin(), f.frame.end(), kBackground);
    std::fill(f.depth.begin(), f.depth.end(), c.stored_depth);
    std::fill(f.texture.begin(), f.texture.end(), kTexel);
    std::fill(f.second_texture.begin(), f.second_texture.end(), kSecondTexel);
    TriangleSetup setup = f.Setup(c.flags);
    setup.texture_bits_per_pixel = c.texture_bits;
    setup.colour = kColour;
    setup.second_colour = kSecondColour;
    setup.palette = palette.data();
    if (c.texture_bits == 8) setup.texture = indices.data();
    // Only the any-width row replaces the 256-wide texture, with a 3 by 2 array whose last word is
    // the expected texel.
    if (c.flags == 0x1002) {
      setup.texture = any_width;
      setup.texture_width = 3;
      setup.texture_height = 2;
    }
    test::Place(setup, {{50, 50}, {150, 50}, {150, 200}});
    // The same value at all three vertices makes each component constant over the triangle, so the
    // pixel does not depend on where the test point falls.
    for (int k = 0; k < 6; ++k) test::SetComponent(setup, k, c.component[k], c.component[k], c.component[k]);
    RasteriseTriangle(setup);
    EXPECT_EQ(f.Pixel(80, 120), c.pixel) << std::hex << f.Pixel(80, 120);
    // Without kRasterDepth the stored depth must stay untouched, so the table's depth column only
    // counts for depth flags.
    EXPECT_EQ(f.Depth(80, 120), c.flags & kRasterDepth ? c.depth : c.stored_depth);
    EXPECT_EQ(f.Pixel(300, 120), kBackground) << "outside the triangle";
  }
}

TEST(SpanFillers, TextureCoordinatesWrapAt256) {
  // Texel (u, v) holds u | v << 8 | 0x00FF0000: the drawn pixel names the
  // texel it came from.
  struct Case {
    uint32_t flags;
    float u, v;
    uint32_t texel;
  };
  // Every coordinate lands on texel 44 (0x2C): 300 - 256, -212 + 256 and 556 - 512 all give 44,
  // and 44.9 loses its fraction.
  const Case cases[] = {
      {0x1, 300, 44, 0x00FF2C2C},  {0x1, 44, 300, 0x00FF2C2C}, {0x1, -212, 44, 0x00FF2C2C},
      {0x1, 44.9f, 44, 0x00FF2C2C}, {0x9, 300, 556, 0x00FF2C2C},
      {0x81, 300, 44, 0x00FF2C2C},  // the second texture is all zero
  };
  for (const Case& c : cases) {
    RasterFixture f;
    for (uint32_t v = 0; v < 256; ++v) {
      for (uint32_t u = 0; u < 256; ++u) f.texture[v * 256 + u] = u | v << 8 | 0x00FF0000;
    }
    TriangleSetup setup = f.Setup(c.flags);
    test::Place(setup, {{50, 50}, {150, 50}, {150, 200}});
    test::SetComponent(setup, 0, c.u, c.u, c.u);
    test::SetComponent(setup, 1, c.v, c.v, c.v);
    test::SetComponent(setup, 2, 2, 2, 2);  // D for 0x9; s for 0x81
    RasteriseTriangle(setup);
    EXPECT_EQ(f.Pixel(80, 120), c.texel) << std::hex << c.flags << " " << c.u << " " << c.v;
  }
}

TEST(SpanFillers, AdditiveFillsKeepWhiteAndGiveTheSourceOnBlack) {
  const uint32_t kSource = 0x00336699;
  // Each additive fill is tried on white and on black. Byte-wise saturating addition leaves white
  // at 0xFF and gives exactly the source on black.
  const uint32_t additive[] = {0x102, 0x10A, 0x101, 0x109, 0x106};
  for (uint32_t flags : additive) {
    for (uint32_t background : {0x00FFFFFFu, 0x00000000u}) {
      RasterFixture f;
      std::fill(f.frame.begin(), f.frame.end(), background);
      std::fill(f.texture.begin(), f.texture.end(), kSource);
      TriangleSetup setup = f.Setup(flags);
      setup.colour = kSource;
      test::Place(setup, {{50, 50}, {150, 50}, {150, 200}});
      // u, v (or red, green, blue for 0x106) then D.
      const float components[][4] = {{0x33, 0x66, 0x99, 2}, {10, 10, 2, 2}};
      // The texture fills take u, v = 10, 10 over a texture filled with kSource. The flat fills
      // use setup.colour, and the smooth fill takes kSource's bytes as red, green and blue.
      const float* c = components[(flags & kRasterTexture) ? 1 : 0];
      for (int k = 0; k < 4; ++k) test::SetComponent(setup, k, c[k], c[k], c[k]);
      RasteriseTriangle(setup);
      const uint32_t expected = background == 0 ? kSource : background;
      EXPECT_EQ(f.Pixel(80, 120), expected) << std::hex << flags << " on " << background;
    }
  }
}

TEST(SpanFillers, FlagsWithoutAFillerOrItsInputsDrawNothing) {
  struct Case {
    uint32_t flags;
    uint32_t texture_bits;
    bool drop_texture, drop_depth, drop_palette;
  };
  // Each case either has a flags value with no filler (including 0 and all bits set), or the wrong
  // texture depth for its filler, or lacks the texture, depth buffer or palette it needs.
  const Case cases[] = {
      {0x11, 32, false, false, false},  {0x0, 32, false, false, false},
      {0x3, 32, false, false, false},   {0x30E, 32, false, false, false},
      {0x101, 8, false, false, false},  {0x5, 32, false, false, false},
      {0x19, 32, false, false, false},  {0xFFFFFFFF, 32, false, false, false},
      {0x1, 16, false, false, false},   {0x1, 32, true, false, false},
      {0xA, 32, false, true, false},    {0x1, 8, false, false, true},
      {0x1002, 32, false, false, false},  // texture width and height 0
  };
  for (const Case& c : cases) {
    RasterFixture f;
    std::fill(f.texture.begin(), f.texture.end(), kTexel);
    std::vector<uint32_t> palette(256 * 256, kPaletteColour);
    TriangleSetup setup = f.Setup(c.flags);
    setup.texture_bits_per_pixel = c.texture_bits;
    setup.colour = kColour;
    setup.palette = c.drop_palette ? nullptr : palette.data();
    if (c.drop_texture) setup.texture = nullptr;
    if (c.drop_depth) setup.depth_buffer = nullptr;
    test::Place(setup, {{50, 50}, {150, 50}, {150, 200}});
    test::SetComponent(setup, 5, 2, 2, 2);
    // This keeps a copy, so the test can check that a refused triangle's components are not
    // rewritten either.
    const TriangleSetup before = setup;
    RasteriseTriangle(setup);
    EXPECT_EQ(f.CountTouched(), 0) << std::hex << c.flags;
    EXPECT_EQ(setup.vertex[0].component[5], before.vertex[0].component[5]);
  }
}

// A larger stored value means nearer here, since 32000 / 11 is more than 32000 / 21. The red
// triangle must therefore win the overlap whichever is drawn second.
TEST(SpanFillers, NearerTrianglesWinWhateverTheDrawingOrder) {
  // Two crossing triangles at D 11 and 21 (view z 0.1 and 0.2): the nearer
  // one's colour shows where they overlap, in either order.
  for (int order = 0; order < 2; ++order) {
    RasterFixture f;
    const uint32_t colours[2] = {0x00FF0000, 0x0000FF00};
    const float d[2] = {11, 21};
    for (int i = 0; i < 2; ++i) {
      const int which = order ? 1 - i : i;
      TriangleSetup setup = f.Setup(0xA);
      setup.colour = colours[which];
      if (which == 0) {
        test::Place(setup, {{20, 20}, {200, 20}, {200, 300}});
      } else {
        test::Place(setup, {{20, 300}, {200, 20}, {200, 300}});
      }
      test::SetComponent(setup, 0, d[which], d[which], d[which]);
      RasteriseTriangle(setup);
    }
    EXPECT_EQ(f.Pixel(160, 180), 0x00FF0000u);
    // 1 / D x 32000 in single precision, then 16.16.
    const float depth = 1.0f / 11.0f * 32000.0f;
    // The reciprocal is taken in float before scaling to 16.16 and rounding to nearest, matching
    // the expected bits exactly.
    EXPECT_EQ(f.Depth(160, 180), static_cast<uint32_t>(std::nearbyint(depth * 65536.0)));
  }
}

TEST(SpanFillers, InterpolatedColourFollowsTheVertices) {
  // Red from 0 at the left to 255 at the right of a right-angled triangle:
  // the pixels grow from left to right and stay within 0 to 255.
  RasterFixture f;
  TriangleSetup setup = f.Setup(0x6);
  test::Place(setup, {{10, 10}, {290, 10}, {290, 390}});
  test::SetComponent(setup, 0, 0, 0, 255);
  RasteriseTriangle(setup);
  uint32_t previous = 0;
  // Red must never fall from one column to the next, which catches a step that wraps or overshoots
  // past 255.
  for (int x = 11; x < 388; ++x) {
    // Shifting by 16 leaves red alone, because the smooth filler writes 0 in the top byte (see
    // 0x000AC8FF in the table).
    const uint32_t red = f.Pixel(x, 289) >> 16;
    EXPECT_GE(red, previous);
    previous = red;
  }
  // Near the right end, red must have come within 5 of 255, and at column 10 it must be at most 1.
  EXPECT_GE(previous, 250u);
  EXPECT_LE(f.Pixel(10, 289) >> 16, 1u);
}

}  // namespace
}  // namespace engine3d
