#include "effects/effect_sort.h"

#include <algorithm>

namespace effects {
namespace {

// Key bits that each counting pass takes its 8-bit digit from (the key
// shifted right arithmetically). Six passes, an even number, so the result
// ends in the first buffer.
constexpr int kDigitShifts[6] = {0, 8, 16, 20, 24, 28};

int32_t KeyOf(const engine3d::Point& p0, const engine3d::Point& p1, const engine3d::Point& p2) {
  const float key = 200000.0f - (p0.z + p1.z + p2.z) * 100.0f;
  // Truncated; a key beyond the 32-bit range (a point thousands of units
  // away) is held at the limit instead of being undefined.
  if (!(key > -2147483520.0f)) return INT32_MIN;
  if (key > 2147483520.0f) return INT32_MAX;
  return int32_t(key);
}

}  // namespace

void EffectSortList::Reserve(uint32_t capacity) {
  first_.assign(capacity, {});
  second_.assign(capacity, {});
  count_ = 0;
}

void EffectSortList::Keep(uint32_t polygon, const engine3d::Point& p0,
                          const engine3d::Point& p1, const engine3d::Point& p2) {
  const float facing = (p2.y - p0.y) * (p1.x - p0.x) - (p2.x - p0.x) * (p1.y - p0.y);
  if (!(facing < 0.0f)) return;
  first_[count_++] = {polygon, KeyOf(p0, p1, p2)};
}

void EffectSortList::RadixSort() {
  EffectSortRecord* from = first_.data();
  EffectSortRecord* to = second_.data();
  for (const int shift : kDigitShifts) {
    uint32_t start[256] = {};
    for (uint32_t n = 0; n < count_; ++n) ++start[uint32_t(from[n].key >> shift) & 255u];
    uint32_t sum = 0;
    for (uint32_t& s : start) {
      const uint32_t c = s;
      s = sum;
      sum += c;
    }
    for (uint32_t n = 0; n < count_; ++n) to[start[uint32_t(from[n].key >> shift) & 255u]++] = from[n];
    std::swap(from, to);
  }
}

}  // namespace effects
