// What a voice plays (Sample) and the voice itself: the record that the
// replay engine steers and the mixer renders.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "audio/pcm_buffer.h"

namespace audio {

enum class LoopType : int32_t {
  None = 0,
  Forward = 1,
  PingPong = 2,
};

// A mono sample as the module loader fills it.
struct Sample {
  uint32_t length = 0;      // frames
  uint32_t loop_start = 0;  // frames
  uint32_t loop_end = 0;    // frames; the first frame past the loop
  LoopType loop_type = LoopType::None;
  int32_t bits = 8;         // 8 or 16
  uint32_t data_size = 0;   // bytes, as loaded
  std::unique_ptr<PcmBuffer> pcm;  // mono, ring flag clear; null until loaded
};

// Who a voice of the device's pool belongs to.
enum class VoiceState : int32_t {
  Owned = 0,        // a music source's channel
  Free = 1,         // follows the device clock, silent
  FreeRunning = 2,  // mixed to the device clock until its sample ends
  FadingOut = 3,    // a replaced note: mixed 1024 frames, then freed
};

// A voice's state in one atomic word. The caller's thread claims Free voices
// while attaching a source, as the audio thread claims Free voices for
// fading-out notes and goes through the pool: claims are compare-and-exchange,
// so one voice never goes to two owners. A store releases and a read
// acquires, so whoever claims a voice sees what its last owner wrote to it.
class VoiceStateWord {
 public:
  VoiceStateWord(VoiceState state = VoiceState::Free) : value_(state) {}
  VoiceStateWord(const VoiceStateWord& other) : value_(VoiceState(other)) {}
  VoiceStateWord& operator=(const VoiceStateWord& other) { return *this = VoiceState(other); }
  VoiceStateWord& operator=(VoiceState state) {
    value_.store(state, std::memory_order_release);
    return *this;
  }
  operator VoiceState() const { return value_.load(std::memory_order_acquire); }
  // Switches from `from` to `to` if the state is `from`; true when it did.
  bool Claim(VoiceState from, VoiceState to) {
    return value_.compare_exchange_strong(from, to, std::memory_order_acq_rel,
                                          std::memory_order_acquire);
  }

 private:
  std::atomic<VoiceState> value_;
};

// One playing sample. The device pool and every player channel hold one; a
// note handed to a fading-out voice copies the whole record.
struct Voice {
  const Sample* sample = nullptr;  // null = silent
  int64_t clock = -1;              // device frame of the next mixed frame; -1 = not placed
  int32_t left_target = 0;         // 0..volume
  int32_t right_target = 0;        // 0..volume
  uint32_t position = 0;           // integer frame index
  uint32_t fraction = 0;           // 16-bit fraction of the position
  int32_t step = 0;                // integer part of the resampling step
  uint32_t step_fraction = 0;      // 16-bit fraction of the step
  VoiceStateWord state;
  int32_t direction = 1;           // +1 or -1 (pingpong)
  int32_t left_current = 0;        // 0..volume, ramps towards left_target
  int32_t right_current = 0;       // 0..volume, ramps towards right_target
  int32_t volume = 0;              // 0..256 (0..80 at the system's master volume)
  int32_t panning = 128;           // 0..256, 128 = centre
  float frequency = 0.0f;          // Hz

  // Silences the voice and puts it back at its starting values (the state
  // is left alone).
  void Reset();
  // Starts `sample` from its first frame at volume 256 with both current
  // volumes 0; the clock and targets are kept and the caller sets the
  // frequency before the next mix. Without a sample, a buffer or data the
  // voice is Reset and 0 is returned; 1 otherwise.
  int Start(const Sample* sample);
  // Jumps to `frame` (fraction 0, forwards); past the sample's end the
  // voice falls silent.
  void SetPosition(uint32_t frame);
  void Stop();
  void SetFrequency(float hz) { frequency = hz; }
  void SetVolume(int32_t value) { volume = value; }   // 0..256
  void SetPanning(int32_t value) { panning = value; }  // 0..256
  // Copies everything but the state from `other` (a note handed to a voice
  // already claimed for it).
  void CopyPlayback(const Voice& other);
};

}  // namespace audio
