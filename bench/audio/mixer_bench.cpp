// Mixing cost against real time: each kernel on its own, the whole block
// loop of one voice, and a full 5500-frame refill with 32 busy voices. The
// "x_realtime" counter says how many seconds of audio one second of CPU
// mixes; the device needs 1.0 for everything it plays at once.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "audio/mix_kernels.h"
#include "audio/mix_kernels_sse2.h"
#include "audio/mixer.h"
#include "audio/sound_device.h"

namespace audio {
namespace {

constexpr int kRate = 44100;
constexpr int kSampleFrames = 20000;

std::unique_ptr<Sample> MakeTone(int bits, LoopType loop) {
  auto sample = std::make_unique<Sample>();
  sample->bits = bits;
  sample->length = kSampleFrames;
  sample->loop_type = loop;
  sample->loop_start = 1000;
  sample->loop_end = kSampleFrames;
  sample->pcm = std::make_unique<PcmBuffer>(kRate, kSampleFrames, bits, 0, 0);
  for (int i = 0; i < kSampleFrames; ++i) {
    const double value = std::sin(i * 0.05) * 0.8 + std::sin(i * 0.31) * 0.15;
    if (bits == 8) {
      sample->pcm->data[i] = uint8_t(int8_t(value * 127));
    } else {
      sample->pcm->Samples16()[i] = int16_t(value * 32767);
    }
  }
  return sample;
}

void SetRealTime(benchmark::State& state, double audio_seconds_per_iteration) {
  state.counters["x_realtime"] =
      benchmark::Counter(audio_seconds_per_iteration, benchmark::Counter::kIsIterationInvariantRate);
}

// One voice, one second of audio, through a single kernel in tick-sized
// blocks. Args: bits, interpolated (0/1), ramping (0/1), plain or SSE2
// kernels (0/1; the SSE2 ones take over interpolated blocks only).
void BM_Kernel(benchmark::State& state) {
  const int bits = int(state.range(0));
  const auto filter = state.range(1) ? kernels::Filter::Interpolated : kernels::Filter::Nearest;
  const bool ramping = state.range(2) != 0;
  const auto mix = state.range(3) ? kernels::MixBlockSse2 : kernels::MixBlock;
  auto sample = MakeTone(bits, LoopType::None);
  const kernels::SampleSource source{sample->pcm->data, bits,
                                     uint32_t(kSampleFrames + 256 / (bits / 8))};
  std::vector<int16_t> ring(2 * 882, 0);
  const int64_t step = int64_t(0.37 * 65536);  // a note around 16 kHz
  for (auto _ : state) {
    uint64_t position = 0;
    for (int done = 0; done < kRate; done += 882) {
      kernels::Block block;
      block.out = ring.data();
      block.frames = std::min(882, kRate - done);
      block.position = position;
      block.step = step;
      block.left = 70;
      block.right = 45;
      mix(source, filter, ramping, block);
      position = block.position % (uint64_t(kSampleFrames - 2) << 16);
    }
    benchmark::DoNotOptimize(ring.data());
  }
  SetRealTime(state, 1.0);
}
BENCHMARK(BM_Kernel)
    ->ArgNames({"bits", "interp", "ramp", "sse2"})
    ->ArgsProduct({{8, 16}, {0, 1}, {0, 1}, {0, 1}});

// One looped voice through MixVoice: block loop, loop wraps and ring wraps,
// with the system's flags (ramping and interpolation) and a volume change
// every tick, as a playing note sees it.
void BM_MixVoice(benchmark::State& state) {
  const int bits = int(state.range(0));
  auto sample = MakeTone(bits, LoopType::Forward);
  PcmBuffer ring(kRate, kRate, 16, 1, 1);
  MmxMixer mixer(MmxMixer::kRampFlag | MmxMixer::kInterpolationFlag);
  Voice voice;
  voice.Start(sample.get());
  voice.clock = 0;
  voice.SetFrequency(16726.0f);
  voice.SetPanning(100);
  int tick = 0;
  for (auto _ : state) {
    for (int done = 0; done < kRate; done += 882) {
      voice.SetVolume(tick++ % 2 ? 80 : 72);
      mixer.MixVoice(&voice, &ring, 882);
    }
    benchmark::DoNotOptimize(ring.data);
  }
  SetRealTime(state, 1.0);
}
BENCHMARK(BM_MixVoice)->ArgName("bits")->Arg(8)->Arg(16);

// A source of 32 channels that keep playing looped notes.
class BusySource : public MusicSource {
 public:
  explicit BusySource(const std::vector<const Sample*>& samples) : samples_(samples) {
    channel_count = kMaxChannels;
  }
  int Load(const uint8_t*, int32_t) override { return 0; }
  int LoadFile(const char*) override { return 0; }
  int IsLoaded() override { return 1; }
  int Tick() override {
    ++ticks_;
    for (int i = 0; i < channel_count; ++i) {
      Voice* voice = channel_voices[i];
      if (voice->sample == nullptr) {
        voice->Start(samples_[size_t(i) % samples_.size()]);
      }
      voice->SetFrequency(8000.0f + 700.0f * float(i));
      voice->SetVolume(60 + (ticks_ + i) % 20);
      voice->SetPanning((i * 37) % 257);
    }
    return 1;
  }
  int ResetChannels() override { return 1; }
  int Restart() override { return 1; }
  float GetTickRate() override { return 50.0f; }

 private:
  std::vector<const Sample*> samples_;
  int ticks_ = 0;
};

// The whole refill of one 5500-frame buffer with 32 busy voices.
void BM_Refill32Voices(benchmark::State& state) {
  auto sample8 = MakeTone(8, LoopType::Forward);
  auto sample16 = MakeTone(16, LoopType::PingPong);
  MmxMixer mixer(MmxMixer::kRampFlag | MmxMixer::kInterpolationFlag);
  WaveOutDevice device(60, 33000, 6, &mixer);
  BusySource source({sample8.get(), sample16.get()});
  device.Attach(&source);
  PcmBuffer buffer(kRate, 5500, 16, 1, 0);
  for (auto _ : state) {
    device.Refill(&buffer, 5500);
    benchmark::DoNotOptimize(buffer.data);
  }
  SetRealTime(state, 5500.0 / kRate);
}
BENCHMARK(BM_Refill32Voices);

}  // namespace
}  // namespace audio
