// A small repeatable random source for the tests that compare two ways of
// drawing or lighting on random inputs.
#pragma once

#include <cstdint>

namespace engine3d::testing {

struct Random {
  uint32_t state;
  uint32_t Next() {
    state = state * 1664525u + 1013904223u;
    return state;
  }
  float Between(float low, float high) {
    return low + (high - low) * float(Next() >> 8) / 16777216.0f;
  }
  bool OneIn(uint32_t n) { return (Next() >> 16) % n == 0; }
};

}  // namespace engine3d::testing
