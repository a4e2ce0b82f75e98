/*
 * Mixes one block of one voice into interleaved 16-bit stereo output. MixBlock maps sample width,
 * filter and ramping to one template instance. MixFrom checks the first and last read positions
 * and picks the unchecked Reader when every read is inside the data, or CheckedReader otherwise.
 * Mix walks the frames, scales each sample by the side volumes, adds with saturation, and writes
 * the advanced position and volumes back into the block.
 */
#include "audio/mix_kernels.h"

#include <algorithm>

namespace audio::kernels {
namespace {

inline int32_t Saturate16(int32_t value) { return std::clamp(value, -32768, 32767); }

// The nearest terms.
inline int32_t Term8(int32_t s, int32_t v) { return Saturate16(s * v); }
// Example: s = 1000 and v = 128 give 128000 >> 8 = 500. Negative products round towards minus
// infinity, so s = -1 and v = 1 give -1.
inline int32_t Term16(int32_t s, int32_t v) { return Saturate16((s * v) >> 8); }
// The 16-bit ramping kernel multiplies the two bytes separately; the low
// byte counts as signed, so samples with it at 0x80 or above come out v/256
// of a unit lower than Term16 would give.
inline int32_t Term16ByteWise(int32_t s, int32_t v) {
  const int32_t high = s >> 8;
  // Example: s = 0x0180 (384) and v = 256 give high 1 and low -128. The result is 256 + (-32768 >>
  // 8) = 128, where Term16 gives 384.
  const int32_t low = int8_t(s & 0xFF);
  return Saturate16(high * v + ((low * v) >> 8));
}

inline int32_t Interpolate(int32_t a, int32_t b, uint32_t fraction) {
  const int32_t difference = Saturate16(b - a);
  // Halving keeps the fraction within the signed 16-bit range, and the final doubling drops the
  // lowest bit. Example: a = 100, b = 300 and fraction 0x8000 give 2 x ((200 x 16384) >> 16) =
  // 100, so the result is 200.
  const int32_t half_fraction = int32_t(fraction >> 1);
  return Saturate16(a + 2 * ((difference * half_fraction) >> 16));
}

template <typename T>
struct Reader {
  const T* data;
  int32_t operator()(uint32_t p) const { return data[p]; }
};

template <typename T>
struct CheckedReader {
  const T* data;
  uint32_t readable;
  int32_t operator()(uint32_t p) const { return p < readable ? data[p] : 0; }
};

enum class Product { Eight, Sixteen, SixteenByteWise };

template <Product kProduct>
inline int32_t Term(int32_t s, int32_t v) {
  if constexpr (kProduct == Product::Eight) return Term8(s, v);
  if constexpr (kProduct == Product::Sixteen) return Term16(s, v);
  return Term16ByteWise(s, v);
}

template <Product kProduct, bool kInterpolate, bool kRamp, typename Read>
void Mix(const Read& read, Block& block) {
  int16_t* out = block.out;
  uint64_t position = block.position;
  // A negative step becomes its two's complement, so adding it moves the position backwards modulo
  // 2^64.
  const uint64_t step = uint64_t(block.step);
  int32_t left = block.left;
  int32_t right = block.right;
  for (int32_t k = 0; k < block.frames; ++k) {
    const uint32_t p = uint32_t(position >> 16);
    int32_t left_term;
    int32_t right_term;
    if constexpr (kInterpolate) {
      const int32_t s0 = read(p);
      const int32_t s1 = read(p + 1);
      const uint32_t fraction = uint32_t(position) & 0xFFFF;
      // Both samples are scaled by the volume and saturated before blending, so the blend works on
      // the clipped terms.
      left_term = Interpolate(Term<kProduct>(s0, left), Term<kProduct>(s1, left), fraction);
      right_term = Interpolate(Term<kProduct>(s0, right), Term<kProduct>(s1, right), fraction);
    } else {
      const int32_t s = read(p);
      left_term = Term<kProduct>(s, left);
      right_term = Term<kProduct>(s, right);
    }
    out[0] = int16_t(Saturate16(out[0] + left_term));
    out[1] = int16_t(Saturate16(out[1] + right_term));
    out += 2;
    position += step;
    if constexpr (kRamp) {
      // Volumes move after odd frames, and once more after an odd last frame. Example: 5 frames
      // move after frames 1 and 3 and again at the end, 3 moves in all; 4 frames move twice.
      if (k & 1) {
        left += block.left_ramp;
        right += block.right_ramp;
      }
    }
  }
  if constexpr (kRamp) {
    if (block.frames & 1) {
      left += block.left_ramp;
      right += block.right_ramp;
    }
  }
  block.position = position;
  block.left = left;
  block.right = right;
}

template <typename T, Product kProduct, bool kInterpolate, bool kRamp>
void MixFrom(const SampleSource& source, Block& block) {
  const T* data = static_cast<const T*>(source.data);
  // Positions are monotonic within a block, so checking both ends tells
  // whether every read (including p + 1) stays inside the data.
  const uint32_t first = uint32_t(block.position >> 16);
  const uint32_t last =
      uint32_t((block.position + uint64_t(block.step) * uint64_t(block.frames - 1)) >> 16);
  // readable >= 2 keeps readable - 2 from wrapping. The direction test catches a block whose
  // positions wrap between its two ends.
  const bool inside = source.readable >= 2 && first <= source.readable - 2 &&
                      last <= source.readable - 2 &&
                      (block.step >= 0 ? first <= last : first >= last);
  if (inside) {
    Mix<kProduct, kInterpolate, kRamp>(Reader<T>{data}, block);
  } else {
    Mix<kProduct, kInterpolate, kRamp>(CheckedReader<T>{data, source.readable}, block);
  }
}

}  // namespace

void MixBlock(const SampleSource& source, Filter filter, bool ramping, Block& block) {
  // An empty block, a null source, or a width other than 8 or 16 leaves the block untouched.
  if (block.frames <= 0 || source.data == nullptr) return;
  const bool interpolate = filter == Filter::Interpolated;
  if (source.bits == 8) {
    if (interpolate) {
      ramping ? MixFrom<int8_t, Product::Eight, true, true>(source, block)
              : MixFrom<int8_t, Product::Eight, true, false>(source, block);
    } else {
      ramping ? MixFrom<int8_t, Product::Eight, false, true>(source, block)
              : MixFrom<int8_t, Product::Eight, false, false>(source, block);
    }
  } else if (source.bits == 16) {
    if (interpolate) {
      ramping ? MixFrom<int16_t, Product::Sixteen, true, true>(source, block)
              : MixFrom<int16_t, Product::Sixteen, true, false>(source, block);
    } else {
      // Only nearest 16-bit mixing with ramping uses the byte-wise product; interpolated 16-bit
      // mixing keeps the plain one.
      ramping ? MixFrom<int16_t, Product::SixteenByteWise, false, true>(source, block)
              : MixFrom<int16_t, Product::Sixteen, false, false>(source, block);
    }
  }
}

}  // namespace audio::kernels
