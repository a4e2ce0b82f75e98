// Small samples, rings and voices for the mixer and device tests.
#pragma once

#include <cstring>
#include <memory>
#include <vector>

#include "audio/pcm_buffer.h"
#include "audio/voice.h"

namespace audio::testing {

// A mono sample holding `values` (8- or 16-bit).
inline std::unique_ptr<Sample> MakeSample(int bits, const std::vector<int>& values,
                                          LoopType loop = LoopType::None, uint32_t loop_start = 0,
                                          uint32_t loop_end = 0) {
  auto sample = std::make_unique<Sample>();
  sample->bits = bits;
  sample->length = uint32_t(values.size());
  sample->loop_type = loop;
  sample->loop_start = loop_start;
  sample->loop_end = loop_end;
  sample->pcm = std::make_unique<PcmBuffer>(44100, int(values.size()), bits, 0, 0);
  sample->data_size = uint32_t(sample->pcm->data_size);
  for (size_t i = 0; i < values.size(); ++i) {
    if (bits == 8) {
      sample->pcm->data[i] = uint8_t(int8_t(values[i]));
    } else {
      sample->pcm->Samples16()[i] = int16_t(values[i]);
    }
  }
  return sample;
}

// A 16-bit stereo mix ring.
inline std::unique_ptr<PcmBuffer> MakeRing(int frames = 44100) {
  return std::make_unique<PcmBuffer>(44100, frames, 16, 1, 1);
}

// A voice playing `sample` from its start at `frequency`, with volume and
// panning already at their final values.
inline Voice PlayingVoice(const Sample* sample, float frequency, int volume, int panning = 128) {
  Voice voice;
  voice.Start(sample);
  voice.clock = 0;
  voice.SetFrequency(frequency);
  voice.SetVolume(volume);
  voice.SetPanning(panning);
  return voice;
}

inline int16_t Left(const PcmBuffer& ring, int frame) { return ring.Samples16()[2 * frame]; }
inline int16_t Right(const PcmBuffer& ring, int frame) { return ring.Samples16()[2 * frame + 1]; }

}  // namespace audio::testing
