#include "audio/mix_kernels_sse2.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace audio::kernels {

#if defined(__SSE2__)

namespace {

// Side volumes for which the wide products need no 32-bit intermediate:
// s x v of an 8-bit sample and (s x v) >> 8 of a 16-bit one stay within
// -32768..32767, so their saturation never acts and 16-bit lanes hold them.
constexpr int32_t kWideVolumeLimit = 256;
// Side volumes up to this one fit in 16 bits after a shift by 8, so the
// 16-bit term (s x v) >> 8 is one signed high multiply by v x 256.
constexpr int32_t kShiftedVolumeLimit = 127;

// The samples s(p) and s(p + 1) of four frames, as eight 16-bit lanes
// s0(p0), s0(p0 + 1), s1(p1), s1(p1 + 1), ...
inline __m128i LoadPairs8(const int8_t* data, uint32_t p0, uint32_t p1, uint32_t p2,
                          uint32_t p3) {
  uint16_t w[4];
  std::memcpy(&w[0], data + p0, 2);
  std::memcpy(&w[1], data + p1, 2);
  std::memcpy(&w[2], data + p2, 2);
  std::memcpy(&w[3], data + p3, 2);
  const uint64_t packed = uint64_t(w[0]) | uint64_t(w[1]) << 16 | uint64_t(w[2]) << 32 |
                          uint64_t(w[3]) << 48;
  const __m128i bytes = _mm_cvtsi64_si128(int64_t(packed));
  // Each byte twice in a lane, then an arithmetic shift: the signed sample.
  return _mm_srai_epi16(_mm_unpacklo_epi8(bytes, bytes), 8);
}

inline __m128i LoadPairs16(const int16_t* data, uint32_t p0, uint32_t p1, uint32_t p2,
                           uint32_t p3) {
  int32_t w[4];
  std::memcpy(&w[0], data + p0, 4);
  std::memcpy(&w[1], data + p1, 4);
  std::memcpy(&w[2], data + p2, 4);
  std::memcpy(&w[3], data + p3, 4);
  return _mm_setr_epi32(w[0], w[1], w[2], w[3]);
}

// The nearest terms of a lane of samples and one of volumes (0..256); with
// kShifted, the volumes are held as v x 256 (v up to 127), for 16 bits only.
template <int kBits, bool kShifted>
inline __m128i Terms(__m128i samples, __m128i volumes) {
  if constexpr (kBits == 8) {
    return _mm_mullo_epi16(samples, volumes);
  } else if constexpr (kShifted) {
    // (s x v x 256) >> 16 = (s x v) >> 8.
    return _mm_mulhi_epi16(samples, volumes);
  } else {
    // Bits 8..23 of the 32-bit product: the product shifted right by 8.
    const __m128i low = _mm_mullo_epi16(samples, volumes);
    const __m128i high = _mm_mulhi_epi16(samples, volumes);
    return _mm_or_si128(_mm_slli_epi16(high, 8), _mm_srli_epi16(low, 8));
  }
}

// `groups` steps of four frames, every read inside the data and every
// volume within 0..kWideVolumeLimit. Lanes are left, right of frame 0,
// left, right of frame 1, ..., as in the output.
template <int kBits, bool kRamp, bool kShifted = false>
void MixWide(const void* source_data, Block& block, int32_t groups) {
  using T = std::conditional_t<kBits == 8, int8_t, int16_t>;
  const T* data = static_cast<const T*>(source_data);
  int16_t* out = block.out;
  uint64_t position = block.position;
  const uint64_t step = uint64_t(block.step);
  const int32_t left = block.left;
  const int32_t right = block.right;
  const int32_t left_ramp = kRamp ? block.left_ramp : 0;
  const int32_t right_ramp = kRamp ? block.right_ramp : 0;

  // Frames 2 and 3 of a step come after one ramp move, the next step after
  // two. Shifted volumes move by 256 a unit.
  const int32_t unit = kShifted ? 256 : 1;
  const int32_t l0 = left * unit, r0 = right * unit;
  const int32_t l1 = (left + left_ramp) * unit, r1 = (right + right_ramp) * unit;
  const int32_t dl = 2 * left_ramp * unit, dr = 2 * right_ramp * unit;
  __m128i volumes = _mm_setr_epi16(int16_t(l0), int16_t(r0), int16_t(l0), int16_t(r0),
                                   int16_t(l1), int16_t(r1), int16_t(l1), int16_t(r1));
  const __m128i volume_step = _mm_setr_epi16(int16_t(dl), int16_t(dr), int16_t(dl), int16_t(dr),
                                             int16_t(dl), int16_t(dr), int16_t(dl), int16_t(dr));
  // The 16-bit fractions of the four frames, each for both sides; they move
  // by four steps modulo 2^16 per group, as the low bits of the position do.
  const uint16_t f0 = uint16_t(position);
  const uint16_t f1 = uint16_t(position + step);
  const uint16_t f2 = uint16_t(position + 2 * step);
  const uint16_t f3 = uint16_t(position + 3 * step);
  __m128i fractions = _mm_setr_epi16(int16_t(f0), int16_t(f0), int16_t(f1), int16_t(f1),
                                     int16_t(f2), int16_t(f2), int16_t(f3), int16_t(f3));
  const __m128i fraction_step = _mm_set1_epi16(int16_t(uint16_t(4 * step)));

  for (int32_t g = 0; g < groups; ++g) {
    const uint32_t p0 = uint32_t(position >> 16);
    const uint32_t p1 = uint32_t((position + step) >> 16);
    const uint32_t p2 = uint32_t((position + 2 * step) >> 16);
    const uint32_t p3 = uint32_t((position + 3 * step) >> 16);
    position += 4 * step;
    __m128i pairs;
    if constexpr (kBits == 8) {
      pairs = LoadPairs8(data, p0, p1, p2, p3);
    } else {
      pairs = LoadPairs16(data, p0, p1, p2, p3);
    }
    // s(p) and s(p + 1) of each frame, once for each side.
    const __m128i first =
        _mm_shufflehi_epi16(_mm_shufflelo_epi16(pairs, _MM_SHUFFLE(2, 2, 0, 0)), _MM_SHUFFLE(2, 2, 0, 0));
    const __m128i second =
        _mm_shufflehi_epi16(_mm_shufflelo_epi16(pairs, _MM_SHUFFLE(3, 3, 1, 1)), _MM_SHUFFLE(3, 3, 1, 1));
    const __m128i a = Terms<kBits, kShifted>(first, volumes);
    const __m128i b = Terms<kBits, kShifted>(second, volumes);
    // a + 2 x ((sat(b - a) x (f >> 1)) >> 16), saturated.
    const __m128i difference = _mm_subs_epi16(b, a);
    const __m128i scaled = _mm_mulhi_epi16(difference, _mm_srli_epi16(fractions, 1));
    const __m128i term = _mm_adds_epi16(a, _mm_add_epi16(scaled, scaled));
    __m128i* frames = reinterpret_cast<__m128i*>(out);
    _mm_storeu_si128(frames, _mm_adds_epi16(_mm_loadu_si128(frames), term));
    out += 8;
    fractions = _mm_add_epi16(fractions, fraction_step);
    if constexpr (kRamp) volumes = _mm_add_epi16(volumes, volume_step);
  }

  block.position = position;
  block.left = left + 2 * groups * left_ramp;
  block.right = right + 2 * groups * right_ramp;
}

bool InRange(int32_t first, int32_t last, int32_t limit) {
  return std::min(first, last) >= 0 && std::max(first, last) <= limit;
}

}  // namespace

bool HaveSse2Kernels() { return true; }

void MixBlockSse2(const SampleSource& source, Filter filter, bool ramping, Block& block) {
  const int32_t groups = block.frames / 4;
  if (filter != Filter::Interpolated || groups == 0 || source.data == nullptr ||
      (source.bits != 8 && source.bits != 16)) {
    MixBlock(source, filter, ramping, block);
    return;
  }
  // Positions are monotonic within a block, so both ends tell whether every
  // read of the block (p + 1 included) is inside the data.
  const uint32_t first = uint32_t(block.position >> 16);
  const uint32_t last =
      uint32_t((block.position + uint64_t(block.step) * uint64_t(block.frames - 1)) >> 16);
  const bool inside = source.readable >= 2 && first <= source.readable - 2 &&
                      last <= source.readable - 2 &&
                      (block.step >= 0 ? first <= last : first >= last);
  // The volumes move linearly, so both ends of the wide part bound them.
  const int64_t moves = ramping ? 2 * int64_t(groups) : 0;
  const int64_t left_end = block.left + moves * block.left_ramp;
  const int64_t right_end = block.right + moves * block.right_ramp;
  const bool volumes_fit = left_end >= INT32_MIN && left_end <= INT32_MAX &&
                           right_end >= INT32_MIN && right_end <= INT32_MAX &&
                           InRange(block.left, int32_t(left_end), kWideVolumeLimit) &&
                           InRange(block.right, int32_t(right_end), kWideVolumeLimit);
  if (!inside || !volumes_fit) {
    MixBlock(source, filter, ramping, block);
    return;
  }

  if (source.bits == 8) {
    ramping ? MixWide<8, true>(source.data, block, groups)
            : MixWide<8, false>(source.data, block, groups);
  } else if (InRange(block.left, int32_t(left_end), kShiftedVolumeLimit) &&
             InRange(block.right, int32_t(right_end), kShiftedVolumeLimit)) {
    ramping ? MixWide<16, true, true>(source.data, block, groups)
            : MixWide<16, false, true>(source.data, block, groups);
  } else {
    ramping ? MixWide<16, true>(source.data, block, groups)
            : MixWide<16, false>(source.data, block, groups);
  }
  // The rest of the block starts on an even frame, so its ramp moves fall
  // where they would have in one pass.
  const int32_t rest = block.frames - 4 * groups;
  if (rest > 0) {
    Block tail = block;
    tail.out = block.out + size_t(groups) * 8;
    tail.frames = rest;
    MixBlock(source, filter, ramping, tail);
    block.position = tail.position;
    block.left = tail.left;
    block.right = tail.right;
  }
}

#else

bool HaveSse2Kernels() { return false; }

void MixBlockSse2(const SampleSource& source, Filter filter, bool ramping, Block& block) {
  MixBlock(source, filter, ramping, block);
}

#endif

}  // namespace audio::kernels
