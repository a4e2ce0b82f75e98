// Inside the platform layer: the capture of presented pictures that both
// backends share.
#pragma once

#include <cstdint>

namespace platform {

// Writes the picture as the next frame_NNNNNN.png when a capture directory is
// set; does nothing otherwise. A failed write is reported once on stderr.
void CaptureFrame(const uint8_t* pixels, int32_t width, int32_t height, int32_t pitch,
                  int32_t bits_per_pixel);

// Headless frame pacing: the first frame time after now_ms.
uint32_t NextFrameTime(uint32_t now_ms);

}  // namespace platform
