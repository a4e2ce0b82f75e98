#include "audio/mixer.h"

namespace audio {

int MmxMixer::MixVoice(Voice* voice, PcmBuffer* ring, int frames) {
  if (ring == nullptr || !ring->stereo) return 0;
  voice->clock += frames;
  return 0;
}

}  // namespace audio
