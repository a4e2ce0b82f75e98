// The four-frames-a-step kernels against the plain ones: the same output
// frames, position and volumes, bit for bit, on random voices.
#include "audio/mix_kernels_sse2.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace audio::kernels {
namespace {

struct RandomBlock {
  int bits;
  bool ramping;
  Filter filter;
  std::vector<uint8_t> data;  // the sample bytes
  uint32_t readable;          // frames
  Block block;
  std::vector<int16_t> out;
};

// Sample values favour the extremes, where saturation and the signed
// products show; volumes mostly within 0..256 (the wide paths, with 0..127
// and 128..256 taking different 16-bit products), sometimes beyond or below
// it (the plain path); output frames sometimes near full
// scale so the final addition saturates.
RandomBlock MakeRandomBlock(std::mt19937& random) {
  auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  RandomBlock r;
  r.bits = pick(0, 1) ? 16 : 8;
  r.ramping = pick(0, 1) == 1;
  r.filter = pick(0, 7) == 0 ? Filter::Nearest : Filter::Interpolated;
  const int length = pick(2, 300);
  r.data.resize(size_t(length) * size_t(r.bits / 8));
  for (auto& byte : r.data) {
    const int kind = pick(0, 5);
    byte = kind == 0 ? 0x80 : kind == 1 ? 0x7F : kind == 2 ? 0xFF : uint8_t(pick(0, 255));
  }
  r.readable = uint32_t(length);

  Block& b = r.block;
  b.frames = pick(0, 70);
  const int step_kind = pick(0, 5);
  if (step_kind == 0) {
    b.step = 0;
  } else if (step_kind == 1) {
    b.step = int64_t(pick(1, 8)) << 16;  // whole steps
  } else {
    b.step = pick(1, 3 * 65536);
  }
  if (pick(0, 2) == 0) b.step = -b.step;
  // Mostly blocks that stay inside the data; some that run off either end.
  const int64_t span = (std::abs(b.step) * std::max(b.frames - 1, 0)) >> 16;
  const int64_t start_frame =
      pick(0, 9) == 0 ? pick(0, length - 1)
      : b.step >= 0   ? pick(0, int(std::max<int64_t>(0, length - 2 - span)))
                      : pick(int(std::min<int64_t>(length - 2, span + 1)), length - 2);
  b.position = (uint64_t(start_frame) << 16) | uint64_t(pick(0, 65535));
  const int volume_kind = pick(0, 9);
  auto volume = [&] {
    return volume_kind == 0   ? pick(-300, 40000)
           : volume_kind == 1 ? pick(250, 256)
           : volume_kind == 2 ? pick(120, 135)  // about the 16-bit shifted limit
           : volume_kind == 3 ? pick(0, 80)      // the program's own range
                              : pick(0, 256);
  };
  b.left = volume();
  b.right = volume();
  b.left_ramp = pick(-1, 1);
  b.right_ramp = pick(-1, 1);
  r.out.resize(size_t(b.frames) * 2 + 16);
  for (auto& value : r.out) value = int16_t(pick(0, 3) == 0 ? pick(-32768, 32767) : pick(-3000, 3000));
  return r;
}

TEST(MixKernelsSse2, AgreeWithThePlainKernelsOnRandomVoices) {
  if (!HaveSse2Kernels()) GTEST_SKIP() << "this build has no SSE2 kernels";
  std::mt19937 random(20261213);
  for (int n = 0; n < 40000; ++n) {
    RandomBlock r = MakeRandomBlock(random);
    // A sample buffer with spare room after the readable frames, as the
    // loader allocates it, so any read the kernels make is in memory.
    std::vector<uint8_t> memory(r.data.size() + 64, 0);
    std::memcpy(memory.data(), r.data.data(), r.data.size());
    const SampleSource source{memory.data(), r.bits, r.readable};

    std::vector<int16_t> plain_out = r.out;
    std::vector<int16_t> wide_out = r.out;
    Block plain = r.block;
    Block wide = r.block;
    plain.out = plain_out.data();
    wide.out = wide_out.data();
    MixBlock(source, r.filter, r.ramping, plain);
    MixBlockSse2(source, r.filter, r.ramping, wide);

    SCOPED_TRACE(testing::Message() << "block " << n << ": bits " << r.bits << ", ramping "
                                    << r.ramping << ", frames " << r.block.frames << ", step "
                                    << r.block.step << ", volumes " << r.block.left << "/"
                                    << r.block.right);
    ASSERT_EQ(wide_out, plain_out);
    ASSERT_EQ(wide.position, plain.position);
    ASSERT_EQ(wide.left, plain.left);
    ASSERT_EQ(wide.right, plain.right);
  }
}

}  // namespace
}  // namespace audio::kernels
