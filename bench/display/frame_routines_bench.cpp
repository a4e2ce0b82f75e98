// The 2D routines over the 400 x 300 frame. Each reports "frame_copies": its
// processor time per frame as a multiple of a plain copy of the frame (memcpy
// of 480000 bytes) measured right after it, so that the ratio holds on a busy
// machine.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "bench/support/frame_copy.h"
#include "display/frame_routines.h"

namespace {

using display::Picture;

constexpr int kWidth = 400, kHeight = 300;

Picture Frame(uint32_t seed) {
  Picture picture;
  picture.width = kWidth;
  picture.height = kHeight;
  picture.bits_per_pixel = 32;
  picture.owned_pixels = std::make_unique<uint8_t[]>(kWidth * kHeight * 4);
  picture.pixels = picture.owned_pixels.get();
  for (int i = 0; i < kWidth * kHeight; ++i) picture.Pixels32()[i] = seed * 2654435761u * (i + 1);
  return picture;
}

// Routines with an SSE2 kernel run twice: sse2:0 the plain loops, sse2:1 the
// vector kernels.
template <class Draw>
void RunFrames(benchmark::State& state, Draw draw) {
  const bench_support::FrameCopyRatio ratio(state);
  for (auto _ : state) {
    draw();
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 4);
}

void BM_PlainCopy(benchmark::State& state) {
  const Picture source = Frame(1);
  Picture frame = Frame(2);
  RunFrames(state, [&] { std::memcpy(frame.pixels, source.pixels, kWidth * kHeight * 4); });
}
BENCHMARK(BM_PlainCopy);

void BM_CopyPicture(benchmark::State& state) {
  const Picture source = Frame(1);
  Picture frame = Frame(2);
  RunFrames(state, [&] { display::CopyPicture(source, frame, 0, 0); });
}
BENCHMARK(BM_CopyPicture);

void BM_AddPicture(benchmark::State& state) {
  display::vector_kernels = state.range(0) != 0;
  const Picture source = Frame(1);
  Picture frame = Frame(2);
  RunFrames(state, [&] { display::AddPicture(source, frame, 0, 0); });
}
BENCHMARK(BM_AddPicture)->ArgName("sse2")->Arg(0)->Arg(1);

void BM_AddColour(benchmark::State& state) {
  display::vector_kernels = state.range(0) != 0;
  Picture frame = Frame(2);
  RunFrames(state, [&] { display::AddColour(frame, 1, 2, 3); });
}
BENCHMARK(BM_AddColour)->ArgName("sse2")->Arg(0)->Arg(1);

void BM_SubtractColour(benchmark::State& state) {
  display::vector_kernels = state.range(0) != 0;
  Picture frame = Frame(2);
  RunFrames(state, [&] { display::SubtractColour(frame, 1, 2, 3); });
}
BENCHMARK(BM_SubtractColour)->ArgName("sse2")->Arg(0)->Arg(1);

void BM_CrossFade(benchmark::State& state) {
  display::vector_kernels = state.range(0) != 0;
  const Picture source = Frame(1);
  Picture frame = Frame(2);
  RunFrames(state, [&] {
    display::CrossFade(source, frame, 0, 0, kWidth, kHeight, 0, 0, 200, 128, 40, frame);
  });
}
BENCHMARK(BM_CrossFade)->ArgName("sse2")->Arg(0)->Arg(1);

// A 256 x 256 source tiled over the frame, as the parts do with textures.
void BM_CrossFadeTiled(benchmark::State& state) {
  display::vector_kernels = state.range(0) != 0;
  Picture source = Frame(1);
  source.width = source.height = 256;
  Picture frame = Frame(2);
  RunFrames(state, [&] {
    display::CrossFade(source, frame, 0, 0, kWidth, kHeight, 100, 50, 200, 128, 40, frame);
  });
}
BENCHMARK(BM_CrossFadeTiled)->ArgName("sse2")->Arg(0)->Arg(1);

void BM_FillBytes(benchmark::State& state) {
  Picture frame = Frame(2);
  display::block_fill = int(state.range(0));
  RunFrames(state, [&] { display::FillBytes(frame.pixels, 0, kWidth * kHeight * 4); });
}
BENCHMARK(BM_FillBytes)->Arg(0)->Arg(1);

}  // namespace
