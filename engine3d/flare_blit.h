// The flare blitter: a picture scaled to any size and added, tinted, to the
// frame (the light flares of the renderer).
#pragma once

#include <cstdint>

namespace engine3d {

// Draws the source picture (source_width x source_height 32-bit pixels)
// scaled to width x height, centred at (centre_x, centre_y), into the frame
// (frame_width x frame_height pixels): each pixel := pixel saturating-add
// ((source byte x tint byte) >> 8), per byte. The columns are clipped to 0
// to frame width - 2 (the last column is never drawn) and the rows to 0 to
// frame height - 1. A width or height of 0 or less, or a missing picture or
// frame, draws nothing.
// True: rows are drawn four pixels a step with SSE2 where the build has it;
// false: the plain loop, which defines the arithmetic (a test holds the two
// equal).
extern bool flare_vector_kernel;

void DrawFlare(int32_t centre_x, int32_t centre_y, int32_t width,
               int32_t height, int32_t source_width, int32_t source_height,
               const uint32_t* source_pixels, uint32_t* frame, uint32_t tint,
               int32_t frame_width, int32_t frame_height);

}  // namespace engine3d
