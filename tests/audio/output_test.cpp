// The device on the machine's sound output: the headless simulation on the
// virtual clock (with its WAV recording) and SDL's dummy driver.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>
#include <algorithm>
#include <atomic>

#include "audio/sound_device.h"
#include "platform/audio.h"
#include "platform/platform.h"
#include "tests/audio/fake_source.h"
#include "tests/audio/fixtures.h"

namespace audio {
namespace {

using testing::FakeSource;
using testing::MakeSample;

constexpr int kBufferFrames = 5500;

std::unique_ptr<Sample> CountingSample(int frames) {
  std::vector<int> values;
  for (int i = 0; i < frames; ++i) values.push_back(i % 30000);
  return MakeSample(16, values);
}

int16_t FirstLeft(WaveOutDevice& device, int buffer) {
  return device.output_buffer(buffer).pcm.Samples16()[0];
}

uint32_t Read32(const std::vector<uint8_t>& bytes, size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t(bytes[at + 3]) << 24;
}

// Opening fills all six buffers in order and hands them to the output; from
// then on each buffer is refilled as virtual time plays it, and the WAV
// holds exactly what was played, from time 0 on.
TEST(HeadlessOutput, BuffersCycleOnTheVirtualClock) {
  platform::SelectBackend(platform::Backend::Headless);
  const std::string wav = std::string(KAVLAN_BUILD_DIR) + "/headless_output_test.wav";
  ASSERT_TRUE(platform::RecordWaveOutput(wav.c_str()));

  MmxMixer mixer(0);
  WaveOutDevice device(60, 33000, 6, &mixer);
  auto sample = CountingSample(200000);
  Voice* voice = device.voice(0);
  voice->Start(sample.get());
  voice->SetFrequency(44100.0f);
  voice->state = VoiceState::FreeRunning;

  const uint32_t opened = platform::TimeMs();
  ASSERT_EQ(device.Open(), 4);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(device.output_buffer(i).header.done.load(), 0u) << i;
    EXPECT_EQ(FirstLeft(device, i), i * kBufferFrames) << i;
  }
  EXPECT_EQ(device.output_start(), 6 * kBufferFrames);

  // 5500 frames take 124.7 ms.
  platform::AdvanceVirtualClock(124);
  EXPECT_EQ(device.output_start(), 6 * kBufferFrames);
  platform::AdvanceVirtualClock(1);
  EXPECT_EQ(device.output_start(), 7 * kBufferFrames);
  EXPECT_EQ(FirstLeft(device, 0), 6 * kBufferFrames % 30000);
  platform::AdvanceVirtualClock(875);  // one second after the open: 8 buffers played
  EXPECT_EQ(device.output_start(), 14 * kBufferFrames);
  EXPECT_EQ(FirstLeft(device, 1), 13 * kBufferFrames % 30000);  // its third filling

  EXPECT_EQ(device.Close(), 1);
  platform::AdvanceVirtualClock(500);  // a closed device plays nothing more
  EXPECT_EQ(device.output_start(), 14 * kBufferFrames);

  std::ifstream file(wav, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
  const uint32_t lead = uint32_t(uint64_t(opened) * 44100 / 1000);
  const uint32_t frames = lead + 8 * kBufferFrames;
  ASSERT_EQ(bytes.size(), 44 + 4 * size_t(frames));
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
  EXPECT_EQ(Read32(bytes, 4), 36 + 4 * frames);
  EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(Read32(bytes, 24), 44100u);
  EXPECT_EQ(Read32(bytes, 28), 176400u);
  EXPECT_EQ(Read32(bytes, 40), 4 * frames);
  const int16_t* samples = reinterpret_cast<const int16_t*>(bytes.data() + 44);
  for (uint32_t i = 0; i < lead; i += 101) ASSERT_EQ(samples[2 * i], 0) << i;
  for (uint32_t k = 0; k < 8 * kBufferFrames; ++k) {
    ASSERT_EQ(samples[2 * (lead + k)], int(k % 30000)) << k;
    ASSERT_EQ(samples[2 * (lead + k) + 1], int(k % 30000)) << k;
  }
  std::remove(wav.c_str());
}

TEST(HeadlessOutput, DetachIsCarriedOutWhileTimePasses) {
  platform::SelectBackend(platform::Backend::Headless);
  MmxMixer mixer;
  WaveOutDevice device(60, 33000, 6, &mixer);
  FakeSource source(8);
  ASSERT_EQ(device.Open(), 4);
  ASSERT_EQ(device.Attach(&source), 1);
  platform::AdvanceVirtualClock(300);
  EXPECT_GT(source.ticks, 0);
  const uint32_t before = platform::TimeMs();
  EXPECT_EQ(device.Detach(&source), 1);
  // Released by the next refill, well before Detach would give up.
  EXPECT_LE(platform::TimeMs() - before, 130u);
  for (int i = 0; i < device.voice_count(); ++i) EXPECT_EQ(device.voice(i)->state, VoiceState::Free);
  EXPECT_EQ(device.Close(), 1);
}

// Sync stamps do not depend on how the headless clock moves: a 500 ms jump
// stamps every tick as moving in 1 ms steps does, each buffer's ticks as of
// that buffer's end.
TEST(HeadlessOutput, StampsAreTakenAsOfEachBuffersEnd) {
  platform::SelectBackend(platform::Backend::Headless);
  std::vector<int32_t> runs[2];
  for (int run = 0; run < 2; ++run) {
    MmxMixer mixer;
    WaveOutDevice device(60, 33000, 6, &mixer);
    FakeSource source(4);
    source.record_stamps = true;
    ASSERT_EQ(device.Open(), 4);
    const uint32_t opened = platform::TimeMs();
    ASSERT_EQ(device.Attach(&source), 1);
    if (run == 0) {
      platform::AdvanceVirtualClock(500);
    } else {
      for (int ms = 0; ms < 500; ++ms) platform::AdvanceVirtualClock(1);
    }
    for (int32_t stamp : source.stamps) runs[run].push_back(stamp - int32_t(opened));
    EXPECT_EQ(device.Close(), 1);
  }
  ASSERT_FALSE(runs[0].empty());
  EXPECT_EQ(runs[0], runs[1]);
  // The first buffer played ends at 125 ms: its ticks are stamped from
  // 125 + 748 - 200 ms on.
  EXPECT_EQ(runs[0].front(), 673);
}

TEST(HeadlessOutput, RecordingNeedsAWritableFile) {
  EXPECT_FALSE(platform::RecordWaveOutput("/nonexistent-folder/out.wav"));
}

// The SDL path with the dummy driver, which plays to nowhere in real time:
// the audio thread ticks the source, detaches it and shuts down cleanly.
TEST(SdlOutput, DummyDriverRunsTheAudioThread) {
  platform::SelectBackend(platform::Backend::Sdl);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  MmxMixer mixer;
  WaveOutDevice device(60, 33000, 6, &mixer);
  FakeSource source(4);
  ASSERT_EQ(device.Open(), 4);
  ASSERT_EQ(device.Attach(&source), 1);
  for (int wait = 0; wait < 500 && source.ticks.load() < 20; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_GE(source.ticks.load(), 20);
  EXPECT_EQ(device.Detach(&source), 1);
  EXPECT_EQ(device.player_slot(17).source.load(), nullptr);
  EXPECT_EQ(device.Close(), 1);
  platform::SelectBackend(platform::Backend::Headless);
}

// Start-ups on a live audio thread, with the attach a varied few
// microseconds after the open, so that the thread's first refills and the
// taking of the channel voices overlap in every way: whenever the source is
// ticked, all its channel voices stand on one clock. KAVLAN_CLOCK_STARTS
// sets the number of start-ups (12 by default).
TEST(SdlOutput, EveryStartPutsAllChannelsOnOneClock) {
  platform::SelectBackend(platform::Backend::Sdl);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  class ClockCheckingSource : public FakeSource {
   public:
    using FakeSource::FakeSource;
    int Tick() override {  // on the audio thread
      for (int i = 1; i < channel_count; ++i) {
        if (channel_voices[i]->clock != channel_voices[0]->clock) {
          split_ticks.fetch_add(1, std::memory_order_relaxed);
          break;
        }
      }
      return FakeSource::Tick();
    }
    std::atomic<int> split_ticks{0};
  };
  const char* count_text = std::getenv("KAVLAN_CLOCK_STARTS");
  const int starts = count_text != nullptr ? std::max(1, std::atoi(count_text)) : 12;
  int split_starts = 0;
  for (int start = 0; start < starts; ++start) {
    MmxMixer mixer;
    WaveOutDevice device(60, 33000, 6, &mixer);
    ClockCheckingSource source(16);
    ASSERT_EQ(device.Open(), 4);
    std::this_thread::sleep_for(std::chrono::microseconds((start * 37) % 400));
    ASSERT_EQ(device.Attach(&source), 1);
    for (int wait = 0; wait < 400 && source.ticks.load() == 0; ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_GT(source.ticks.load(), 0) << "start " << start;
    EXPECT_EQ(device.Close(), 1);
    split_starts += source.split_ticks.load() != 0;
  }
  EXPECT_EQ(split_starts, 0) << "of " << starts << " starts";
  platform::SelectBackend(platform::Backend::Headless);
}

// No sound output at all: Open fails cleanly and Close still returns.
TEST(SdlOutput, OpenFailsWithoutAnAudioDevice) {
  platform::SelectBackend(platform::Backend::Sdl);
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  MmxMixer mixer;
  WaveOutDevice device(60, 33000, 6, &mixer);
  EXPECT_EQ(device.Open(), 0);
  EXPECT_EQ(device.Close(), 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  platform::SelectBackend(platform::Backend::Headless);
}

}  // namespace
}  // namespace audio
