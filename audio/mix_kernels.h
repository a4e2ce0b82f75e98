// The mixer's inner loops: one block of output frames of one voice, added
// into 16-bit stereo frames with saturation. Used by the mixer's block loop;
// exposed so the benchmarks and tests can drive a single kernel.
//
// Arithmetic per frame, with s(p) the sample at integer position p, f the
// 16-bit fraction and v the side's current volume:
//   8-bit nearest:   s(p) x v
//   16-bit nearest:  (s(p) x v) >> 8, arithmetic shift; when ramping, formed
//                    byte-wise: hi x v + ((lo as signed) x v) >> 8
//   interpolated:    a + 2 x ((sat(b - a) x (f >> 1)) >> 16), a and b the
//                    nearest terms of s(p) and s(p + 1)
// Every term and every addition saturates to 16 bits, so side volumes up to
// 256 (and beyond) give exact products clipped at full scale. While ramping,
// the volumes move one unit towards their targets after every second frame
// and after a single last frame.
#pragma once

#include <cstdint>

namespace audio::kernels {

enum class Filter { Nearest, Interpolated };

// Where a block reads from: mono samples of 8 or 16 bits. `readable` counts
// the frames that may be read (data plus the zeroed spare bytes); frames
// outside read as 0, which only happens to malformed or run-away voices.
struct SampleSource {
  const void* data = nullptr;
  int32_t bits = 8;
  uint32_t readable = 0;
};

// One block. `position` is 16.16 fixed point (integer frame in bits 16..47);
// `step` is 16.16, negative when playing backwards. The kernel advances
// position and the current volumes.
struct Block {
  int16_t* out = nullptr;  // interleaved left/right frames
  int32_t frames = 0;
  uint64_t position = 0;
  int64_t step = 0;
  int32_t left = 0;        // current side volumes
  int32_t right = 0;
  int32_t left_ramp = 0;   // -1, 0 or +1 per two frames while ramping
  int32_t right_ramp = 0;
};

// Mixes `block` from `source` with the kernel for (bits, filter, ramping).
void MixBlock(const SampleSource& source, Filter filter, bool ramping, Block& block);

}  // namespace audio::kernels
