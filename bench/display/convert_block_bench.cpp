// Frame presentation cost: converting the 400 x 300 frame into a mode's back
// buffer at each depth, against a plain copy of the frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/support/frame_copy.h"
#include "display/convert_block.h"

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;

std::vector<uint32_t> Frame() {
  std::vector<uint32_t> frame(kWidth * kHeight);
  // Each pixel gets a value scattered from its index and masked to 24 bits, so its top byte is
  // always 0.
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = uint32_t(i * 2654435761u) & 0x00FFFFFF;
  return frame;
}

void BM_PlainFrameCopy(benchmark::State& state) {
  const std::vector<uint32_t> frame = Frame();
  std::vector<uint32_t> surface(frame.size());
  const bench_support::FrameCopyRatio ratio(state);
  for (auto _ : state) {
    std::memcpy(surface.data(), frame.data(), frame.size() * 4);
    // ClobberMemory keeps the copy from being dropped as unused.
    benchmark::ClobberMemory();
  }
  // Counts the 32-bit source frame, the same as the conversions do, so throughputs compare
  // directly.
  state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 4);
}
BENCHMARK(BM_PlainFrameCopy);

// state.range(0): the destination depth.
void BM_ConvertBlock(benchmark::State& state) {
  const int bpp = int(state.range(0));
  const std::vector<uint32_t> frame = Frame();
  // The surface is packed tightly: at 24 bits a row is 400 x 3 = 1200 bytes.
  std::vector<uint8_t> surface(size_t(kWidth) * kHeight * (bpp / 8));
  display::ConversionRecord r;
  r.destination_width = kWidth;
  r.destination_height = kHeight;
  r.destination_bits_per_pixel = bpp;
  r.destination_pitch = kWidth * (bpp / 8);
  r.source_width = kWidth;
  r.source_height = kHeight;
  r.source_bits_per_pixel = 32;
  r.source_pitch = kWidth * 4;
  r.source_pixels = reinterpret_cast<const uint8_t*>(frame.data());
  r.destination_pixels = surface.data();
  r.rect_width = kWidth;
  // The rectangle is the whole frame, so each iteration converts every pixel.
  r.rect_height = kHeight;
  const bench_support::FrameCopyRatio ratio(state);
  for (auto _ : state) {
    display::ConvertBlock(r);
    benchmark::ClobberMemory();
  }
  // Counted as source bytes, so every depth reports the same amount of work.
  state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 4);
}
// Runs once each at 32, 24 and 16 bits per pixel.
BENCHMARK(BM_ConvertBlock)->Arg(32)->Arg(24)->Arg(16);

}  // namespace
