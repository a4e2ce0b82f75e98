#include "engine3d/sort_records.h"

#include <cstring>

namespace engine3d {
namespace {

int32_t KeyOf(float value) {
  // The integer part, toward zero, held inside the 32-bit range.
  if (!(value > -2147483520.0f)) return value != value ? 0 : INT32_MIN;
  if (value >= 2147483520.0f) return INT32_MAX;
  return int32_t(value);
}

void CountingPass(const SortRecord* from, SortRecord* to, uint32_t count, int shift) {
  uint32_t start[256] = {};
  for (uint32_t i = 0; i < count; ++i) ++start[uint8_t(from[i].key >> shift)];
  uint32_t sum = 0;
  for (uint32_t& s : start) {
    const uint32_t n = s;
    s = sum;
    sum += n;
  }
  for (uint32_t i = 0; i < count; ++i) to[start[uint8_t(from[i].key >> shift)]++] = from[i];
}

}  // namespace

int32_t FarFirstKey(float z_sum) { return KeyOf(20000000.0f - z_sum * 100.0f); }

int32_t NearFirstKey(float z_sum) { return KeyOf(z_sum * 100.0f); }

void RadixSort(SortRecord* a, SortRecord* b, uint32_t count) {
  CountingPass(a, b, count, 0);
  CountingPass(b, a, count, 8);
  CountingPass(a, b, count, 16);
  CountingPass(b, a, count, 20);
  CountingPass(a, b, count, 24);
  CountingPass(b, a, count, 28);
}

}  // namespace engine3d
