// The span fillers of the triangle rasteriser: one function per flags value,
// each drawing one clipped span of a row from 16.16 fixed-point start values
// and per-pixel steps. Internal to the rasteriser (and its tests and
// benchmarks); callers draw through RasteriseTriangle.
#pragma once

#include <cstdint>

#include "engine3d/triangle_setup.h"

namespace engine3d {

constexpr int kSpanMaxComponents = 6;

// One span: `count` pixels from `pixels` (and `depth`, the matching depth
// values, when the filler uses depth). value[k] and step[k] are component k
// of the vertex (after x) in 16.16 fixed point, depth scaled by 32000 first;
// they are added with 32-bit wrap-around, as carries in a register would.
struct Span {
  uint32_t* pixels = nullptr;
  uint32_t* depth = nullptr;
  int32_t count = 0;
  uint32_t value[kSpanMaxComponents] = {};
  uint32_t step[kSpanMaxComponents] = {};
};

using SpanFiller = void (*)(const Span& span, const TriangleSetup& setup);

// True: the flat additive, smooth-colour, texture-additive, two-texture,
// texture-plus-colour and texture-times-colour fillers run their SSE2 kernels
// (four pixels a step) where the build has them; false: the plain loops,
// which define the arithmetic (tests hold the two equal). The other fillers
// showed no gain from a kernel.
extern bool raster_vector_kernels;

// The filler for a flags value and texture depth, or null when none matches.
SpanFiller SelectSpanFiller(uint32_t flags, uint32_t texture_bits_per_pixel);

// True when the setup carries every buffer, texture and palette that the
// filler of its flags reads or writes.
bool SpanFillerInputsPresent(const TriangleSetup& setup);

// Per-byte saturating add of two pixels (each byte capped at 255, the top
// byte included).
inline uint32_t AddSaturated(uint32_t a, uint32_t b) {
  const uint32_t low = (a & 0x7F7F7F7Fu) + (b & 0x7F7F7F7Fu);
  const uint32_t top = (a ^ b) & 0x80808080u;
  const uint32_t carry = ((a & b) | (top & low)) & 0x80808080u;
  return (low ^ top) | ((carry >> 7) * 0xFFu);
}

// Per byte: (a byte x b byte) >> 8.
inline uint32_t MultiplyBytes(uint32_t a, uint32_t b) {
  const uint32_t b0 = (a & 0xFFu) * (b & 0xFFu) >> 8;
  const uint32_t b1 = ((a >> 8) & 0xFFu) * ((b >> 8) & 0xFFu) >> 8;
  const uint32_t b2 = ((a >> 16) & 0xFFu) * ((b >> 16) & 0xFFu) >> 8;
  const uint32_t b3 = (a >> 24) * (b >> 24) >> 8;
  return b0 | b1 << 8 | b2 << 16 | b3 << 24;
}

}  // namespace engine3d
