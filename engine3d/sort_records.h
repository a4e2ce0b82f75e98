// SortRecords: the drawable Polygons of a pass with a depth key, sorted
// ascending and stably by a byte-wise radix sort into preallocated buffers.
#pragma once

#include <cstdint>

#include "engine3d/scene.h"

namespace engine3d {

struct SortRecord {
  uint32_t polygon;     // index in the mesh's Polygons
  uint32_t surface;     // the Polygon's surface index
  int32_t key;
  SceneObject* mesh;
};

// The two keys a pass sorts by, from Z = (sum of the view z of the Polygon's
// three points) x 100: far first, integer part of 20000000 - Z; near first,
// integer part of Z. Values past the range of a key are held at its ends.
// (Here, so that collecting inlines them.)
inline int32_t SortKeyOf(float value) {
  // The integer part, toward zero, held inside the 32-bit range.
  if (!(value > -2147483520.0f)) return value != value ? 0 : INT32_MIN;
  if (value >= 2147483520.0f) return INT32_MAX;
  return int32_t(value);
}
inline int32_t FarFirstKey(float z_sum) { return SortKeyOf(20000000.0f - z_sum * 100.0f); }
inline int32_t NearFirstKey(float z_sum) { return SortKeyOf(z_sum * 100.0f); }

// Sorts count records of `a` ascending by key, stably (equal keys keep their
// order), using `b` as scratch; the result is in `a`. Six counting passes take
// the low 8 bits of the key shifted right (arithmetically) by 0, 8, 16, 20,
// 24 and 28 bits, from a to b and back; a pass whose digit is the same for
// every record would not change the order and is skipped.
void RadixSort(SortRecord* a, SortRecord* b, uint32_t count);

}  // namespace engine3d
