// A music source that only counts what the device asks of it.
#pragma once

#include <atomic>
#include <vector>

#include "audio/music_source.h"
#include "audio/sound_device.h"

namespace audio::testing {

class FakeSource : public MusicSource {
 public:
  explicit FakeSource(int channels, float tick_rate = 50.0f) : tick_rate_(tick_rate) {
    channel_count = channels;
  }

  int Load(const uint8_t*, int32_t) override { return 0; }
  int LoadFile(const char*) override { return 0; }
  int IsLoaded() override { return 1; }
  int Tick() override {
    if (record_stamps) stamps.push_back(sync_clock);
    ticks.fetch_add(1, std::memory_order_relaxed);
    return 1;
  }
  int ResetChannels() override {
    ++resets;
    for (int i = 0; i < channel_count; ++i) channel_voices[i]->Stop();
    return 1;
  }
  int Restart() override {
    ++restarts;
    return 1;
  }
  float GetTickRate() override { return tick_rate_; }

  std::atomic<int> ticks{0};
  int resets = 0;
  int restarts = 0;
  bool record_stamps = false;
  std::vector<int32_t> stamps;  // the sync clock seen by each tick

 private:
  float tick_rate_;
};

// A device whose clock the test sets.
class ClockedDevice : public WaveOutDevice {
 public:
  using WaveOutDevice::WaveOutDevice;
  uint32_t GetTime() override { return now; }
  uint32_t now = 1000;
};

}  // namespace audio::testing
