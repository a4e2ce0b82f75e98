// SSE2 kernels of the busiest span fillers: four pixels a step, the same
// arithmetic as the plain loops of span_fillers.cpp (saturating byte adds,
// byte products shifted right by 8, unsigned depth tests). Each returns false
// when the build has no SSE2, and the plain loop runs instead.
#pragma once

#include "engine3d/span_fillers.h"

namespace engine3d {

// Which depth handling a textured kernel applies.
enum class DepthRule {
  kNone,         // no depth component
  kTestStore,    // draw where depth > stored, store it there
  kStoreAlways,  // draw and store everywhere
};

// pixel := pixel saturating-add colour.
bool FillFlatAdditiveVector(const Span& span, uint32_t colour);

// depth := the interpolated depth everywhere; the pixels are untouched.
bool FillDepthOnlyVector(const Span& span);

// For the textured flags values with 32-bit texels that the textured kernel
// covers (0x1, 0x9, 0x309: the texel alone; 0x101, 0x109, 0x21, 0x41, 0x49,
// 0x349): that kernel as the span filler itself, with its choices fixed, so
// that a span reaches it without a choice on the way; null for other values
// or without SSE2.
SpanFiller TextureKernelFor(uint32_t flags);

// pixel := (pixel or 0) saturating-add texel [x colour >> 8] saturating-add
// add_colour, with the texel at (u, v); `keep_pixel` adds to the pixel
// (0x101, 0x109), `multiply` applies the colour (0x41 family).
bool FillTextureVector(const Span& span, const uint32_t* texels, bool keep_pixel, bool multiply,
                       uint32_t colour, uint32_t add_colour, DepthRule depth);

// pixel := the integer parts of the interpolated red, green, blue (held to 0
// to 255); with `depth_or_equal` only where depth >= stored, storing it.
bool FillSmoothVector(const Span& span, bool depth_or_equal);

// pixel := texel (u, v) saturating-add second texel (s, t).
bool FillTwoTexturesVector(const Span& span, const uint32_t* first, const uint32_t* second);

}  // namespace engine3d
