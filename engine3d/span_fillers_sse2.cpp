#include "engine3d/span_fillers_sse2.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine3d {

#if defined(__SSE2__)

namespace {

inline uint32_t TexelIndex(uint32_t u, uint32_t v) {
  return ((v >> 8) & 0xFF00u) | ((u >> 16) & 0xFFu);
}

// Walks (u, v) along the span and fetches texels one at a time.
struct TexelWalk {
  const uint32_t* texels;
  uint32_t u, v, du, dv;

  uint32_t Next() {
    const uint32_t texel = texels[TexelIndex(u, v)];
    u += du;
    v += dv;
    return texel;
  }
};

// Walks (u, v) along the span four pixels at a time: the four (u, v) pairs
// sit in lanes (value + lane x step, stepped by four steps, with the same
// wrap-around as stepping one by one), and the four texel indices are
// formed at once. An index is ((v >> 8) & 0xFF00) | ((u >> 16) & 0xFF):
// byte 2 of u, then byte 2 of v above it, which is the 16-bit word 2 of
// the bytes of a u lane and its v lane interleaved.
struct TexelWalk4 {
  const uint32_t* texels;
  __m128i u4, v4, du4, dv4;

  TexelWalk4(const uint32_t* texels, __m128i u4, __m128i v4, __m128i du4, __m128i dv4)
      : texels(texels), u4(u4), v4(v4), du4(du4), dv4(dv4) {}
  TexelWalk4(const uint32_t* texels, uint32_t u, uint32_t v, uint32_t du, uint32_t dv)
      : texels(texels),
        u4(_mm_setr_epi32(static_cast<int>(u), static_cast<int>(u + du),
                          static_cast<int>(u + 2 * du), static_cast<int>(u + 3 * du))),
        v4(_mm_setr_epi32(static_cast<int>(v), static_cast<int>(v + dv),
                          static_cast<int>(v + 2 * dv), static_cast<int>(v + 3 * dv))),
        du4(_mm_set1_epi32(static_cast<int>(du * 4))),
        dv4(_mm_set1_epi32(static_cast<int>(dv * 4))) {}

  __m128i Next4() {
    // Lanes 0 and 1, then 2 and 3: words 2 and 6 of each interleaving.
    const __m128i low = _mm_unpacklo_epi8(u4, v4);
    const __m128i high = _mm_unpackhi_epi8(u4, v4);
    const uint32_t t0 = texels[_mm_extract_epi16(low, 2)];
    const uint32_t t1 = texels[_mm_extract_epi16(low, 6)];
    const uint32_t t2 = texels[_mm_extract_epi16(high, 2)];
    const uint32_t t3 = texels[_mm_extract_epi16(high, 6)];
    u4 = _mm_add_epi32(u4, du4);
    v4 = _mm_add_epi32(v4, dv4);
    return _mm_setr_epi32(static_cast<int>(t0), static_cast<int>(t1), static_cast<int>(t2),
                          static_cast<int>(t3));
  }
  // A one-by-one walk from the first lane on, with the span's steps.
  TexelWalk First(uint32_t du, uint32_t dv) const {
    return {texels, static_cast<uint32_t>(_mm_cvtsi128_si32(u4)),
            static_cast<uint32_t>(_mm_cvtsi128_si32(v4)), du, dv};
  }
};

// Per byte (a x b) >> 8 for four pixels; b16 holds one colour's four bytes
// as 16-bit lanes, twice. Each byte of a goes to the top of a 16-bit lane
// (a x 256), so the high half of its product with b is (a x b) >> 8.
inline __m128i MultiplyBytes4(__m128i a, __m128i b16) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i low = _mm_mulhi_epu16(_mm_unpacklo_epi8(zero, a), b16);
  const __m128i high = _mm_mulhi_epu16(_mm_unpackhi_epi8(zero, a), b16);
  return _mm_packus_epi16(low, high);
}

inline __m128i Splat(uint32_t value) { return _mm_set1_epi32(static_cast<int>(value)); }

// Four consecutive 16.16 values of one component as 32-bit lanes.
inline __m128i Ramp(uint32_t value, uint32_t step) {
  return _mm_setr_epi32(static_cast<int>(value), static_cast<int>(value + step),
                        static_cast<int>(value + 2 * step), static_cast<int>(value + 3 * step));
}

// The four consecutive values of components 0, 1 and 2 of a span as in
// Ramp, and four steps of each, from the span's values and steps taken as
// whole groups: value + k x step for k = 0 to 3 as rows, then turned into
// one component a register.
struct Ramps3 {
  __m128i ramp[3];
  __m128i step4[3];
};

inline Ramps3 SpanRamps3(const Span& span) {
  const __m128i value = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&span.value[0]));
  const __m128i step = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&span.step[0]));
  const __m128i step2 = _mm_add_epi32(step, step);
  const __m128i r1 = _mm_add_epi32(value, step);
  const __m128i r2 = _mm_add_epi32(value, step2);
  const __m128i r3 = _mm_add_epi32(r1, step2);
  const __m128i low01 = _mm_unpacklo_epi32(value, r1);  // c0: k 0, 1; c1: k 0, 1
  const __m128i low23 = _mm_unpacklo_epi32(r2, r3);
  const __m128i high01 = _mm_unpackhi_epi32(value, r1);  // c2: k 0, 1
  const __m128i high23 = _mm_unpackhi_epi32(r2, r3);
  const __m128i step4 = _mm_slli_epi32(step, 2);
  return {{_mm_unpacklo_epi64(low01, low23), _mm_unpackhi_epi64(low01, low23),
           _mm_unpacklo_epi64(high01, high23)},
          {_mm_shuffle_epi32(step4, 0x00), _mm_shuffle_epi32(step4, 0x55),
           _mm_shuffle_epi32(step4, 0xAA)}};
}

// The first `lanes` (1 to 4) words at `words` in the low lanes, the others
// 0; nothing past them is read.
inline __m128i LoadLanes(const uint32_t* words, int lanes) {
  switch (lanes) {
    case 1: return _mm_cvtsi32_si128(static_cast<int>(words[0]));
    case 2: return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(words));
    case 3:
      return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(words)),
                                _mm_cvtsi32_si128(static_cast<int>(words[2])));
    default: return _mm_loadu_si128(reinterpret_cast<const __m128i*>(words));
  }
}

// Writes the first `lanes` (1 to 4) lanes to `words`; nothing past them.
inline void StoreLanes(uint32_t* words, __m128i value, int lanes) {
  switch (lanes) {
    case 1: words[0] = static_cast<uint32_t>(_mm_cvtsi128_si32(value)); break;
    case 2: _mm_storel_epi64(reinterpret_cast<__m128i*>(words), value); break;
    case 3:
      _mm_storel_epi64(reinterpret_cast<__m128i*>(words), value);
      words[2] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(value, 8)));
      break;
    default: _mm_storeu_si128(reinterpret_cast<__m128i*>(words), value); break;
  }
}

}  // namespace

bool FillFlatAdditiveVector(const Span& span, uint32_t colour) {
  const __m128i add = Splat(colour);
  int32_t i = 0;
  for (; i + 4 <= span.count; i += 4) {
    __m128i* at = reinterpret_cast<__m128i*>(span.pixels + i);
    _mm_storeu_si128(at, _mm_adds_epu8(_mm_loadu_si128(at), add));
  }
  for (; i < span.count; ++i) span.pixels[i] = AddSaturated(span.pixels[i], colour);
  return true;
}

bool FillDepthOnlyVector(const Span& span) {
  const uint32_t step = span.step[0];
  __m128i z4 = Ramp(span.value[0], step);
  const __m128i z_step = Splat(step * 4);
  int32_t i = 0;
  for (; i + 4 <= span.count; i += 4) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(span.depth + i), z4);
    z4 = _mm_add_epi32(z4, z_step);
  }
  if (i < span.count) StoreLanes(span.depth + i, z4, span.count - i);
  return true;
}

namespace {

// The textured kernel with its choices fixed at compile time, so that each
// combination runs a loop without per-pixel branches on them. Without
// `add` the add colour is taken as 0 (a saturating add of 0 changes
// nothing, so it is left out).
template <bool keep_pixel, bool multiply, DepthRule depth, bool add = true>
void FillTextureKernel(const Span& span, const uint32_t* texels, uint32_t colour,
                       uint32_t add_colour) {
  const Ramps3 ramps = SpanRamps3(span);
  TexelWalk4 walk{texels, ramps.ramp[0], ramps.ramp[1], ramps.step4[0], ramps.step4[1]};
  const __m128i colour16 = _mm_unpacklo_epi8(Splat(colour), _mm_setzero_si128());
  const __m128i add_colours = Splat(add_colour);
  const __m128i sign = Splat(0x80000000u);
  const __m128i dz4 = ramps.step4[2];
  __m128i z4 = ramps.ramp[2];
  // Held apart from the span: the stores below may not change them, and
  // they are not read again each step.
  uint32_t* const span_pixels = span.pixels;
  uint32_t* const span_depth = span.depth;
  const int32_t count = span.count;

  // Four pixels from i, of which the first `lanes` are the span's: the
  // others are neither read nor written (their texels are fetched, from
  // within the texture, and dropped).
  const auto four = [&](int32_t i, int lanes) {
    uint32_t* pixels = span_pixels + i;
    const __m128i old_pixels = LoadLanes(pixels, lanes);
    __m128i texel = walk.Next4();
    if (multiply) texel = MultiplyBytes4(texel, colour16);
    if (add) texel = _mm_adds_epu8(texel, add_colours);
    const __m128i out = keep_pixel ? _mm_adds_epu8(old_pixels, texel) : texel;
    if (depth == DepthRule::kNone) {
      StoreLanes(pixels, out, lanes);
      return;
    }
    uint32_t* depths = span_depth + i;
    if (depth == DepthRule::kStoreAlways) {
      StoreLanes(pixels, out, lanes);
      StoreLanes(depths, z4, lanes);
    } else {
      // Unsigned z > stored, through the signed compare with both offset.
      const __m128i stored = LoadLanes(depths, lanes);
      const __m128i pass = _mm_cmpgt_epi32(_mm_xor_si128(z4, sign), _mm_xor_si128(stored, sign));
      // Added to the pixel, a texel that fails the test adds 0: the pixel
      // as it was.
      const __m128i drawn =
          keep_pixel ? _mm_adds_epu8(old_pixels, _mm_and_si128(pass, texel))
                     : _mm_or_si128(_mm_and_si128(pass, out), _mm_andnot_si128(pass, old_pixels));
      StoreLanes(pixels, drawn, lanes);
      StoreLanes(depths, _mm_or_si128(_mm_and_si128(pass, z4), _mm_andnot_si128(pass, stored)),
                 lanes);
    }
  };

  int32_t i = 0;
  for (; i + 4 <= count; i += 4) {
    four(i, 4);
    z4 = _mm_add_epi32(z4, dz4);
  }
  // The last one to three pixels as one more step, without a branch per
  // pixel on its depth test.
  if (i < count) four(i, count - i);
}

template <DepthRule depth>
void FillTextureKernelFor(const Span& span, const uint32_t* texels, bool keep_pixel,
                          bool multiply, uint32_t colour, uint32_t add_colour) {
  if (keep_pixel) {
    if (multiply) return FillTextureKernel<true, true, depth>(span, texels, colour, add_colour);
    return FillTextureKernel<true, false, depth>(span, texels, colour, add_colour);
  }
  if (multiply) return FillTextureKernel<false, true, depth>(span, texels, colour, add_colour);
  FillTextureKernel<false, false, depth>(span, texels, colour, add_colour);
}

}  // namespace

namespace {

// A textured kernel as the span filler of a flags value: the colour and the
// second colour taken from the setup where the value uses them.
template <bool keep_pixel, bool multiply, DepthRule depth, bool add>
void TextureKernelFiller(const Span& span, const TriangleSetup& setup) {
  FillTextureKernel<keep_pixel, multiply, depth, add>(
      span, static_cast<const uint32_t*>(setup.texture), multiply ? setup.colour : 0u,
      add ? setup.second_colour : 0u);
}

}  // namespace

SpanFiller TextureKernelFor(uint32_t flags) {
  switch (flags) {
    case 0x1: return TextureKernelFiller<false, false, DepthRule::kNone, false>;
    case 0x9: return TextureKernelFiller<false, false, DepthRule::kTestStore, false>;
    case 0x309: return TextureKernelFiller<false, false, DepthRule::kStoreAlways, false>;
    case 0x101: return TextureKernelFiller<true, false, DepthRule::kNone, false>;
    case 0x109: return TextureKernelFiller<true, false, DepthRule::kTestStore, false>;
    case 0x21: return TextureKernelFiller<false, false, DepthRule::kNone, true>;
    case 0x41: return TextureKernelFiller<false, true, DepthRule::kNone, true>;
    case 0x49: return TextureKernelFiller<false, true, DepthRule::kTestStore, true>;
    case 0x349: return TextureKernelFiller<false, true, DepthRule::kStoreAlways, true>;
    default: return nullptr;
  }
}

bool FillTextureVector(const Span& span, const uint32_t* texels, bool keep_pixel, bool multiply,
                       uint32_t colour, uint32_t add_colour, DepthRule depth) {
  switch (depth) {
    case DepthRule::kNone:
      FillTextureKernelFor<DepthRule::kNone>(span, texels, keep_pixel, multiply, colour, add_colour);
      break;
    case DepthRule::kTestStore:
      FillTextureKernelFor<DepthRule::kTestStore>(span, texels, keep_pixel, multiply, colour,
                                                  add_colour);
      break;
    case DepthRule::kStoreAlways:
      FillTextureKernelFor<DepthRule::kStoreAlways>(span, texels, keep_pixel, multiply, colour,
                                                    add_colour);
      break;
  }
  return true;
}

namespace {

// Pixels 0x00RRGGBB from four red, green and blue 16.16 lanes: the integer
// parts (arithmetic shift) narrowed with signed then unsigned saturation,
// which holds them to 0 to 255, then interleaved into blue, green, red, 0.
inline __m128i PackColours(__m128i red, __m128i green, __m128i blue) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i red_green = _mm_packs_epi32(_mm_srai_epi32(red, 16), _mm_srai_epi32(green, 16));
  const __m128i blue_zero = _mm_packs_epi32(_mm_srai_epi32(blue, 16), zero);
  const __m128i bytes = _mm_packus_epi16(red_green, blue_zero);  // R0-3 G0-3 B0-3 0
  const __m128i blue_green = _mm_unpacklo_epi8(_mm_srli_si128(bytes, 8), _mm_srli_si128(bytes, 4));
  const __m128i red_zero = _mm_unpacklo_epi8(bytes, zero);
  return _mm_unpacklo_epi16(blue_green, red_zero);
}

}  // namespace

bool FillSmoothVector(const Span& span, bool depth_or_equal) {
  __m128i red = Ramp(span.value[0], span.step[0]);
  __m128i green = Ramp(span.value[1], span.step[1]);
  __m128i blue = Ramp(span.value[2], span.step[2]);
  __m128i z4 = Ramp(span.value[3], span.step[3]);
  const __m128i red_step = Splat(span.step[0] * 4), green_step = Splat(span.step[1] * 4),
                blue_step = Splat(span.step[2] * 4), z_step = Splat(span.step[3] * 4);
  const __m128i sign = Splat(0x80000000u);
  int32_t i = 0;
  for (; i + 4 <= span.count; i += 4) {
    __m128i* at = reinterpret_cast<__m128i*>(span.pixels + i);
    const __m128i out = PackColours(red, green, blue);
    if (!depth_or_equal) {
      _mm_storeu_si128(at, out);
    } else {
      __m128i* depth_at = reinterpret_cast<__m128i*>(span.depth + i);
      const __m128i stored = _mm_loadu_si128(depth_at);
      const __m128i pass = _mm_or_si128(
          _mm_cmpgt_epi32(_mm_xor_si128(z4, sign), _mm_xor_si128(stored, sign)),
          _mm_cmpeq_epi32(z4, stored));
      const __m128i old_pixels = _mm_loadu_si128(at);
      _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(pass, out), _mm_andnot_si128(pass, old_pixels)));
      _mm_storeu_si128(depth_at, _mm_or_si128(_mm_and_si128(pass, z4), _mm_andnot_si128(pass, stored)));
      z4 = _mm_add_epi32(z4, z_step);
    }
    red = _mm_add_epi32(red, red_step);
    green = _mm_add_epi32(green, green_step);
    blue = _mm_add_epi32(blue, blue_step);
  }
  // The rest one by one, from the lanes' first values.
  uint32_t r = static_cast<uint32_t>(_mm_cvtsi128_si32(red));
  uint32_t g = static_cast<uint32_t>(_mm_cvtsi128_si32(green));
  uint32_t b = static_cast<uint32_t>(_mm_cvtsi128_si32(blue));
  uint32_t z = static_cast<uint32_t>(_mm_cvtsi128_si32(z4));
  for (; i < span.count; ++i) {
    if (!depth_or_equal || z >= span.depth[i]) {
      const __m128i out = PackColours(Splat(r), Splat(g), Splat(b));
      span.pixels[i] = static_cast<uint32_t>(_mm_cvtsi128_si32(out));
      if (depth_or_equal) span.depth[i] = z;
    }
    r += span.step[0];
    g += span.step[1];
    b += span.step[2];
    z += span.step[3];
  }
  return true;
}

bool FillTwoTexturesVector(const Span& span, const uint32_t* first, const uint32_t* second) {
  TexelWalk4 a4{first, span.value[0], span.value[1], span.step[0], span.step[1]};
  TexelWalk4 b4{second, span.value[2], span.value[3], span.step[2], span.step[3]};
  int32_t i = 0;
  for (; i + 4 <= span.count; i += 4) {
    const __m128i sum = _mm_adds_epu8(a4.Next4(), b4.Next4());
    _mm_storeu_si128(reinterpret_cast<__m128i*>(span.pixels + i), sum);
  }
  // The rest one by one from the first lanes.
  TexelWalk a = a4.First(span.step[0], span.step[1]);
  TexelWalk b = b4.First(span.step[2], span.step[3]);
  for (; i < span.count; ++i) span.pixels[i] = AddSaturated(a.Next(), b.Next());
  return true;
}

#else

SpanFiller TextureKernelFor(uint32_t) { return nullptr; }
bool FillFlatAdditiveVector(const Span&, uint32_t) { return false; }
bool FillDepthOnlyVector(const Span&) { return false; }
bool FillTextureVector(const Span&, const uint32_t*, bool, bool, uint32_t, uint32_t, DepthRule) {
  return false;
}
bool FillSmoothVector(const Span&, bool) { return false; }
bool FillTwoTexturesVector(const Span&, const uint32_t*, const uint32_t*) { return false; }

#endif

}  // namespace engine3d
