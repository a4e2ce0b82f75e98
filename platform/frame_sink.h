// Inside the platform layer: the capture of presented pictures that both
// backends share.
#pragma once

#include <cstdint>

namespace platform {

// Writes the picture as the next frame_NNNNNN.png when a capture directory is
// set, and hands it to the video export when that is active. A failed write
// is reported once on stderr.
void CaptureFrame(const uint8_t* pixels, int32_t width, int32_t height, int32_t pitch,
                  int32_t bits_per_pixel);

// The number of video frames, at fps frames a second with frame n shown at
// n x 1000 / fps ms (as NextFrameTime paces them), that start before time_ms.
uint32_t FramesBefore(uint32_t time_ms, int32_t fps);

// The headless frame rate (SetFramesPerSecond).
int32_t FramesPerSecond();

// Headless frame pacing: the first frame time after now_ms.
uint32_t NextFrameTime(uint32_t now_ms);

}  // namespace platform
