// Effects with state across ticks: multi-retrig, tremor, E9x retrigger, note
// delay, and the hand-off of a replaced note to a fading-out voice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/mixer.h"
#include "audio/sound_device.h"
#include "music/xm_player.h"
#include "platform/platform.h"
#include "tests/music/xm_builder.h"

namespace music {
namespace {

using test::Cell;
using test::Row;

struct Harness {
  explicit Harness(const std::vector<Row>& rows, int speed) {
    test::XmBuilder b;
    b.speed = speed;
    b.patterns = {rows};
    b.patterns[0].resize(8);
    b.instruments = {test::SimpleInstrument()};
    const auto bytes = b.Build();
    player.Load(bytes.data(), int32_t(bytes.size()));
    for (int i = 0; i < audio::MusicSource::kMaxChannels; ++i) player.channel_voices[i] = &voices[i];
    player.SetMasterVolume(10);
    player.Restart();
    for (int i = 1; i < speed; ++i) player.Tick();  // the lead-in before the first row
  }
  XmPlayer player;
  audio::Voice voices[audio::MusicSource::kMaxChannels];
};

TEST(Effects, MultiRetrigVolumeChanges) {
  const int expected[16] = {32, 31, 30, 28, 24, 16, 21, 16, 32, 33, 34, 36, 40, 48, 48, 64};
  for (int change = 0; change < 16; ++change) {
    SCOPED_TRACE(change);
    // Volume 32 from the volume column; R with interval 1 retriggers on the row.
    Harness h({Row{Cell{49, 1, 0x30, 0x1B, uint8_t(change << 4 | 1)}}}, 6);
    h.player.Tick();
    EXPECT_EQ(h.player.channel(0).volume, change == 0 ? 32 : expected[change]);
  }
}

// T12: on for 2 ticks, off for 3, counted from the trigger.
TEST(Effects, TremorSilencesInTurns) {
  Harness h({Row{Cell{49, 1, 0, 0x1D, 0x12}}}, 12);
  std::string sounding;
  for (int tick = 0; tick < 12; ++tick) {
    h.player.Tick();
    sounding += h.voices[0].volume > 0 ? '1' : '0';
  }
  EXPECT_EQ(sounding, "111000110001");
}

TEST(Effects, RetriggerEveryXTicks) {
  struct Case {
    int x;
    const char* retriggered;  // ticks 1..5 of the row
  } cases[] = {{1, "11111"}, {2, "01010"}, {3, "00100"}, {6, "00000"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    Harness h({Row{Cell{49, 1, 0, 0x0E, uint8_t(0x90 | c.x)}}}, 6);
    h.player.Tick();
    std::string seen;
    for (int tick = 1; tick < 6; ++tick) {
      h.voices[0].position = 1000;  // a retrigger starts the sample again
      h.player.Tick();
      seen += h.voices[0].position == 0 ? '1' : '0';
    }
    EXPECT_EQ(seen, c.retriggered);
  }
}

TEST(Effects, NoteDelayTriggersOnItsTick) {
  Harness h({Row{Cell{49, 1, 0, 0x0E, 0xD3}}}, 6);
  for (int tick = 0; tick < 6; ++tick) {
    h.player.Tick();
    EXPECT_EQ(h.player.channel(0).playing, tick >= 3 ? 1 : 0) << tick;
  }
}

// A note replaced while it sounds goes on in a fading-out copy when the mixer
// ramps volumes, and is cut when it does not.
TEST(Effects, ReplacedNoteFadesOutOnASpareVoice) {
  platform::SelectBackend(platform::Backend::Headless);
  for (uint32_t flags : {audio::MmxMixer::kRampFlag | audio::MmxMixer::kInterpolationFlag,
                         audio::MmxMixer::kInterpolationFlag}) {
    SCOPED_TRACE(flags);
    test::XmBuilder b;
    b.speed = 1;
    b.patterns = {{Row{Cell{49, 1}}, Row{Cell{61, 1}}, Row{}, Row{}}};
    b.instruments = {test::SimpleInstrument()};
    const auto bytes = b.Build();
    XmPlayer player;
    ASSERT_NE(player.Load(bytes.data(), int32_t(bytes.size())), 0);
    audio::MmxMixer mixer(flags);
    audio::WaveOutDevice device(60, 33000, 6, &mixer);
    ASSERT_EQ(device.Attach(&player), 1);
    player.Tick();  // row 0: the first note
    ASSERT_EQ(device.FindVoiceInState(audio::VoiceState::FadingOut), nullptr);
    player.Tick();  // row 1: the second note replaces it
    const audio::Voice* fading = device.FindVoiceInState(audio::VoiceState::FadingOut);
    if (mixer.IsRampEnabled()) {
      ASSERT_NE(fading, nullptr);
      EXPECT_EQ(fading->volume, 0);
      EXPECT_EQ(fading->sample, player.channel_voices[0]->sample);
    } else {
      EXPECT_EQ(fading, nullptr);
    }
  }
}

}  // namespace
}  // namespace music
