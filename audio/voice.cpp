/*
 * Moves a voice between silence and playback: Reset and Stop silence it, Start and SetPosition
 * place playback within a sample, and CopyPlayback clones a note onto a voice already claimed for
 * it.
 */
#include "audio/voice.h"

namespace audio {

void Voice::Reset() {
  sample = nullptr;
  volume = 0;
  left_current = 0;
  right_current = 0;
  panning = 128;
  // A clock of -1 means the voice is not placed; the device's next refill sets it to the output
  // start.
  clock = -1;
  direction = 1;
}

int Voice::Start(const Sample* new_sample) {
  if (new_sample == nullptr || new_sample->pcm == nullptr || new_sample->pcm->data == nullptr) {
    Reset();
    return 0;
  }
  left_current = 0;
  right_current = 0;
  sample = new_sample;
  volume = 256;
  position = 0;
  fraction = 0;
  direction = 1;
  return 1;
}

void Voice::SetPosition(uint32_t frame) {
  position = frame;
  fraction = 0;
  direction = 1;
  // Example: a 5000-frame sample jumped to frame 5000 loses its sample and falls silent.
  if (sample != nullptr && frame >= sample->length) sample = nullptr;
}

void Voice::CopyPlayback(const Voice& other) {
  sample = other.sample;
  clock = other.clock;
  left_target = other.left_target;
  right_target = other.right_target;
  position = other.position;
  fraction = other.fraction;
  step = other.step;
  step_fraction = other.step_fraction;
  direction = other.direction;
  left_current = other.left_current;
  right_current = other.right_current;
  volume = other.volume;
  panning = other.panning;
  frequency = other.frequency;
}

void Voice::Stop() {
  sample = nullptr;
  volume = 0;
}

}  // namespace audio
