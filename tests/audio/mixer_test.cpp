// The mixer: steps, products, saturation, panning, loops, ramps and the ring.
#include "audio/mixer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "audio/mix_kernels.h"
#include "tests/audio/fixtures.h"

namespace audio {
namespace {

using testing::Left;
using testing::MakeRing;
using testing::MakeSample;
using testing::PlayingVoice;
using testing::Right;

constexpr uint32_t kNoFlags = 0;

// At 44100 Hz on a 44100 Hz ring the step is exactly 1.0: the sample is
// copied, scaled by the volume (8-bit: s x v; 16-bit: (s x v) >> 8, floor).
TEST(MixerCopy, UnitStepCopiesTheSampleScaled) {
  struct Case {
    int bits;
    std::vector<int> values;
    std::vector<int> expected;  // at side volume 80
  } cases[] = {
      {8, {0, 1, -1, 127, -128, 50}, {0, 80, -80, 10160, -10240, 4000}},
      {16, {0, 1000, -1000, 32767, -32768, 3}, {0, 312, -313, 10239, -10240, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    auto sample = MakeSample(c.bits, c.values, LoopType::Forward, 0, uint32_t(c.values.size()));
    auto ring = MakeRing(64);
    MmxMixer mixer(kNoFlags);
    Voice voice = PlayingVoice(sample.get(), 44100.0f, 80);
    ASSERT_EQ(mixer.MixVoice(&voice, ring.get(), int(c.values.size())), 1);
    EXPECT_EQ(voice.step, 1);
    EXPECT_EQ(voice.step_fraction, 0u);
    for (size_t i = 0; i < c.values.size(); ++i) {
      EXPECT_EQ(Left(*ring, int(i)), c.expected[i]) << "frame " << i;
      EXPECT_EQ(Right(*ring, int(i)), c.expected[i]) << "frame " << i;
    }
    EXPECT_EQ(voice.clock, int(c.values.size()));
    EXPECT_EQ(voice.position, 0u);  // looped back to the start
  }
}

// -128 at side volume 80 adds -10240; the ring saturates at -32768 instead
// of wrapping round.
TEST(MixerSaturation, VoicesOnOneFrameSaturate) {
  const int expected[] = {-10240, -20480, -30720, -32768, -32768};
  auto sample = MakeSample(8, {-128}, LoopType::Forward, 0, 1);
  auto ring = MakeRing(8);
  MmxMixer mixer(kNoFlags);
  for (int voices = 1; voices <= 5; ++voices) {
    Voice voice = PlayingVoice(sample.get(), 44100.0f, 80);
    mixer.MixVoice(&voice, ring.get(), 1);
    EXPECT_EQ(Left(*ring, 0), expected[voices - 1]) << voices << " voices";
  }
}

// Side volumes of 128 and more: exact products, clipped at full scale.
TEST(MixerSaturation, LoudSideVolumesGiveExactClippedProducts) {
  struct Case {
    int bits;
    int value;
    kernels::Filter filter;
    bool ramping;
    int volume;
    int expected;
  } cases[] = {
      {8, -128, kernels::Filter::Nearest, false, 256, -32768},
      {8, 127, kernels::Filter::Nearest, false, 200, 25400},
      {8, 127, kernels::Filter::Interpolated, true, 256, 32512},
      {8, -128, kernels::Filter::Nearest, false, 300, -32768},
      {16, 32767, kernels::Filter::Nearest, false, 256, 32767},
      {16, -32768, kernels::Filter::Interpolated, false, 256, -32768},
      {16, 20000, kernels::Filter::Nearest, false, 500, 32767},
      {16, 32767, kernels::Filter::Nearest, true, 256, 32511},  // byte-wise: lo -1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.bits << "-bit " << c.value << " x " << c.volume);
    auto sample = MakeSample(c.bits, {c.value, c.value});
    int16_t out[2] = {0, 0};
    kernels::Block block;
    block.out = out;
    block.frames = 1;
    block.step = 1 << 16;
    block.left = block.right = c.volume;
    kernels::MixBlock({sample->pcm->data, c.bits, 2}, c.filter, c.ramping, block);
    EXPECT_EQ(out[0], c.expected);
  }
}

// Panning 0..256 gives (left, right) gains; with volume 256 the targets are
// the gains themselves.
TEST(MixerPanning, GainPairs) {
  const struct {
    int panning;
    int left;
    int right;
  } cases[] = {{0, 256, 0},   {1, 256, 2},     {64, 256, 128}, {128, 256, 256},
               {192, 128, 256}, {255, 2, 256}, {256, 0, 256}};
  auto sample = MakeSample(8, {10, 10}, LoopType::Forward, 0, 2);
  auto ring = MakeRing(8);
  MmxMixer mixer(kNoFlags);
  for (const auto& c : cases) {
    Voice voice = PlayingVoice(sample.get(), 44100.0f, 256, c.panning);
    mixer.MixVoice(&voice, ring.get(), 1);
    EXPECT_EQ(voice.left_target, c.left) << "panning " << c.panning;
    EXPECT_EQ(voice.right_target, c.right) << "panning " << c.panning;
    // Volume 80: targets round towards zero.
    voice.SetVolume(80);
    mixer.MixVoice(&voice, ring.get(), 1);
    EXPECT_EQ(voice.left_target, c.left * 80 / 256) << "panning " << c.panning;
    EXPECT_EQ(voice.right_target, c.right * 80 / 256) << "panning " << c.panning;
  }
}

TEST(MixerStep, FrequencyToSixteenDotSixteen) {
  const struct {
    float frequency;
    int step;
    uint32_t fraction;
  } cases[] = {{44100.0f, 1, 0},    {22050.0f, 0, 32768}, {11025.0f, 0, 16384},
               {88200.0f, 2, 0},     {66150.0f, 1, 32768}, {0.0f, 0, 0},
               {-500.0f, 0, 0},      {8363.0f, 0, 12428}};
  auto sample = MakeSample(8, {1, 1}, LoopType::Forward, 0, 2);
  auto ring = MakeRing(8);
  MmxMixer mixer(kNoFlags);
  for (const auto& c : cases) {
    Voice voice = PlayingVoice(sample.get(), c.frequency, 64);
    mixer.MixVoice(&voice, ring.get(), 1);
    EXPECT_EQ(voice.step, c.step) << c.frequency;
    EXPECT_EQ(voice.step_fraction, c.fraction) << c.frequency;
  }
}

// A non-looped voice stops exactly at its length; a free-running one goes
// back to Free, and the rest of the call adds nothing.
TEST(MixerEnd, NonLoopedVoiceStopsAtItsLength) {
  auto sample = MakeSample(8, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  auto ring = MakeRing(32);
  MmxMixer mixer(kNoFlags);
  Voice voice = PlayingVoice(sample.get(), 44100.0f, 100);
  voice.state = VoiceState::FreeRunning;
  EXPECT_EQ(mixer.MixVoice(&voice, ring.get(), 16), 1);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(Left(*ring, i), (i + 1) * 100) << i;
  for (int i = 10; i < 16; ++i) EXPECT_EQ(Left(*ring, i), 0) << i;
  EXPECT_EQ(voice.sample, nullptr);
  EXPECT_EQ(voice.state, VoiceState::Free);
  EXPECT_EQ(voice.clock, 16);
  // Silent voices still advance their clock.
  EXPECT_EQ(mixer.MixVoice(&voice, ring.get(), 5), 0);
  EXPECT_EQ(voice.clock, 21);
}

TEST(MixerEnd, OwnedVoiceKeepsItsState) {
  auto sample = MakeSample(16, {100, 200});
  auto ring = MakeRing(8);
  MmxMixer mixer(kNoFlags);
  Voice voice = PlayingVoice(sample.get(), 22050.0f, 64);
  voice.state = VoiceState::Owned;
  mixer.MixVoice(&voice, ring.get(), 8);
  EXPECT_EQ(voice.sample, nullptr);
  EXPECT_EQ(voice.state, VoiceState::Owned);
}

// A frame-by-frame model of a looped or one-shot voice at a fixed volume,
// written independently of the block loop: mix at the position, step, then
// wrap, turn or stop once the position has reached the boundary.
std::vector<int> ReferenceMix(const Sample& sample, int64_t step, int volume, int frames,
                              uint64_t* final_position = nullptr) {
  std::vector<int> out(size_t(frames), 0);
  int64_t position = 0;
  bool playing = true;
  for (int i = 0; i < frames && playing; ++i) {
    const int64_t p = position >> 16;
    const int s = sample.bits == 8 ? int8_t(sample.pcm->data[p]) : sample.pcm->Samples16()[p];
    out[size_t(i)] = sample.bits == 8 ? s * volume : (s * volume) >> 8;
    position += step;
    const int64_t start = int64_t(sample.loop_start) << 16;
    const int64_t end = int64_t(sample.loop_end) << 16;
    switch (sample.loop_type) {
      case LoopType::None:
        playing = position < (int64_t(sample.length) << 16);
        break;
      case LoopType::Forward:
        if (position >= end) position -= end - start;
        break;
      case LoopType::PingPong:
        if ((step > 0 && position >= end) || (step < 0 && position <= start)) step = -step;
        break;
    }
  }
  if (final_position) *final_position = uint64_t(position);
  return out;
}

// Loops and one-shots, mixed at once and in pieces of every size: the
// output follows the frame model exactly, whatever the split. This also
// covers a pingpong voice whose call ends right at a turn, standing past the
// loop end when the next call begins.
TEST(MixerLoops, BlocksFollowTheFrameModel) {
  std::vector<int> values;
  for (int i = 0; i < 24; ++i) values.push_back((i * 37) % 200 - 100);
  const struct {
    LoopType loop;
    uint32_t start, end;
    float frequency;
  } cases[] = {
      {LoopType::Forward, 8, 24, 44100.0f},  {LoopType::Forward, 5, 17, 33075.0f},
      {LoopType::Forward, 0, 3, 110250.0f},  {LoopType::PingPong, 4, 20, 44100.0f},
      {LoopType::PingPong, 6, 11, 66150.0f}, {LoopType::PingPong, 0, 24, 30000.0f},
      {LoopType::PingPong, 2, 9, 150000.0f}, {LoopType::None, 0, 0, 51000.0f},
  };
  const int kFrames = 300;
  for (const auto& c : cases) {
    for (int bits : {8, 16}) {
      std::vector<int> scaled = values;
      if (bits == 16) for (int& v : scaled) v *= 250;
      auto sample = MakeSample(bits, scaled, c.loop, c.start, c.end);
      MmxMixer mixer(kNoFlags);
      Voice probe = PlayingVoice(sample.get(), c.frequency, 90);
      auto probe_ring = MakeRing(8);
      mixer.MixVoice(&probe, probe_ring.get(), 0);
      const int64_t step = (int64_t(probe.step) << 16) | probe.step_fraction;
      const std::vector<int> expected = ReferenceMix(*sample, step, 90, kFrames);
      for (int piece : {kFrames, 1, 7, 64}) {
        SCOPED_TRACE(::testing::Message() << "loop " << int(c.loop) << " " << c.start << ".."
                                          << c.end << " at " << c.frequency << " Hz, " << bits
                                          << "-bit, pieces of " << piece);
        auto ring = MakeRing(512);
        Voice voice = PlayingVoice(sample.get(), c.frequency, 90);
        for (int done = 0; done < kFrames; done += piece) {
          mixer.MixVoice(&voice, ring.get(), std::min(piece, kFrames - done));
          if (c.loop == LoopType::PingPong) {
            // A voice stands less than one step past the loop end.
            const int64_t at = (int64_t(voice.position) << 16) | voice.fraction;
            EXPECT_LT(at - (int64_t(c.end) << 16), step);
          }
        }
        for (int i = 0; i < kFrames; ++i) {
          ASSERT_EQ(Left(*ring, i), expected[size_t(i)]) << "frame " << i;
        }
      }
    }
  }
}

// The 16.16 step MixVoice sets for `frequency` on a 44100 Hz ring.
int64_t StepFor(const Sample& sample, float frequency) {
  Voice probe = PlayingVoice(&sample, frequency, 0);
  auto ring = MakeRing(8);
  MmxMixer(kNoFlags).MixVoice(&probe, ring.get(), 0);
  return (int64_t(probe.step) << 16) | probe.step_fraction;
}

// Pingpong loops (from frame 0 and from later frames) played in calls whose
// pitch changes from call to call, rising and dropping: the voice never
// falls silent, and every frame follows the frame model, which keeps the
// direction across calls, turns once the position has reached an end and
// reads nothing (0) before frame 0.
TEST(MixerLoops, PingPongWithAChangingStepFollowsTheFrameModel) {
  std::vector<int> values;
  for (int i = 0; i < 20; ++i) values.push_back(10 + (i * 7) % 90);
  const struct {
    uint32_t start, end;
  } loops[] = {{0, 20}, {0, 5}, {3, 17}, {6, 9}};
  const float pitches[][4] = {{70000.0f, 20000.0f, 50000.0f, 9000.0f},
                              {150000.0f, 30000.0f, 99000.0f, 44100.0f},
                              {44100.0f, 88200.0f, 22050.0f, 61000.0f}};
  const int pieces[] = {5, 3, 7, 11, 2, 13};
  for (const auto& loop : loops) {
    for (const auto& pitch : pitches) {
      SCOPED_TRACE(::testing::Message() << "loop " << loop.start << ".." << loop.end << " from "
                                        << pitch[0] << " Hz");
      auto sample = MakeSample(8, values, LoopType::PingPong, loop.start, loop.end);
      MmxMixer mixer(kNoFlags);
      auto ring = MakeRing(4096);
      Voice voice = PlayingVoice(sample.get(), pitch[0], 1);
      // The model.
      int64_t position = 0;
      int direction = 1;
      int frame = 0;
      for (int call = 0; call < 120; ++call) {
        const float frequency = pitch[call % 4];
        const int frames = pieces[call % 6];
        voice.SetFrequency(frequency);
        ASSERT_EQ(mixer.MixVoice(&voice, ring.get(), frames), 1) << "call " << call;
        ASSERT_NE(voice.sample, nullptr) << "fell silent in call " << call;
        const int64_t step = StepFor(*sample, frequency);
        for (int i = 0; i < frames; ++i, ++frame) {
          const int64_t p = position >> 16;
          const int expected = p >= 0 && p < int64_t(values.size()) ? values[size_t(p)] : 0;
          ASSERT_EQ(Left(*ring, frame), expected) << "call " << call << ", frame " << frame;
          position += direction * step;
          if ((direction > 0 && position >= (int64_t(loop.end) << 16)) ||
              (direction < 0 && position <= (int64_t(loop.start) << 16)))
            direction = -direction;
        }
      }
    }
  }
}

// A forward loop of length L wraps the position back by L at the loop end.
TEST(MixerLoops, ForwardLoopWrapsByItsLength) {
  auto sample = MakeSample(8, {1, 2, 3, 4, 5, 6, 7, 8}, LoopType::Forward, 4, 8);
  auto ring = MakeRing(32);
  MmxMixer mixer(kNoFlags);
  Voice voice = PlayingVoice(sample.get(), 44100.0f, 1);
  mixer.MixVoice(&voice, ring.get(), 14);
  const int expected[] = {1, 2, 3, 4, 5, 6, 7, 8, 5, 6, 7, 8, 5, 6};
  for (int i = 0; i < 14; ++i) EXPECT_EQ(Left(*ring, i), expected[i]) << i;
  EXPECT_EQ(voice.position, 6u);
}

// A pingpong voice turns at each end; the turning frame is not repeated and
// the position may stand past the end by less than one step.
TEST(MixerLoops, PingPongTurnsAtBothEnds) {
  auto sample = MakeSample(8, {1, 2, 3, 4, 5, 6}, LoopType::PingPong, 2, 5);
  auto ring = MakeRing(32);
  MmxMixer mixer(kNoFlags);
  Voice voice = PlayingVoice(sample.get(), 44100.0f, 1);
  mixer.MixVoice(&voice, ring.get(), 12);
  // Forward to the loop end (frame 5 = value 6 is past it), back from the
  // turn position 5, which reads value 6 once.
  const int expected[] = {1, 2, 3, 4, 5, 6, 5, 4, 3, 4, 5, 6};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(Left(*ring, i), expected[i]) << i;
  EXPECT_EQ(voice.direction, -1);
}

// With ramping on, a change from 0 to 80 moves one unit every second frame
// in blocks of at most 1.5 x the remaining distance (120, 30, 7, 1 frames)
// and is at the target from frame 158 on.
TEST(MixerRamp, ZeroToEighty) {
  auto sample = MakeSample(8, std::vector<int>(400, 1));
  auto ring = MakeRing(256);
  MmxMixer mixer(MmxMixer::kRampFlag);
  Voice voice = PlayingVoice(sample.get(), 44100.0f, 80);
  ASSERT_EQ(voice.left_current, 0);
  mixer.MixVoice(&voice, ring.get(), 200);
  const struct {
    int frame;
    int volume;
  } cases[] = {{0, 0},     {1, 0},     {2, 1},     {119, 59},  {120, 60},  {121, 60},
               {149, 74},  {150, 75},  {151, 75},  {156, 78},  {157, 79},  {158, 80},
               {159, 80},  {199, 80}};
  for (const auto& c : cases) {
    EXPECT_EQ(Left(*ring, c.frame), c.volume) << "frame " << c.frame;
    EXPECT_EQ(Right(*ring, c.frame), c.volume) << "frame " << c.frame;
  }
  for (int i = 1; i < 200; ++i) {
    const int change = Left(*ring, i) - Left(*ring, i - 1);
    ASSERT_TRUE(change == 0 || change == 1) << "frame " << i;
  }
  EXPECT_EQ(voice.left_current, 80);
  EXPECT_EQ(voice.right_current, 80);
}

TEST(MixerRamp, DownToZeroAndUnevenSides) {
  auto sample = MakeSample(8, std::vector<int>(400, 1));
  auto ring = MakeRing(256);
  MmxMixer mixer(MmxMixer::kRampFlag);
  Voice voice = PlayingVoice(sample.get(), 44100.0f, 80, 192);  // targets 40, 80
  voice.left_current = 80;
  voice.right_current = 0;
  mixer.MixVoice(&voice, ring.get(), 200);
  EXPECT_EQ(voice.left_current, 40);
  EXPECT_EQ(voice.right_current, 80);
  // Both sides move every second frame until each is at its target.
  EXPECT_EQ(Left(*ring, 0), 80);
  EXPECT_EQ(Left(*ring, 2), 79);
  EXPECT_EQ(Right(*ring, 2), 1);
  EXPECT_EQ(Left(*ring, 199), 40);
  EXPECT_EQ(Right(*ring, 199), 80);
  // Without the ramp flag the volumes jump straight to their targets.
  MmxMixer steady(kNoFlags);
  voice.SetPanning(0);
  steady.MixVoice(&voice, ring.get(), 1);
  EXPECT_EQ(voice.left_current, 80);
  EXPECT_EQ(voice.right_current, 0);
}

// A block that reaches the ring's last frame continues at its first; a loop
// end falling on the same frame is handled right after the wrap.
TEST(MixerRing, BlocksContinueAtTheRingStart) {
  const struct {
    LoopType loop;
    uint32_t loop_end;
    int expected[8];
  } cases[] = {
      {LoopType::None, 0, {1, 2, 3, 4, 5, 6, 7, 8}},
      {LoopType::Forward, 4, {1, 2, 3, 4, 1, 2, 3, 4}},  // loop end on the ring end
      {LoopType::Forward, 3, {1, 2, 3, 1, 2, 3, 1, 2}},
  };
  for (const auto& c : cases) {
    auto sample = MakeSample(8, {1, 2, 3, 4, 5, 6, 7, 8, 9}, c.loop, 0, c.loop_end);
    auto ring = MakeRing(16);
    MmxMixer mixer(kNoFlags);
    Voice voice = PlayingVoice(sample.get(), 44100.0f, 1);
    voice.clock = 12 + 16 * 3;  // ring frame 12
    mixer.MixVoice(&voice, ring.get(), 8);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Left(*ring, (12 + i) % 16), c.expected[i]) << i;
    for (int i = 4; i < 12; ++i) EXPECT_EQ(Left(*ring, i), 0) << i;
    EXPECT_EQ(voice.clock, 12 + 16 * 3 + 8);
  }
}

// Interpolation: a + 2 x (((b - a) x (f >> 1)) >> 16), each term floored.
TEST(MixerInterpolation, HandComputedValues) {
  const struct {
    int bits;
    int s0, s1;
    int volume;
    uint32_t fraction;
    int expected;
  } cases[] = {
      {8, 0, 100, 64, 0x4000, 1600},     // 6400 x 8192 >> 16 = 800, doubled
      {8, 0, 100, 64, 0xC000, 4800},
      {8, 0, -100, 64, 0x4000, -1600},
      {8, 10, 20, 80, 0x8000, 1200},     // exactly halfway
      {8, 127, -128, 127, 0xFFFF, -16257},  // d = -32385, (d x 32767) >> 16 = -16193
      {16, 1000, -1000, 80, 0x8000, -2}, // a = 312, b = -313, (-625 x 16384) >> 16 = -157
      {16, -32768, 32767, 127, 0x8000, -2},  // a = -16256, b = 16255
      {16, 500, 500, 100, 0x1234, 195},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.bits << "-bit " << c.s0 << " -> " << c.s1 << " at "
                                      << c.fraction);
    auto sample = MakeSample(c.bits, {c.s0, c.s1});
    for (bool ramping : {false, true}) {
      int16_t out[2] = {0, 0};
      kernels::Block block;
      block.out = out;
      block.frames = 1;
      block.position = c.fraction;
      block.left = block.right = c.volume;
      kernels::MixBlock({sample->pcm->data, c.bits, 4}, kernels::Filter::Interpolated, ramping,
                        block);
      EXPECT_EQ(out[0], c.expected) << (ramping ? "ramping" : "steady");
    }
  }
}

// The last frame interpolates towards the zeroed spare bytes past the data.
TEST(MixerInterpolation, LastFrameReadsTheSpareZeros) {
  auto sample = MakeSample(16, {0, 0, 0, 25600});
  auto ring = MakeRing(8);
  MmxMixer mixer(MmxMixer::kInterpolationFlag);
  Voice voice = PlayingVoice(sample.get(), 22050.0f, 256);  // step 0.5
  mixer.MixVoice(&voice, ring.get(), 8);
  EXPECT_EQ(Left(*ring, 6), 25600);
  EXPECT_EQ(Left(*ring, 7), 12800);
}

// The 16-bit nearest kernel multiplies byte-wise while ramping: a low byte
// of 0x80 or more counts as negative.
TEST(MixerKernels, SixteenBitRampingProductIsByteWise) {
  const struct {
    int value;
    int volume;
    int steady;
    int ramping;
  } cases[] = {
      {0x0180, 64, 96, 32},        // hi 1, lo -128: 64 - 32
      {0x017F, 64, 95, 95},        // lo 127 as it is
      {-1, 100, -1, -101},         // hi -1, lo -1: -100 + (-100 >> 8)
      {0x7FFF, 127, 16255, 16128}, // hi 127 x 127, lo -1: -1
      {-32768, 127, -16256, -16256},
      {0x1280, 80, 1480, 1400},
  };
  for (const auto& c : cases) {
    auto sample = MakeSample(16, {c.value, 0});
    for (bool ramping : {false, true}) {
      int16_t out[2] = {0, 0};
      kernels::Block block;
      block.out = out;
      block.frames = 1;
      block.left = block.right = c.volume;
      kernels::MixBlock({sample->pcm->data, 16, 4}, kernels::Filter::Nearest, ramping, block);
      EXPECT_EQ(out[0], ramping ? c.ramping : c.steady) << c.value << (ramping ? " ramping" : "");
    }
  }
}

// Voices that no real song makes must neither hang nor read outside their
// data: a zero step, loop points past the data, an empty loop, a position
// far past the end.
TEST(MixerRobustness, DegenerateVoicesStaySafe) {
  const struct {
    const char* what;
    LoopType loop;
    uint32_t start, end, length;
    float frequency;
    uint32_t position;
  } cases[] = {
      {"zero step", LoopType::Forward, 0, 4, 4, 0.0f, 2},
      {"loop past the data", LoopType::Forward, 2, 5000, 5000, 44100.0f, 0},
      {"empty forward loop", LoopType::Forward, 3, 3, 4, 44100.0f, 0},
      {"empty pingpong loop", LoopType::PingPong, 3, 3, 4, 70000.0f, 0},
      {"reversed loop", LoopType::PingPong, 3, 1, 4, 44100.0f, 0},
      {"huge step", LoopType::Forward, 0, 4, 4, 1e12f, 0},
      {"not a number", LoopType::Forward, 0, 4, 4, std::nanf(""), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto sample = MakeSample(8, {100, 100, 100, 100}, c.loop, c.start, c.end);
    sample->length = c.length;
    auto ring = MakeRing(64);
    for (uint32_t flags : {0u, 3u}) {
      MmxMixer mixer(flags);
      Voice voice = PlayingVoice(sample.get(), c.frequency, 64);
      voice.position = c.position;
      for (int call = 0; call < 4; ++call) mixer.MixVoice(&voice, ring.get(), 300);
      EXPECT_EQ(voice.clock, 1200);
    }
  }
}

TEST(MixerVoice, MixVoiceRefusesMissingOrMonoRings) {
  auto sample = MakeSample(8, {1});
  MmxMixer mixer;
  Voice voice = PlayingVoice(sample.get(), 44100.0f, 64);
  PcmBuffer mono(44100, 16, 16, 0, 1);
  EXPECT_EQ(mixer.MixVoice(&voice, nullptr, 4), 0);
  EXPECT_EQ(mixer.MixVoice(&voice, &mono, 4), 0);
  EXPECT_EQ(voice.clock, 0);
}

}  // namespace
}  // namespace audio
