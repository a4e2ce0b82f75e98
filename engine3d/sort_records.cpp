#include "engine3d/sort_records.h"

#include <algorithm>
#include <cstring>

namespace engine3d {
namespace {

int32_t KeyOf(float value) {
  // The integer part, toward zero, held inside the 32-bit range.
  if (!(value > -2147483520.0f)) return value != value ? 0 : INT32_MIN;
  if (value >= 2147483520.0f) return INT32_MAX;
  return int32_t(value);
}

constexpr int kShifts[6] = {0, 8, 16, 20, 24, 28};

// One stable counting pass by the digit at `shift`, with its bucket starts
// already counted.
void CountingPass(const SortRecord* from, SortRecord* to, uint32_t count, int shift,
                  uint32_t (&start)[256]) {
  for (uint32_t i = 0; i < count; ++i) to[start[uint8_t(from[i].key >> shift)]++] = from[i];
}

}  // namespace

int32_t FarFirstKey(float z_sum) { return KeyOf(20000000.0f - z_sum * 100.0f); }

int32_t NearFirstKey(float z_sum) { return KeyOf(z_sum * 100.0f); }

void RadixSort(SortRecord* a, SortRecord* b, uint32_t count) {
  // The six digit counts in one read; a pass whose digit is the same for
  // every record would leave the order as it is, so it is skipped.
  uint32_t start[6][256] = {};
  for (uint32_t i = 0; i < count; ++i) {
    const int32_t key = a[i].key;
    for (int p = 0; p < 6; ++p) ++start[p][uint8_t(key >> kShifts[p])];
  }
  SortRecord* from = a;
  SortRecord* to = b;
  for (int p = 0; p < 6; ++p) {
    uint32_t sum = 0;
    bool trivial = false;
    for (uint32_t& s : start[p]) {
      const uint32_t n = s;
      trivial |= n == count;
      s = sum;
      sum += n;
    }
    if (trivial) continue;
    CountingPass(from, to, count, kShifts[p], start[p]);
    std::swap(from, to);
  }
  if (from != a) std::copy(from, from + count, a);
}

}  // namespace engine3d
