// The XM loader, then two seconds of replay and mixing through the real
// player, sound device refill and mixer, as the headless program plays a
// module.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "audio/mixer.h"
#include "audio/pcm_buffer.h"
#include "audio/sound_device.h"
#include "music/xm_player.h"
#include "platform/platform.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

constexpr int kVoices = 60;
constexpr int kOutputFrames = 33000;
constexpr int kOutputBuffers = 6;
constexpr int kBufferFrames = kOutputFrames / kOutputBuffers;
constexpr int kSecondsMixed = 2;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  platform::SelectBackend(platform::Backend::Headless);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > size_t(INT32_MAX)) return 0;
  auto player = std::make_unique<music::XmPlayer>();
  if (!player->Load(data, int32_t(size))) {
    Check(!player->LoadError().empty());
    return 0;
  }
  audio::MmxMixer mixer(audio::MmxMixer::kRampFlag | audio::MmxMixer::kInterpolationFlag);
  audio::WaveOutDevice device(kVoices, kOutputFrames, kOutputBuffers, &mixer);
  player->SetMasterVolume(10);
  if (!device.Attach(player.get())) return 0;
  audio::PcmBuffer buffer(audio::WaveOutDevice::kSampleRate, kBufferFrames, 16, 1, 0);
  const int refills = kSecondsMixed * audio::WaveOutDevice::kSampleRate / kBufferFrames;
  for (int i = 0; i < refills; ++i) {
    device.Refill(&buffer, kBufferFrames);
    platform::AdvanceVirtualClock(uint32_t(kBufferFrames * 1000 / audio::WaveOutDevice::kSampleRate));
  }
  // The device goes before the player it still holds.
  return 0;
}
