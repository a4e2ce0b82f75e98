/*
 * Keeps a music source's master volume, its claim on the owning device's voices, and a queue of
 * sync events. The audio thread fills the queue, and a querying thread drains it into per-code
 * counters.
 */
#include "audio/music_source.h"

#include <algorithm>

#include "audio/sound_device.h"

namespace audio {

int MusicSource::SetMasterVolume(int volume) {
  master_volume = std::clamp(volume, 0, kMaxMasterVolume);
  return 1;
}

int MusicSource::TakeVoices(WaveOutDevice* owner) {
  const int count = std::clamp(channel_count, 0, kMaxChannels);
  for (int i = 0; i < count; ++i) {
    Voice* voice = owner->ClaimVoice(VoiceState::Free, VoiceState::Owned);
    if (voice == nullptr) {
      // Rolls back the voices already claimed, so a failed attach leaves none of them marked
      // Owned.
      for (int j = 0; j < i; ++j) {
        channel_voices[j]->state = VoiceState::Free;
        channel_voices[j] = nullptr;
      }
      return 0;
    }
    channel_voices[i] = voice;
  }
  // Published only after every channel has a voice; this release store pairs with the acquire load
  // in SyncReached.
  device.store(owner, std::memory_order_release);
  return 1;
}

void MusicSource::ReleaseVoices() {
  const int count = std::clamp(channel_count, 0, kMaxChannels);
  for (int i = 0; i < count; ++i) {
    Voice* voice = channel_voices[i];
    channel_voices[i] = nullptr;
    if (voice != nullptr) voice->state = VoiceState::Free;
  }
  device.store(nullptr, std::memory_order_release);
}

void MusicSource::PostSyncEvent(int channel, int value) {
  for (SyncEvent& event : sync_queue) {
    if (event.time.load(std::memory_order_acquire) != -1) continue;
    event.channel = channel;
    event.value = value & 0xFF;
    // Stored last, with release, so a reader that sees the time also sees the channel and value.
    event.time.store(sync_clock, std::memory_order_release);
    return;
  }
}

uint32_t MusicSource::SyncReached(int code) {
  if (WaveOutDevice* owner = device.load(std::memory_order_acquire)) {
    const int32_t now = int32_t(owner->GetTime());
    // Rescans from the start, taking one due event per pass and freeing its slot, until no event
    // is due.
    for (;;) {
      SyncEvent* due = nullptr;
      for (SyncEvent& event : sync_queue) {
        const int32_t time = event.time.load(std::memory_order_acquire);
        if (time != -1 && time <= now) {
          due = &event;
          break;
        }
      }
      if (due == nullptr) break;
      const int32_t value = due->value;
      due->time.store(-1, std::memory_order_release);
      ++sync_counters[value & 0xFF];
    }
  }
  if (code < 0 || code >= kSyncCodes) return 0;
  const int32_t count = sync_counters[code];
  if (count == 0) return 0;
  sync_counters[code] = count - 1;
  // Returns the count before the decrement: a count of 3 returns 3 and leaves 2.
  return uint32_t(count);
}

}  // namespace audio
