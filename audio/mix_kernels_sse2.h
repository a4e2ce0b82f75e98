// Four-frames-a-step forms of the interpolating mix kernels (SSE2).
//
// MixBlockSse2 has the contract of MixBlock and gives the same output, bit
// for bit: the same products, the same saturations in the same order, only
// four stereo frames at once. It takes the wide path for interpolated blocks
// whose reads stay inside the data and whose side volumes stay within 0..256
// for the whole block (which every voice of the replay engine has); anything
// else, and the last frames of a block that do not fill a step of four, go
// to MixBlock. Builds without SSE2 use MixBlock throughout.
#pragma once

#include "audio/mix_kernels.h"

namespace audio::kernels {

// True when this build has the SSE2 kernels (every x86-64 build does).
bool HaveSse2Kernels();

// Mixes `block` from `source`, as MixBlock does.
void MixBlockSse2(const SampleSource& source, Filter filter, bool ramping, Block& block);

}  // namespace audio::kernels
