// The pieces of the frame loop that every part of the timeline shares:
//
//   int32_t SomePart() {
//     music::DrainSync(7);                  // leftovers cannot end the part
//     display::PartClock clock;             // t starts at 0
//     for (;;) {
//       const float t = clock.T();
//       ... draw into display::FramePicture() ...
//       const bool done = music::SyncReached(7);
//       display::PresentFrame();
//       if (display::EscapeHeld() != 0 || done) break;
//     }
//     return display::EscapeHeld();         // the second query decides
//   }
//
// RunFrameLoop below is that loop for parts whose frame is one function.
#pragma once

#include <cstdint>
#include <vector>

namespace display {

// Demo time units per millisecond: 70 a second.
inline constexpr float kTimeScale = 0.07f;

// Demo time between two clock readings: the elapsed milliseconds as a signed
// 32-bit integer (so a wrap of the clock in between does no harm), as float,
// times 0.07.
inline float DemoTime(uint32_t start_ms, uint32_t now_ms) {
  return float(int32_t(now_ms - start_ms)) * kTimeScale;
}

// The demo time of one part: t = 0 when the clock was made.
class PartClock {
 public:
  PartClock();
  float T() const;
  uint32_t StartMs() const { return start_ms_; }

 private:
  uint32_t start_ms_;
};

// The Escape key as a part returns it: the 16-bit key state sign-extended;
// any nonzero value means held (a closed window or --until count as held).
int32_t EscapeHeld();

// A fade or flash level: value truncated toward zero, then clamped to 0..255.
int32_t ClampLevel(float value);

// The flash shape: clamp(trunc(255 - (t - flash_time) x rate)). flash_time is
// the truncated t at which the flash began.
int32_t FlashLevel(float t, int32_t flash_time, float rate);

// Presents the frame buffer at 32 bits and counts the frame for the log.
void PresentFrame();

// Frames presented through PresentFrame since the program started.
uint32_t FramesPresented();

// A frame budget per part (the timedemo's --frames): once a part has
// presented this many frames, the next Escape query answers held and the one
// after it released, as a tap of Escape would, so the part ends and the
// timeline goes on. 0 = no budget. BeginPartFrames starts a part's count.
void SetPartFrameBudget(uint32_t frames);
void BeginPartFrames();

// Frame timing (the timedemo): while on, PresentFrame records for each frame
// the processor time (microseconds) of the thread since the previous present
// returned, or since BeginPartFrames for a part's first frame: the drawing
// alone, without the presenting and whatever the clock's move to the next
// frame runs.
// BeginPartFrames clears the record.
void SetFrameTiming(bool on);
const std::vector<double>& PartFrameTimesUs();

// Runs frames until Escape is held or frame(t) returns true (the part's end
// condition; the frame that met it is still presented). Returns the second
// Escape query.
template <typename Frame>
int32_t RunFrameLoop(Frame&& frame) {
  PartClock clock;
  for (;;) {
    const bool done = frame(clock.T());
    PresentFrame();
    if (EscapeHeld() != 0 || done) break;
  }
  return EscapeHeld();
}

}  // namespace display
