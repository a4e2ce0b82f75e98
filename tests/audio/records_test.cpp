// PCM buffers and the voice operations the replay engine calls.
#include <gtest/gtest.h>

#include <algorithm>

#include "audio/pcm_buffer.h"
#include "audio/voice.h"
#include "tests/audio/fixtures.h"

namespace audio {
namespace {

using testing::MakeSample;

// bytes_per_frame is bits / 8 times channels even where no data is made (24-bit stereo: 3 x 2 = 6;
// 12-bit mono: 1). Here only 8, 16 and 32 bits with a positive frame count get data, e.g. 5500
// stereo 16-bit frames: 5500 x 4 = 22000 bytes.
TEST(PcmBuffer, SizesAndTheZeroedSpareBytes) {
  const struct {
    int bits, frames, stereo;
    int data_size, bytes_per_frame;
  } cases[] = {
      {8, 100, 0, 100, 1},   {16, 100, 0, 200, 2}, {16, 5500, 1, 22000, 4},
      {32, 10, 1, 80, 8},    {24, 100, 1, 0, 6},   {12, 100, 0, 0, 1},
      {16, 0, 1, 0, 4},      {16, -5, 1, 0, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.bits << " bits, " << c.frames << " frames");
    PcmBuffer buffer(44100, c.frames, c.bits, c.stereo, 0);
    EXPECT_EQ(buffer.data_size, c.data_size);
    EXPECT_EQ(buffer.channels, c.stereo + 1);
    EXPECT_EQ(buffer.bytes_per_frame, c.bytes_per_frame);
    // With no data the pointer must be null, so the zero check below is skipped.
    if (c.data_size == 0) {
      EXPECT_EQ(buffer.data, nullptr);
      continue;
    }
    ASSERT_NE(buffer.data, nullptr);
    const uint8_t* begin = buffer.data;
    // The check runs kPcmSpareBytes past data_size, so the spare tail after the frames must be
    // zeroed as well.
    const uint8_t* end = begin + c.data_size + PcmBuffer::kPcmSpareBytes;
    EXPECT_TRUE(std::all_of(begin, end, [](uint8_t b) { return b == 0; }));
  }
}

TEST(PcmBuffer, CopiesAreRefusedIntoRingsAndAcrossFormats) {
  // Sixteen stereo 16-bit frames, so sample k of the ring holds k + 1, from 1 to 32.
  PcmBuffer ring(44100, 16, 16, 1, 1);
  for (int i = 0; i < 32; ++i) ring.Samples16()[i] = int16_t(i + 1);
  PcmBuffer out(44100, 8, 16, 1, 0);
  PcmBuffer other_ring(44100, 8, 16, 1, 1);
  PcmBuffer eight_bit(44100, 8, 8, 1, 0);
  PcmBuffer mono(44100, 8, 16, 0, 0);
  EXPECT_EQ(CopyFrames(ring, 0, other_ring, 0, 4), 0);
  EXPECT_EQ(CopyFrames(ring, 0, eight_bit, 0, 4), 0);
  EXPECT_EQ(CopyFrames(ring, 0, mono, 0, 4), 0);
  EXPECT_EQ(CopyFrames(ring, 14, out, 0, 4), 0);  // past the source's end
  EXPECT_EQ(CopyFrames(ring, 0, out, 6, 4), 0);   // past the destination's end
  // None of the refused copies may have written a byte.
  EXPECT_TRUE(std::all_of(out.data, out.data + out.data_size, [](uint8_t b) { return b == 0; }));
  // Frames 12 to 15 land at frames 2 to 5 of out. Frame 12's left sample is index 24 and holds 25,
  // which goes to index 4; frame 15's right sample, 32, goes to index 11.
  ASSERT_EQ(CopyFrames(ring, 12, out, 2, 4), 1);
  EXPECT_EQ(out.Samples16()[4], 25);
  EXPECT_EQ(out.Samples16()[11], 32);
}

TEST(VoiceOperations, ResetStartStopAndPosition) {
  auto sample = MakeSample(8, {1, 2, 3, 4});
  Voice voice;
  voice.clock = 500;
  voice.left_target = 30;
  voice.direction = -1;
  ASSERT_EQ(voice.Start(sample.get()), 1);
  EXPECT_EQ(voice.sample, sample.get());
  EXPECT_EQ(voice.volume, 256);
  EXPECT_EQ(voice.direction, 1);
  EXPECT_EQ(voice.clock, 500);       // kept
  EXPECT_EQ(voice.left_target, 30);  // kept

  voice.SetPosition(3);
  EXPECT_EQ(voice.sample, sample.get());
  EXPECT_EQ(voice.position, 3u);
  voice.SetPosition(4);  // at the length: silent
  EXPECT_EQ(voice.sample, nullptr);

  voice.Start(sample.get());
  voice.Stop();
  EXPECT_EQ(voice.sample, nullptr);
  EXPECT_EQ(voice.volume, 0);

  // Samples without data reset the voice instead of starting it.
  Sample empty;
  auto no_data = MakeSample(8, {});
  voice.SetPanning(20);
  voice.left_current = 9;
  // A null pointer, a default Sample and one made from no values must each make Start return 0 and
  // reset the voice.
  const Sample* bad_samples[] = {nullptr, &empty, no_data.get()};
  for (const Sample* bad : bad_samples) {
    // The clock is set again on each pass, so every rejected Start must reset it by itself.
    voice.clock = 77;
    EXPECT_EQ(voice.Start(bad), 0);
    EXPECT_EQ(voice.sample, nullptr);
    EXPECT_EQ(voice.clock, -1);
    EXPECT_EQ(voice.panning, 128);
    EXPECT_EQ(voice.left_current, 0);
  }
}

}  // namespace
}  // namespace audio
