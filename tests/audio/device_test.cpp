// The wave output device: attaching, detaching and the refill that ticks the
// sources and turns the mix ring into output buffers.
#include <gtest/gtest.h>

#include "audio/sound_device.h"
#include "platform/platform.h"
#include "tests/audio/fake_source.h"
#include "tests/audio/fixtures.h"

namespace audio {
namespace {

using testing::ClockedDevice;
using testing::FakeSource;
using testing::MakeSample;

constexpr int kBufferFrames = 5500;

std::vector<VoiceState> PoolStates(WaveOutDevice& device) {
  std::vector<VoiceState> states;
  for (int i = 0; i < device.voice_count(); ++i) states.push_back(device.voice(i)->state);
  return states;
}

int CountInState(WaveOutDevice& device, VoiceState state) {
  int count = 0;
  for (int i = 0; i < device.voice_count(); ++i) count += device.voice(i)->state == state;
  return count;
}

// A 16-bit sample whose frame i holds i mod 30000, played at unit step and
// full volume: every output frame tells which device frame it came from.
std::unique_ptr<Sample> CountingSample(int frames) {
  std::vector<int> values;
  for (int i = 0; i < frames; ++i) values.push_back(i % 30000);
  return MakeSample(16, values);
}

void PlayFreeRunning(Voice* voice, const Sample* sample) {
  voice->Start(sample);
  voice->SetFrequency(44100.0f);
  voice->state = VoiceState::FreeRunning;
}

TEST(DeviceConstruction, PoolSlotsRingAndBuffers) {
  MmxMixer mixer;
  WaveOutDevice device(60, 33000, 6, &mixer);
  ASSERT_EQ(device.voice_count(), 60);
  for (int i = 0; i < 60; ++i) {
    EXPECT_EQ(device.voice(i)->state, VoiceState::Free);
    EXPECT_EQ(device.voice(i)->clock, -1);
    EXPECT_EQ(device.voice(i)->panning, 128);
    EXPECT_EQ(device.voice(i)->direction, 1);
  }
  EXPECT_EQ(device.mix_ring().frames, 44100);
  EXPECT_EQ(device.mix_ring().bits, 16);
  EXPECT_EQ(device.mix_ring().ring, 1);
  ASSERT_EQ(device.buffer_count(), 6);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(device.output_buffer(i).pcm.frames, kBufferFrames);
    EXPECT_EQ(device.output_buffer(i).byte_length, 22000);
    EXPECT_EQ(device.output_buffer(i).header.done.load(), 1u);
  }
}

// At 125 BPM a tick is 882 frames: each 5500-frame refill runs 6 or 7 ticks,
// so that the song is always computed up to one tick past the buffer's end.
TEST(DeviceRefill, SixOrSevenTicksPerBufferAt125Bpm) {
  MmxMixer mixer;
  ClockedDevice device(60, 33000, 6, &mixer);
  FakeSource source(4);
  ASSERT_EQ(device.Attach(&source), 1);
  PcmBuffer buffer(44100, kBufferFrames, 16, 1, 0);
  int before = 0;
  for (int refill = 1; refill <= 100; ++refill) {
    device.Refill(&buffer, kBufferFrames);
    const int ticks = source.ticks - before;
    before = source.ticks;
    ASSERT_TRUE(ticks == 6 || ticks == 7) << "refill " << refill << ": " << ticks;
    const int end = refill * kBufferFrames;
    ASSERT_EQ(source.ticks, (end + 881) / 882) << "refill " << refill;
    // Every channel voice has been mixed exactly to the last tick's end.
    for (int c = 0; c < 4; ++c) ASSERT_EQ(source.channel_voices[c]->clock, source.ticks * 882);
  }
}

// The first tick of a refill is stamped with the full buffering time ahead
// of now, less 200 ms; each further tick one tick's duration later.
TEST(DeviceRefill, SyncClockOfEachTick) {
  MmxMixer mixer;
  ClockedDevice device(60, 33000, 6, &mixer);
  FakeSource source(2);
  source.record_stamps = true;
  ASSERT_EQ(device.Attach(&source), 1);
  PcmBuffer buffer(44100, kBufferFrames, 16, 1, 0);
  device.now = 1000;
  device.Refill(&buffer, kBufferFrames);
  EXPECT_EQ(source.stamps, (std::vector<int32_t>{1548, 1568, 1588, 1608, 1628, 1648, 1668}));
  source.stamps.clear();
  device.now = 1125;
  device.Refill(&buffer, kBufferFrames);
  EXPECT_EQ(source.stamps, (std::vector<int32_t>{1673, 1693, 1713, 1733, 1753, 1773}));
  EXPECT_EQ(source.sync_clock, 1793);
}

// Attaching an attached source restarts it without taking voices; the
// restart is the audio thread's to carry out (the song is its own while it
// plays), at the next refill, before that refill's ticks.
TEST(DeviceAttach, AttachedSourceIsOnlyRestarted) {
  MmxMixer mixer;
  WaveOutDevice device(60, 33000, 6, &mixer);
  FakeSource source(8);
  EXPECT_EQ(device.Attach(nullptr), 0);
  ASSERT_EQ(device.Attach(&source), 1);
  EXPECT_EQ(source.resets, 1);
  EXPECT_EQ(source.restarts, 1);
  EXPECT_EQ(source.device.load(), &device);
  const auto states = PoolStates(device);
  EXPECT_EQ(CountInState(device, VoiceState::Owned), 8);
  EXPECT_EQ(device.Attach(&source), 1);
  EXPECT_EQ(source.resets, 1);
  EXPECT_EQ(source.restarts, 1);
  EXPECT_EQ(device.player_slot(17).restart_request.load(), 1);
  EXPECT_EQ(PoolStates(device), states);

  class RestartSeen : public FakeSource {
   public:
    using FakeSource::FakeSource;
    int Tick() override {
      if (ticks == 0) restarts_before_first_tick = restarts;
      return FakeSource::Tick();
    }
    int restarts_before_first_tick = -1;
  };
  RestartSeen watched(2);
  WaveOutDevice second(8, 33000, 6, &mixer);
  ASSERT_EQ(second.Attach(&watched), 1);
  ASSERT_EQ(second.Attach(&watched), 1);
  PcmBuffer buffer(44100, kBufferFrames, 16, 1, 0);
  second.Refill(&buffer, kBufferFrames);
  EXPECT_EQ(watched.restarts, 2);
  EXPECT_EQ(watched.restarts_before_first_tick, 2);
  EXPECT_EQ(second.player_slot(17).restart_request.load(), 0);
  second.Refill(&buffer, kBufferFrames);
  EXPECT_EQ(watched.restarts, 2);
}

// Whatever clocks the channel voices had when they were taken (the audio
// thread may have moved some of the free ones on meanwhile), the first
// refill that sees the source starts all of them at the output start.
TEST(DeviceAttach, ChannelsOfANewSourceShareOneClock) {
  MmxMixer mixer;
  ClockedDevice device(60, 33000, 6, &mixer);
  PcmBuffer buffer(44100, kBufferFrames, 16, 1, 0);
  device.Refill(&buffer, kBufferFrames);  // free voices now stand at 5500
  FakeSource source(6);
  ASSERT_EQ(device.Attach(&source), 1);
  // As if the refill had run while the voices were being taken: two of them
  // were moved on to the next buffer's end, one never placed.
  source.channel_voices[1]->clock = 2 * kBufferFrames;
  source.channel_voices[4]->clock = 2 * kBufferFrames;
  source.channel_voices[5]->clock = -1;
  device.Refill(&buffer, kBufferFrames);
  for (int c = 0; c < 6; ++c) {
    EXPECT_EQ(source.channel_voices[c]->clock, source.channel_voices[0]->clock) << c;
  }
  EXPECT_EQ(source.ticks, (kBufferFrames + 881) / 882);
  EXPECT_EQ(source.channel_voices[0]->clock, kBufferFrames + source.ticks * 882);
}

// Voices are claimed with compare-and-exchange: a voice that another thread
// took first is passed over.
TEST(DeviceAttach, ClaimsPassOverTakenVoices) {
  MmxMixer mixer;
  WaveOutDevice device(3, 33000, 6, &mixer);
  EXPECT_EQ(device.ClaimVoice(VoiceState::Free, VoiceState::FadingOut), device.voice(0));
  EXPECT_EQ(device.ClaimVoice(VoiceState::Free, VoiceState::Owned), device.voice(1));
  EXPECT_FALSE(device.voice(1)->state.Claim(VoiceState::Free, VoiceState::FadingOut));
  EXPECT_EQ(device.voice(1)->state, VoiceState::Owned);
  EXPECT_EQ(device.ClaimVoice(VoiceState::Free, VoiceState::Owned), device.voice(2));
  EXPECT_EQ(device.ClaimVoice(VoiceState::Free, VoiceState::Owned), nullptr);
}

// A released source lets go of the voices and the device: once the device
// is gone, its sync query drains nothing and reads nothing of it.
TEST(DeviceDetach, ReleasedSourceDropsTheDevice) {
  MmxMixer mixer;
  FakeSource source(4);
  PcmBuffer buffer(44100, kBufferFrames, 16, 1, 0);
  {
    auto device = std::make_unique<ClockedDevice>(60, 33000, 6, &mixer);
    ASSERT_EQ(device->Attach(&source), 1);
    device->player_slot(17).stop_request.store(1);
    device->Refill(&buffer, kBufferFrames);
    EXPECT_EQ(source.device.load(), nullptr);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(source.channel_voices[c], nullptr) << c;
  }
  source.sync_clock = 0;
  source.PostSyncEvent(0, 5);
  EXPECT_EQ(source.SyncReached(5), 0u);  // nothing drained: not attached
}

// 60 voices hold one 32-channel song; a second one fails for lack of voices
// and leaves the pool as it was.
TEST(DeviceAttach, SecondLargeSourceFailsAndLeavesThePool) {
  MmxMixer mixer;
  WaveOutDevice device(60, 33000, 6, &mixer);
  FakeSource first(32);
  FakeSource second(32);
  ASSERT_EQ(device.Attach(&first), 1);
  const auto states = PoolStates(device);
  EXPECT_EQ(device.Attach(&second), 0);
  EXPECT_EQ(PoolStates(device), states);
  EXPECT_EQ(CountInState(device, VoiceState::Free), 28);
  EXPECT_EQ(second.restarts, 0);
  for (int i = 0; i < WaveOutDevice::kPlayerSlots; ++i) {
    EXPECT_NE(device.player_slot(i).source.load(), &second);
  }
}

TEST(DeviceAttach, EighteenSlots) {
  MmxMixer mixer;
  WaveOutDevice device(60, 33000, 6, &mixer);
  std::vector<std::unique_ptr<FakeSource>> sources;
  for (int i = 0; i < 19; ++i) sources.push_back(std::make_unique<FakeSource>(1));
  for (int i = 0; i < 18; ++i) ASSERT_EQ(device.Attach(sources[size_t(i)].get()), 1) << i;
  EXPECT_EQ(device.Attach(sources[18].get()), 0);
  EXPECT_EQ(CountInState(device, VoiceState::Owned), 18);
}

// A detach request is carried out by the next refill: the voices go back to
// Free and the slot empties; the source is not ticked any more.
TEST(DeviceDetach, RefillReleasesTheSource) {
  platform::SelectBackend(platform::Backend::Headless);
  MmxMixer mixer;
  WaveOutDevice device(60, 33000, 6, &mixer);
  FakeSource source(4);
  FakeSource stranger(4);
  ASSERT_EQ(device.Attach(&source), 1);

  const uint32_t start = platform::TimeMs();
  EXPECT_EQ(device.Detach(&stranger), 0);
  EXPECT_EQ(platform::TimeMs(), start);  // returned at once

  // Without a running output nobody refills: Detach gives up after 40 x 10 ms.
  EXPECT_EQ(device.Detach(&source), 1);
  EXPECT_EQ(platform::TimeMs() - start, 400u);
  EXPECT_EQ(device.player_slot(17).stop_request.load(), 1);

  PcmBuffer buffer(44100, kBufferFrames, 16, 1, 0);
  device.Refill(&buffer, kBufferFrames);
  EXPECT_EQ(source.ticks, 0);
  EXPECT_EQ(CountInState(device, VoiceState::Free), 60);
  for (int i = 0; i < WaveOutDevice::kPlayerSlots; ++i) {
    EXPECT_EQ(device.player_slot(i).source.load(), nullptr);
    EXPECT_EQ(device.player_slot(i).stop_request.load(), 0);
  }
  EXPECT_EQ(device.Detach(&source), 0);
}

// Runs of the ring are copied in one or two pieces; a run that ends exactly
// at the ring's end is two pieces, the second empty. The ring is left clear.
TEST(DeviceRefill, RunsAcrossAndUpToTheRingEnd) {
  MmxMixer mixer(0);
  WaveOutDevice device(4, 33000, 6, &mixer);
  auto sample = CountingSample(200000);
  PlayFreeRunning(device.voice(0), sample.get());
  device.voice(0)->SetVolume(256);
  const int runs[] = {40000, 4100, 3000, 44100, 41000, 5000};
  int frame = 0;
  for (int run : runs) {
    SCOPED_TRACE(::testing::Message() << "run of " << run << " from " << frame);
    PcmBuffer buffer(44100, run, 16, 1, 0);
    device.Refill(&buffer, run);
    for (int i = 0; i < run; i += 97) {
      ASSERT_EQ(buffer.Samples16()[2 * i], (frame + i) % 30000) << "frame " << i;
    }
    ASSERT_EQ(buffer.Samples16()[2 * (run - 1) + 1], (frame + run - 1) % 30000);
    frame += run;
    EXPECT_EQ(device.output_start(), frame);
    const int16_t* ring = device.mix_ring().Samples16();
    ASSERT_TRUE(std::all_of(ring, ring + 2 * 44100, [](int16_t v) { return v == 0; }));
  }
}

// Free voices follow the device clock; new voices are placed at the output
// start; a fading-out voice is mixed for 1024 frames and then freed.
TEST(DeviceRefill, VoiceStatesInThePool) {
  MmxMixer mixer(0);
  WaveOutDevice device(4, 33000, 6, &mixer);
  PcmBuffer buffer(44100, kBufferFrames, 16, 1, 0);
  device.Refill(&buffer, kBufferFrames);
  EXPECT_EQ(device.voice(3)->clock, kBufferFrames);

  auto sample = MakeSample(8, {100, 100}, LoopType::Forward, 0, 2);
  Voice* fading = device.voice(1);
  fading->Start(sample.get());
  fading->SetFrequency(44100.0f);
  fading->SetVolume(64);
  fading->clock = -1;
  fading->state = VoiceState::FadingOut;
  device.Refill(&buffer, kBufferFrames);
  for (int i = 0; i < kBufferFrames; i += 11) {
    ASSERT_EQ(buffer.Samples16()[2 * i], i < 1024 ? 6400 : 0) << "frame " << i;
  }
  EXPECT_EQ(buffer.Samples16()[2 * 1023], 6400);
  EXPECT_EQ(buffer.Samples16()[2 * 1024], 0);
  EXPECT_EQ(fading->state, VoiceState::Free);
  EXPECT_EQ(fading->sample, nullptr);
  EXPECT_EQ(fading->volume, 0);
  EXPECT_EQ(device.voice(3)->clock, 2 * kBufferFrames);
}

// Fading-out voices made during a tick are mixed right after it, from the
// channel's clock, and never outlive the refill.
TEST(DeviceRefill, FadeOutsOfATickAreMixedAfterIt) {
  MmxMixer mixer(0);
  ClockedDevice device(8, 33000, 6, &mixer);
  auto sample = MakeSample(8, {50, 50}, LoopType::Forward, 0, 2);

  class HandingOff : public FakeSource {
   public:
    using FakeSource::FakeSource;
    int Tick() override {
      FakeSource::Tick();
      if (ticks == 2) {
        Voice* spare = device.load()->FindVoiceInState(VoiceState::Free);
        *spare = *channel_voices[0];
        spare->Start(sample);
        spare->SetFrequency(44100.0f);
        spare->SetVolume(256);
        spare->state = VoiceState::FadingOut;
      }
      return 1;
    }
    const Sample* sample = nullptr;
  } source(1);
  source.sample = sample.get();
  ASSERT_EQ(device.Attach(&source), 1);
  PcmBuffer buffer(44100, kBufferFrames, 16, 1, 0);
  device.Refill(&buffer, kBufferFrames);
  // The hand-off happened in the second tick: the copy starts at the
  // channel's clock as that tick began (882), under the tick's new note.
  EXPECT_EQ(buffer.Samples16()[2 * 881], 0);
  EXPECT_EQ(buffer.Samples16()[2 * 882], 50 * 256);
  EXPECT_EQ(buffer.Samples16()[2 * (882 + 1023)], 50 * 256);
  EXPECT_EQ(buffer.Samples16()[2 * (882 + 1024)], 0);
  EXPECT_EQ(CountInState(device, VoiceState::FadingOut), 0);
}

// The device counts frames in 64 bits: past 2^31 frames (13.5 hours of
// sound) the ring positions, the copies and the ticks go on as before.
TEST(DeviceRefill, ClockGoesOnPastTwoToThe31Frames) {
  MmxMixer mixer(0);
  ClockedDevice device(8, 33000, 6, &mixer);
  const int64_t start = (int64_t(1) << 31) - 3 * kBufferFrames;
  device.StartClockAt(start);
  auto sample = CountingSample(200000);
  PlayFreeRunning(device.voice(0), sample.get());
  device.voice(0)->SetVolume(256);
  FakeSource source(2);
  ASSERT_EQ(device.Attach(&source), 1);
  PcmBuffer buffer(44100, kBufferFrames, 16, 1, 0);
  for (int refill = 1; refill <= 8; ++refill) {
    device.Refill(&buffer, kBufferFrames);
    const int64_t end = start + int64_t(refill) * kBufferFrames;
    ASSERT_EQ(device.mixed_end(), end);
    ASSERT_EQ(device.output_start(), end);
    for (int i = 0; i < kBufferFrames; i += 499) {
      ASSERT_EQ(buffer.Samples16()[2 * i], ((refill - 1) * kBufferFrames + i) % 30000) << i;
    }
    for (int c = 0; c < 2; ++c) {
      ASSERT_GE(source.channel_voices[c]->clock, end);
      ASSERT_LT(source.channel_voices[c]->clock, end + 882);
    }
  }
  EXPECT_EQ(source.ticks, (8 * kBufferFrames + 881) / 882);
}

}  // namespace
}  // namespace audio
