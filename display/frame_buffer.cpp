/*
 * Keeps one frame buffer and the picture that describes it; AllocateFrameBuffer creates the buffer
 * only once and points the picture at it, so FramePicture has pixels only after that call.
 */
#include "display/frame_buffer.h"

#include <memory>

namespace display {
namespace {
resources::Picture g_frame_picture;
std::unique_ptr<uint8_t[]> g_frame_buffer;
}  // namespace

void AllocateFrameBuffer() {
  if (g_frame_buffer) return;
  g_frame_buffer.reset(new uint8_t[kFrameBufferBytes]);
  g_frame_picture.pixels = g_frame_buffer.get();
  g_frame_picture.palette = nullptr;
  g_frame_picture.width = kFrameWidth;
  g_frame_picture.height = kFrameHeight;
  g_frame_picture.bits_per_pixel = 32;
}

resources::Picture& FramePicture() { return g_frame_picture; }

}  // namespace display
