// The software mixer: adds one voice at a time into the device's mix ring.
#pragma once

#include <cstdint>

#include "audio/pcm_buffer.h"
#include "audio/voice.h"

namespace audio {

class Mixer {
 public:
  virtual ~Mixer() = default;
  // Mixes `frames` output frames of `voice` into `ring` (16-bit stereo),
  // starting at the ring frame of the voice's clock, and advances the clock
  // by `frames` even when the voice is silent. Returns 1 after mixing, 0
  // when nothing was mixed (no ring, a mono ring, no sample).
  virtual int MixVoice(Voice* voice, PcmBuffer* ring, int frames) = 0;
  // Nonzero when volume ramping is on; the replay engine then hands a
  // replaced note to a fading-out voice.
  virtual int IsRampEnabled() const = 0;
  virtual int GetBitsPerSample() const = 0;  // of the mix ring: 16
  virtual void SetFlags(uint32_t flags) = 0;
};

// The portable mixer with exact 16-bit saturating arithmetic.
class MmxMixer : public Mixer {
 public:
  static constexpr uint32_t kRampFlag = 1;           // volume ramping (declick)
  static constexpr uint32_t kInterpolationFlag = 2;  // linear interpolation

  explicit MmxMixer(uint32_t flags = kRampFlag | kInterpolationFlag) : flags_(flags) {}

  int MixVoice(Voice* voice, PcmBuffer* ring, int frames) override;
  int IsRampEnabled() const override { return (flags_ & kRampFlag) != 0; }
  int GetBitsPerSample() const override { return 16; }
  void SetFlags(uint32_t flags) override { flags_ = flags; }
  uint32_t flags() const { return flags_; }

 private:
  uint32_t flags_;
};

}  // namespace audio
