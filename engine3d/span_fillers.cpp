/*
 * Chooses and runs the per-span pixel writers of the triangle rasteriser. SelectSpanFiller maps an
 * exact flags value and the texture's bits per pixel to one filler. When raster_vector_kernels is
 * set and the texture is 32-bit, a kernel from TextureKernelFor is returned first, and several
 * plain fillers also try a vector routine themselves before falling back to their loop. Each
 * filler steps its span's 16.16 components with 32-bit wrap-around and writes pixels, depths or
 * both. SpanFillerInputsPresent checks that the setup carries the pointers those fillers
 * dereference without checking.
 */
#include "engine3d/span_fillers.h"

#include <algorithm>

#include "engine3d/span_fillers_sse2.h"

namespace engine3d {

// Read when a filler is selected and again on every call of the fillers that try a vector routine
// first, so changing it after selection affects only those calls.
bool raster_vector_kernels = true;

namespace {

// Integer part of a 16.16 value.
inline int32_t IntegerPart(uint32_t fixed) { return static_cast<int32_t>(fixed) >> 16; }

// The integer part held to a colour byte.
inline uint32_t ColourByte(uint32_t fixed) {
  // Example: 0x00018000 (1.5) gives 1; 0xFFFF8000 (-0.5) shifts arithmetically to -1 and becomes
  // 0; 0x01400000 (320.0) becomes 255.
  return static_cast<uint32_t>(std::clamp(IntegerPart(fixed), 0, 255));
}

// Texel index of (u, v) in a 256 x 256 texture: the low eight bits of each
// integer part, which wraps the coordinates at 256.
inline uint32_t TexelIndex(uint32_t u, uint32_t v) {
  // Example: u = 0x01038000 (259.5) gives column 0x03 and v = 0x00020000 (2.0) gives 0x0200, so
  // the index is 0x0203, row 2 column 3.
  return ((v >> 8) & 0xFF00u) | ((u >> 16) & 0xFFu);
}

// A 16.16 value brought to 7 fractional bits in a signed 16-bit lane (the
// additive smooth fillers interpolate at this precision): the 32-bit value
// shifted right by 9 and saturated to 16 bits.
inline int16_t ToSevenBits(uint32_t fixed) {
  // Example: 1.0 (0x10000) becomes 128, which is 1.0 in 9.7; 300.0 (0x012C0000) shifts to 38400
  // and saturates to 32767.
  const int32_t shifted = static_cast<int32_t>(fixed) >> 9;
  return static_cast<int16_t>(std::clamp(shifted, -32768, 32767));
}

// Integer part of a 9.7 lane, negative values counting as 0, capped at 255.
inline uint32_t LaneByte(int16_t lane) {
  // The shift works on the promoted int, so it is arithmetic; 32767 gives 255, so the cap is never
  // the deciding bound.
  return static_cast<uint32_t>(std::clamp(lane >> 7, 0, 255));
}

inline int16_t AddLane(int16_t lane, int16_t step) {
  // The sum wraps at 16 bits as a 16-bit lane add would: 32767 + 1 gives -32768, which LaneByte
  // then reads as 0.
  return static_cast<int16_t>(static_cast<uint16_t>(lane) + static_cast<uint16_t>(step));
}

const uint32_t* Texels(const TriangleSetup& setup) {
  // The same pointer is read as 32-bit texels or as 8-bit palette indices; which one depends on
  // the texture_bits_per_pixel the filler was selected for.
  return static_cast<const uint32_t*>(setup.texture);
}
const uint8_t* TexelIndices(const TriangleSetup& setup) {
  return static_cast<const uint8_t*>(setup.texture);
}

// ---- flat colour (0x2, 0x102, 0xA, 0x10A, 0x30A) and depth only (0x2008)

void FillFlat(const Span& span, const TriangleSetup& setup) {
  // Neither reads the old pixels nor touches depth.
  std::fill_n(span.pixels, span.count, setup.colour);
}

void FillFlatAdditive(const Span& span, const TriangleSetup& setup) {
  // The vector routine returns false when the build lacks SSE2, and the loop below then does the
  // work.
  if (raster_vector_kernels && FillFlatAdditiveVector(span, setup.colour)) return;
  for (int32_t i = 0; i < span.count; ++i) {
    span.pixels[i] = AddSaturated(span.pixels[i], setup.colour);
  }
}

// A pixel is drawn only where the interpolated depth is strictly greater than the stored one,
// which then replaces it; an equal depth keeps the earlier pixel.
void FillFlatDepth(const Span& span, const TriangleSetup& setup) {
  // In locals: the stores through the pointers could otherwise change them,
  // and they would be read again for every pixel.
  uint32_t* const pixels = span.pixels;
  uint32_t* const depths = span.depth;
  const int32_t count = span.count;
  const uint32_t step = span.step[0];
  const uint32_t colour = setup.colour;
  uint32_t depth = span.value[0];
  // The depth adds its step with 32-bit wrap-around, as the other components do.
  for (int32_t i = 0; i < count; ++i, depth += step) {
    if (depth > depths[i]) {
      pixels[i] = colour;
      depths[i] = depth;
    }
  }
}

// Tests depth but never stores it, so every later draw on the span still compares against the
// depths that were there before.
void FillFlatAdditiveDepthTested(const Span& span, const TriangleSetup& setup) {
  uint32_t depth = span.value[0];
  for (int32_t i = 0; i < span.count; ++i, depth += span.step[0]) {
    if (depth > span.depth[i]) span.pixels[i] = AddSaturated(span.pixels[i], setup.colour);
  }
}

// Writes every pixel and every depth with no test.
void FillFlatDepthUntested(const Span& span, const TriangleSetup& setup) {
  uint32_t depth = span.value[0];
  for (int32_t i = 0; i < span.count; ++i, depth += span.step[0]) {
    span.pixels[i] = setup.colour;
    span.depth[i] = depth;
  }
}

// Writes only depths; SpanFillerInputsPresent accepts this flags value without a frame buffer.
void FillDepthOnly(const Span& span, const TriangleSetup&) {
  if (raster_vector_kernels && FillDepthOnlyVector(span)) return;
  uint32_t depth = span.value[0];
  for (int32_t i = 0; i < span.count; ++i, depth += span.step[0]) span.depth[i] = depth;
}

// ---- smooth colour (0x6, 0x106, 0xE)

void FillSmooth(const Span& span, const TriangleSetup&) {
  // Components 0, 1 and 2 are red, green and blue; each integer part is clamped to 0 to 255 and
  // packed as 0x00RRGGBB.
  if (raster_vector_kernels && FillSmoothVector(span, false)) return;
  uint32_t r = span.value[0], g = span.value[1], b = span.value[2];
  for (int32_t i = 0; i < span.count; ++i) {
    span.pixels[i] = ColourByte(r) << 16 | ColourByte(g) << 8 | ColourByte(b);
    r += span.step[0];
    g += span.step[1];
    b += span.step[2];
  }
}

void FillSmoothAdditive(const Span& span, const TriangleSetup&) {
  // Works at 7 fractional bits in 16-bit lanes, so a colour ramp that passes 255.99 wraps negative
  // and then counts as 0.
  int16_t r = ToSevenBits(span.value[0]), g = ToSevenBits(span.value[1]),
          b = ToSevenBits(span.value[2]);
  const int16_t dr = ToSevenBits(span.step[0]), dg = ToSevenBits(span.step[1]),
                db = ToSevenBits(span.step[2]);
  for (int32_t i = 0; i < span.count; ++i) {
    const uint32_t colour = LaneByte(r) << 16 | LaneByte(g) << 8 | LaneByte(b);
    span.pixels[i] = AddSaturated(span.pixels[i], colour);
    r = AddLane(r, dr);
    g = AddLane(g, dg);
    b = AddLane(b, db);
  }
}

void FillSmoothDepth(const Span& span, const TriangleSetup&) {
  if (raster_vector_kernels && FillSmoothVector(span, true)) return;
  uint32_t r = span.value[0], g = span.value[1], b = span.value[2], depth = span.value[3];
  for (int32_t i = 0; i < span.count; ++i) {
    // Unlike the flat depth filler, an equal depth passes here; the depth is component 3, after
    // the three colours.
    if (depth >= span.depth[i]) {
      span.pixels[i] = ColourByte(r) << 16 | ColourByte(g) << 8 | ColourByte(b);
      span.depth[i] = depth;
    }
    r += span.step[0];
    g += span.step[1];
    b += span.step[2];
    depth += span.step[3];
  }
}

// ---- 32-bit textures (components u, v first)

// Runs `op(i, texel)` for each pixel of the span, with the texel at the
// interpolated (u, v).
// The steps and the count are read once: the pixels written through `op` are
// of the same type, so the compiler would otherwise read them again after
// every pixel.
template <class Op>
inline void ForEachTexel(const Span& span, const uint32_t* texels, Op op) {
  // u is component 0 and v component 1; each adds its step with 32-bit wrap-around, so the texel
  // index wraps at 256 both ways.
  uint32_t u = span.value[0], v = span.value[1];
  const uint32_t du = span.step[0], dv = span.step[1];
  const int32_t count = span.count;
  for (int32_t i = 0; i < count; ++i) {
    op(i, texels[TexelIndex(u, v)]);
    u += du;
    v += dv;
  }
}

// The same with the depth value at component `depth_index`; `op` returns
// nothing and is called only when `test(depth, stored)` passes, after which
// the depth is stored when `store` is set.
template <bool kStore, class Test, class Op>
inline void ForEachTexelDepth(const Span& span, const uint32_t* texels,
                              int depth_index, Test test, Op op) {
  // Every caller passes component 2 as the depth, right after u and v.
  uint32_t u = span.value[0], v = span.value[1], depth = span.value[depth_index];
  const uint32_t du = span.step[0], dv = span.step[1], depth_step = span.step[depth_index];
  const int32_t count = span.count;
  uint32_t* const depths = span.depth;
  for (int32_t i = 0; i < count; ++i) {
    if (test(depth, depths[i])) {
      op(i, texels[TexelIndex(u, v)]);
      if (kStore) depths[i] = depth;
    }
    u += du;
    v += dv;
    depth += depth_step;
  }
}

// Depth tests passed to the templates: kGreater keeps equal depths from drawing, kGreaterOrEqual
// lets them draw, kAlways draws every pixel.
constexpr auto kGreater = [](uint32_t depth, uint32_t stored) { return depth > stored; };
constexpr auto kGreaterOrEqual = [](uint32_t depth, uint32_t stored) { return depth >= stored; };
constexpr auto kAlways = [](uint32_t, uint32_t) { return true; };

void FillTexture(const Span& span, const TriangleSetup& setup) {
  uint32_t* const pixels = span.pixels;
  ForEachTexel(span, Texels(setup), [pixels](int32_t i, uint32_t texel) { pixels[i] = texel; });
}

void FillTextureDepth(const Span& span, const TriangleSetup& setup) {
  uint32_t* const pixels = span.pixels;
  ForEachTexelDepth<true>(span, Texels(setup), 2, kGreater,
                          [pixels](int32_t i, uint32_t texel) { pixels[i] = texel; });
}

void FillTextureDepthUntested(const Span& span, const TriangleSetup& setup) {
  uint32_t* const pixels = span.pixels;
  ForEachTexelDepth<true>(span, Texels(setup), 2, kAlways,
                          [pixels](int32_t i, uint32_t texel) { pixels[i] = texel; });
}

void FillTextureAdditive(const Span& span, const TriangleSetup& setup) {
  // Keeps the old pixel and adds the texel, with no multiply, no colour and no depth.
  if (raster_vector_kernels && FillTextureVector(span, Texels(setup), true, false, 0, 0, DepthRule::kNone)) return;
  ForEachTexel(span, Texels(setup), [&](int32_t i, uint32_t texel) {
    span.pixels[i] = AddSaturated(span.pixels[i], texel);
  });
}

void FillTextureAdditiveDepth(const Span& span, const TriangleSetup& setup) {
  if (raster_vector_kernels && FillTextureVector(span, Texels(setup), true, false, 0, 0, DepthRule::kTestStore)) return;
  ForEachTexelDepth<true>(span, Texels(setup), 2, kGreater, [&](int32_t i, uint32_t texel) {
    span.pixels[i] = AddSaturated(span.pixels[i], texel);
  });
}

void FillTextureSecondColour(const Span& span, const TriangleSetup& setup) {
  // The second colour is added per byte to each texel, and the old pixel is not read.
  if (raster_vector_kernels && FillTextureVector(span, Texels(setup), false, false, 0, setup.second_colour,
                                                  DepthRule::kNone)) return;
  const uint32_t second = setup.second_colour;
  ForEachTexel(span, Texels(setup), [&](int32_t i, uint32_t texel) {
    span.pixels[i] = AddSaturated(texel, second);
  });
}

void FillTextureIntensity(const Span& span, const TriangleSetup& setup) {
  const uint32_t* texels = Texels(setup);
  uint32_t u = span.value[0], v = span.value[1];
  int16_t intensity = ToSevenBits(span.value[2]);
  const int16_t intensity_step = ToSevenBits(span.step[2]);
  for (int32_t i = 0; i < span.count; ++i) {
    // The level's byte goes into all four bytes, the top one included; e.g. intensity 1.5 becomes
    // lane 192, byte 1 and level 0x01010101.
    const uint32_t level = LaneByte(intensity) * 0x01010101u;
    span.pixels[i] = AddSaturated(texels[TexelIndex(u, v)], level);
    u += span.step[0];
    v += span.step[1];
    intensity = AddLane(intensity, intensity_step);
  }
}

// Each texel byte is multiplied by the colour byte and shifted right by 8 (0x80 times 0xFF gives
// 0x7F), then the second colour is added with saturation.
void FillTextureTimesColour(const Span& span, const TriangleSetup& setup) {
  if (raster_vector_kernels && FillTextureVector(span, Texels(setup), false, true, setup.colour,
                                                  setup.second_colour, DepthRule::kNone)) return;
  const uint32_t colour = setup.colour, second = setup.second_colour;
  ForEachTexel(span, Texels(setup), [&](int32_t i, uint32_t texel) {
    span.pixels[i] = AddSaturated(MultiplyBytes(texel, colour), second);
  });
}

void FillTextureTimesColourDepth(const Span& span, const TriangleSetup& setup) {
  if (raster_vector_kernels && FillTextureVector(span, Texels(setup), false, true, setup.colour,
                                                  setup.second_colour, DepthRule::kTestStore)) return;
  const uint32_t colour = setup.colour, second = setup.second_colour;
  ForEachTexelDepth<true>(span, Texels(setup), 2, kGreater, [&](int32_t i, uint32_t texel) {
    span.pixels[i] = AddSaturated(MultiplyBytes(texel, colour), second);
  });
}

void FillTextureTimesColourDepthUntested(const Span& span, const TriangleSetup& setup) {
  if (raster_vector_kernels && FillTextureVector(span, Texels(setup), false, true, setup.colour,
                                                  setup.second_colour, DepthRule::kStoreAlways)) return;
  const uint32_t colour = setup.colour, second = setup.second_colour;
  ForEachTexelDepth<true>(span, Texels(setup), 2, kAlways, [&](int32_t i, uint32_t texel) {
    span.pixels[i] = AddSaturated(MultiplyBytes(texel, colour), second);
  });
}

void FillTwoTextures(const Span& span, const TriangleSetup& setup) {
  // Components 0 and 1 address the first texture and 2 and 3 the second; the two texels are added
  // per byte with saturation.
  if (raster_vector_kernels && FillTwoTexturesVector(span, Texels(setup), setup.second_texture)) return;
  const uint32_t* first = Texels(setup);
  const uint32_t* second = setup.second_texture;
  uint32_t u = span.value[0], v = span.value[1], s = span.value[2], t = span.value[3];
  for (int32_t i = 0; i < span.count; ++i) {
    span.pixels[i] = AddSaturated(first[TexelIndex(u, v)], second[TexelIndex(s, t)]);
    u += span.step[0];
    v += span.step[1];
    s += span.step[2];
    t += span.step[3];
  }
}

// Any width: texture[v x width + u], the integer parts held within the
// texture (a coordinate outside it would address memory beyond the texels).
void FillAnyWidthTexture(const Span& span, const TriangleSetup& setup) {
  const uint32_t* texels = Texels(setup);
  // texture_width and texture_height must both be above zero; otherwise the last index is negative
  // and the clamp bounds below are reversed. SpanFillerInputsPresent checks this for 0x1002.
  const int32_t last_u = static_cast<int32_t>(setup.texture_width) - 1;
  const int32_t last_v = static_cast<int32_t>(setup.texture_height) - 1;
  uint32_t u = span.value[0], v = span.value[1];
  for (int32_t i = 0; i < span.count; ++i) {
    // Example: with width 64, u = 70.0 gives column 63 and u = -3.0 gives column 0, so the texture
    // edge repeats instead of wrapping.
    const int32_t column = std::clamp(IntegerPart(u), 0, last_u);
    const int32_t row = std::clamp(IntegerPart(v), 0, last_v);
    // The row is widened to size_t before the multiply, so a large texture cannot overflow 32-bit
    // int arithmetic.
    span.pixels[i] = texels[static_cast<size_t>(row) * setup.texture_width + column];
    u += span.step[0];
    v += span.step[1];
  }
}

// ---- 8-bit textures through a palette

void FillPalette(const Span& span, const TriangleSetup& setup) {
  const uint8_t* indices = TexelIndices(setup);
  const uint32_t* palette = setup.palette;
  uint32_t u = span.value[0], v = span.value[1];
  for (int32_t i = 0; i < span.count; ++i) {
    // Each 8-bit index selects one of the palette's first 256 entries.
    span.pixels[i] = palette[indices[TexelIndex(u, v)]];
    u += span.step[0];
    v += span.step[1];
  }
}

void FillShadedPalette(const Span& span, const TriangleSetup& setup) {
  const uint8_t* indices = TexelIndices(setup);
  const uint32_t* palette = setup.palette;
  uint32_t u = span.value[0], v = span.value[1], intensity = span.value[2];
  for (int32_t i = 0; i < span.count; ++i) {
    // The intensity byte selects a 256-entry row of the palette, so up to 65536 entries are read;
    // e.g. intensity 3.25 with index 9 reads entry 3 x 256 + 9.
    span.pixels[i] = palette[ColourByte(intensity) << 8 | indices[TexelIndex(u, v)]];
    u += span.step[0];
    v += span.step[1];
    intensity += span.step[2];
  }
}

template <class Test>
void FillPaletteDepthWith(const Span& span, const TriangleSetup& setup, Test test) {
  const uint8_t* indices = TexelIndices(setup);
  const uint32_t* palette = setup.palette;
  // Depth is component 2 here; when the test passes, the depth is stored with the pixel.
  uint32_t u = span.value[0], v = span.value[1], depth = span.value[2];
  for (int32_t i = 0; i < span.count; ++i) {
    if (test(depth, span.depth[i])) {
      span.pixels[i] = palette[indices[TexelIndex(u, v)]];
      span.depth[i] = depth;
    }
    u += span.step[0];
    v += span.step[1];
    depth += span.step[2];
  }
}

void FillPaletteDepth(const Span& span, const TriangleSetup& setup) {
  FillPaletteDepthWith(span, setup, kGreater);
}

void FillPaletteDepthOrEqual(const Span& span, const TriangleSetup& setup) {
  FillPaletteDepthWith(span, setup, kGreaterOrEqual);
}

}  // namespace

SpanFiller SelectSpanFiller(uint32_t flags, uint32_t texture_bits_per_pixel) {
  const bool bits32 = texture_bits_per_pixel == 32;
  const bool bits8 = texture_bits_per_pixel == 8;
  // A vector kernel, when the build has one for these flags, replaces the plain filler entirely,
  // and the flag is not read again when that kernel runs.
  if (raster_vector_kernels && bits32) {
    if (const SpanFiller kernel = TextureKernelFor(flags)) return kernel;
  }
  // Flags must match exactly: any combination not listed, or a texture depth a case does not
  // accept, yields null.
  switch (flags) {
    case 0x2: return FillFlat;
    case 0x102: return FillFlatAdditive;
    case 0xA: return FillFlatDepth;
    case 0x10A: return FillFlatAdditiveDepthTested;
    case 0x30A: return FillFlatDepthUntested;
    case 0x6: return FillSmooth;
    case 0x106: return FillSmoothAdditive;
    case 0xE: return FillSmoothDepth;
    // A 32-bit texture reads colours directly; an 8-bit one goes through the palette.
    case 0x1: return bits32 ? FillTexture : bits8 ? FillPalette : nullptr;
    case 0x5: return bits8 ? FillShadedPalette : nullptr;
    case 0x9: return bits32 ? FillTextureDepth : bits8 ? FillPaletteDepth : nullptr;
    case 0x19: return bits8 ? FillPaletteDepthOrEqual : nullptr;
    case 0x309: return bits32 ? FillTextureDepthUntested : nullptr;
    case 0x101: return bits32 ? FillTextureAdditive : nullptr;
    case 0x109: return bits32 ? FillTextureAdditiveDepth : nullptr;
    case 0x81: return bits32 ? FillTwoTextures : nullptr;
    case 0x21: return bits32 ? FillTextureSecondColour : nullptr;
    case 0x25: return bits32 ? FillTextureIntensity : nullptr;
    case 0x41: return bits32 ? FillTextureTimesColour : nullptr;
    case 0x49: return bits32 ? FillTextureTimesColourDepth : nullptr;
    case 0x349: return bits32 ? FillTextureTimesColourDepthUntested : nullptr;
    case 0x2008: return FillDepthOnly;
    // Reads 32-bit texels whatever texture_bits_per_pixel says, and uses the setup's width and
    // height instead of the fixed 256 x 256 wrap.
    case 0x1002: return FillAnyWidthTexture;
    default: return nullptr;
  }
}

bool SpanFillerInputsPresent(const TriangleSetup& setup) {
  const uint32_t flags = setup.flags;
  // Only the depth-only filler runs without a frame buffer.
  if (flags != 0x2008u && setup.frame_buffer == nullptr) return false;
  if ((flags & kRasterDepth) && setup.depth_buffer == nullptr) return false;
  // Handled apart from the rest and returns early, because this filler needs a nonzero width and
  // height and reads no palette or second texture.
  if (flags == 0x1002u) {
    return setup.texture != nullptr && setup.texture_width > 0 && setup.texture_height > 0;
  }
  if ((flags & kRasterTexture) && setup.texture == nullptr) return false;
  if ((flags & kRasterSecondTexture) && setup.second_texture == nullptr) return false;
  // An 8-bit texture is only a list of indices, so its palette must be there too.
  if ((flags & kRasterTexture) && setup.texture_bits_per_pixel == 8 && setup.palette == nullptr) {
    return false;
  }
  return true;
}

}  // namespace engine3d
