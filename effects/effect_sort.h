// The effect sort: the back-face test and far-to-near order with which the
// metaballs, the morph and the super wire draw their own meshes.
//
// A triangle is kept when its points, as the effect transformed them (before
// any perspective), run one way round on the screen:
//   (P2.y - P0.y)(P1.x - P0.x) - (P2.x - P0.x)(P1.y - P0.y) < 0.
// Its key is 200000 - 100 x (P0.z + P1.z + P2.z), truncated; the kept records
// are sorted ascending by key (far first) and stably, so triangles with equal
// keys stay in the order they were generated.
#pragma once

#include <cstdint>
#include <vector>

#include "engine3d/point.h"

namespace effects {

struct EffectSortRecord {
  uint32_t polygon = 0;  // index into the mesh's triangles
  int32_t key = 0;
};

class EffectSortList {
 public:
  // Makes room for `capacity` records in each of the two buffers.
  void Reserve(uint32_t capacity);

  // Tests and keys triangles 0..count-1 (no more than the reserved room);
  // points_of(k, i0, i1, i2) gives triangle k's point indices, or returns
  // false for a Polygon that is not a triangle of existing points (skipped).
  // Then sorts.
  template <typename PointsOf>
  void Sort(uint32_t count, const engine3d::Point* points, PointsOf&& points_of);

  uint32_t Count() const { return count_; }
  const EffectSortRecord* Records() const { return first_.data(); }

 private:
  void Keep(uint32_t polygon, const engine3d::Point& p0, const engine3d::Point& p1,
            const engine3d::Point& p2);
  void RadixSort();

  std::vector<EffectSortRecord> first_;
  std::vector<EffectSortRecord> second_;
  uint32_t count_ = 0;
};

template <typename PointsOf>
void EffectSortList::Sort(uint32_t count, const engine3d::Point* points, PointsOf&& points_of) {
  count_ = 0;
  if (count > first_.size()) count = uint32_t(first_.size());
  for (uint32_t k = 0; k < count; ++k) {
    uint32_t i0 = 0, i1 = 0, i2 = 0;
    if (!points_of(k, i0, i1, i2)) continue;
    Keep(k, points[i0], points[i1], points[i2]);
  }
  RadixSort();
}

}  // namespace effects
