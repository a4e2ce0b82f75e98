// Every test module renders through the mixer and the device's refill, and
// the sound it makes is there: no module is silent, and the song keeps its
// time (one refill's worth of frames per refill).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "audio/mixer.h"
#include "audio/sound_device.h"
#include "music/xm_player.h"
#include "platform/platform.h"
#include "tests/music/xm_builder.h"
#include "tests/support/test_data.h"

namespace music {
namespace {

TEST(Render, EveryTestModuleMakesSound) {
  KAVLAN_REQUIRE_TEST_DATA("xm");
  platform::SelectBackend(platform::Backend::Headless);
  const char* modules[] = {
      "ArpSlide_old.xm", "OffsetRange.xm", "PanSlideMem.xm", "PatLoop-Break.xm",
      "PatternDelaysRetrig.xm", "Porta-LinkMem_old.xm", "SetEnvPos.xm", "TonePortamentoMemory.xm",
      "VibratoWaveforms.xm", "delay2.xm", "envretrig.xm", "key_off.xm",
      "pattern_jump_ft2_break.xm", "powermanga_music_menu.xm", "zb-tnt.xm",
  };
  for (const char* name : modules) {
    SCOPED_TRACE(name);
    XmPlayer player;
    ASSERT_NE(player.LoadFile(test::TestDataPath(name).c_str()), 0);
    audio::MmxMixer mixer;
    audio::WaveOutDevice device(60, 33000, 6, &mixer);
    audio::PcmBuffer buffer(44100, 5500, 16, 1, 0);
    player.SetMasterVolume(10);
    ASSERT_EQ(device.Attach(&player), 1);
    int peak = 0;
    for (int refill = 0; refill < 40; ++refill) {  // 5 seconds
      ASSERT_EQ(device.Refill(&buffer, 5500), 1);
      const int16_t* samples = buffer.Samples16();
      for (int i = 0; i < 5500 * 2; ++i) peak = std::max(peak, std::abs(int(samples[i])));
      EXPECT_GE(player.channel_voices[0]->clock, device.mixed_end());
    }
    EXPECT_GT(peak, 0);
  }
}

}  // namespace
}  // namespace music
