// Rendering speed of the replay engine with the mixer and the device's
// refill, as a multiple of real time, on the complete songs of the test data.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "audio/mixer.h"
#include "audio/sound_device.h"
#include "music/xm_player.h"
#include "platform/platform.h"

namespace {

constexpr int kRate = 44100;
constexpr int kBufferFrames = 5500;
constexpr int kSongSeconds = 92;  // both complete songs play 92.16 s before they loop

std::vector<uint8_t> ReadSong(const char* name) {
  std::ifstream in(std::string(KAVLAN_TESTDATA_DIR) + "/xm/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Renders the first 92 seconds of a song through a fresh device.
void RenderSong(benchmark::State& state, const char* name, uint32_t mixer_flags) {
  platform::SelectBackend(platform::Backend::Headless);
  const auto bytes = ReadSong(name);
  for (auto _ : state) {
    // Loading costs under a millisecond, next to the seconds of rendering.
    auto player = std::make_unique<music::XmPlayer>();
    if (!player->Load(bytes.data(), int32_t(bytes.size()))) {
      state.SkipWithError("song not loaded");
      return;
    }
    audio::MmxMixer mixer(mixer_flags);
    audio::WaveOutDevice device(60, 33000, 6, &mixer);
    audio::PcmBuffer buffer(kRate, kBufferFrames, 16, 1, 0);
    player->SetMasterVolume(10);
    device.Attach(player.get());
    for (int frames = 0; frames < kSongSeconds * kRate; frames += kBufferFrames)
      device.Refill(&buffer, kBufferFrames);
    benchmark::DoNotOptimize(buffer.data[0]);
  }
  state.counters["x_real_time"] = benchmark::Counter(double(kSongSeconds) * double(state.iterations()),
                                                     benchmark::Counter::kIsRate);
}

// The engine alone: ticks of a song without mixing.
void TickSong(benchmark::State& state, const char* name) {
  const auto bytes = ReadSong(name);
  music::XmPlayer player;
  if (!player.Load(bytes.data(), int32_t(bytes.size()))) {
    state.SkipWithError("song not loaded");
    return;
  }
  std::vector<audio::Voice> voices(32);
  for (int i = 0; i < 32; ++i) player.channel_voices[i] = &voices[i];
  player.Restart();
  for (auto _ : state) player.Tick();
  state.counters["ticks_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void LoadSong(benchmark::State& state, const char* name) {
  const auto bytes = ReadSong(name);
  for (auto _ : state) {
    music::XmPlayer player;
    benchmark::DoNotOptimize(player.Load(bytes.data(), int32_t(bytes.size())));
  }
}

constexpr uint32_t kAll = audio::MmxMixer::kRampFlag | audio::MmxMixer::kInterpolationFlag;

// The rates divide by processor time: on a machine busy with other work the
// wall time says more about the others than about the renderer.
BENCHMARK_CAPTURE(RenderSong, zb_tnt, "zb-tnt.xm", kAll)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RenderSong, powermanga, "powermanga_music_menu.xm", kAll)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RenderSong, zb_tnt_nearest_no_ramp, "zb-tnt.xm", 0u)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TickSong, zb_tnt, "zb-tnt.xm");
BENCHMARK_CAPTURE(LoadSong, zb_tnt, "zb-tnt.xm")->Unit(benchmark::kMicrosecond);

}  // namespace
