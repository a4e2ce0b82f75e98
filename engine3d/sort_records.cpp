#include "engine3d/sort_records.h"

#include <algorithm>
#include <cstring>

namespace engine3d {
namespace {

constexpr int kShifts[6] = {0, 8, 16, 20, 24, 28};

// One stable counting pass by the digit at `shift`, with its bucket starts
// already counted.
void CountingPass(const SortRecord* from, SortRecord* to, uint32_t count, int shift,
                  uint32_t (&start)[256]) {
  for (uint32_t i = 0; i < count; ++i) to[start[uint8_t(from[i].key >> shift)]++] = from[i];
}

}  // namespace

void RadixSort(SortRecord* a, SortRecord* b, uint32_t count) {
  if (count == 0) return;
  // The bits in which some keys differ. A pass whose digit holds none of
  // them has the same digit for every record and would leave the order as
  // it is, so it is skipped (its digits are not even counted); the digits of
  // the others are counted pass by pass, just before the pass.
  uint32_t any = 0, all = ~0u;
  for (uint32_t i = 0; i < count; ++i) {
    any |= uint32_t(a[i].key);
    all &= uint32_t(a[i].key);
  }
  const uint32_t varying = any ^ all;
  SortRecord* from = a;
  SortRecord* to = b;
  uint32_t start[256];
  uint32_t odd[256];
  for (int p = 0; p < 6; ++p) {
    // The top pass's digit is the sign spread above bit 31, which varies
    // only with bit 31.
    if (((varying >> kShifts[p]) & 0xFFu) == 0) continue;
    // Counted in two halves, even and odd records, so that runs of equal
    // digits do not wait on one counter.
    std::fill(std::begin(start), std::end(start), 0u);
    std::fill(std::begin(odd), std::end(odd), 0u);
    const int shift = kShifts[p];
    uint32_t i = 0;
    for (; i + 2 <= count; i += 2) {
      ++start[uint8_t(from[i].key >> shift)];
      ++odd[uint8_t(from[i + 1].key >> shift)];
    }
    if (i < count) ++start[uint8_t(from[i].key >> shift)];
    uint32_t sum = 0;
    for (int d = 0; d < 256; ++d) {
      const uint32_t n = start[d] + odd[d];
      start[d] = sum;
      sum += n;
    }
    CountingPass(from, to, count, kShifts[p], start);
    std::swap(from, to);
  }
  if (from != a) std::copy(from, from + count, a);
}

}  // namespace engine3d
