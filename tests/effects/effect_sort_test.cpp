// The effect sort: which triangles it keeps and the order it leaves them in.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "effects/effect_sort.h"

namespace effects {
namespace {

using Triangle = std::array<uint32_t, 3>;

std::vector<uint32_t> SortedPolygons(const std::vector<engine3d::Point>& points,
                                     const std::vector<Triangle>& triangles,
                                     EffectSortList& list) {
  list.Reserve(uint32_t(triangles.size()));
  list.Sort(uint32_t(triangles.size()), points.data(),
            [&](uint32_t k, uint32_t& i0, uint32_t& i1, uint32_t& i2) {
              i0 = triangles[k][0];
              i1 = triangles[k][1];
              i2 = triangles[k][2];
              return true;
            });
  std::vector<uint32_t> order;
  for (uint32_t n = 0; n < list.Count(); ++n) order.push_back(list.Records()[n].polygon);
  return order;
}

// Points at (0,0), (10,0), (0,10) at depth z, and the same three again.
std::vector<engine3d::Point> CornerPoints(float z0, float z1) {
  return {{0, 0, z0}, {10, 0, z0}, {0, 10, z0}, {0, 0, z1}, {10, 0, z1}, {0, 10, z1}};
}

TEST(EffectSort, KeepsOnlyTrianglesWithANegativeTestValue) {
  // (0,0), (10,0), (0,10): (10)(10) - 0 = 100 > 0, dropped; reversed, kept.
  // A degenerate triangle (test value 0) is dropped too.
  const std::vector<engine3d::Point> points = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {20, 0, 0}};
  EffectSortList list;
  const auto order = SortedPolygons(points, {{0, 1, 2}, {0, 2, 1}, {0, 1, 3}}, list);
  ASSERT_EQ(order, std::vector<uint32_t>({1}));
  EXPECT_EQ(list.Records()[0].key, 200000);
}

TEST(EffectSort, FarFirstAndEqualKeysInGenerationOrder) {
  // Triangles 0 and 2 at z = 5 (key 198500), 1 and 3 at z = 50 (key 185000):
  // the far ones come first, each pair in its generated order.
  const auto points = CornerPoints(5.0f, 50.0f);
  EffectSortList list;
  const auto order = SortedPolygons(points, {{0, 2, 1}, {3, 5, 4}, {0, 2, 1}, {3, 5, 4}}, list);
  EXPECT_EQ(order, std::vector<uint32_t>({1, 3, 0, 2}));
  EXPECT_EQ(list.Records()[0].key, 185000);
  EXPECT_EQ(list.Records()[3].key, 198500);
}

TEST(EffectSort, KeysAcrossEveryDigitSortAscending) {
  // Depths whose keys differ in the low, middle and high digits (near points
  // behind the viewer give keys above 200000).
  const float depths[] = {0.01f, -3000.0f, 1900.0f, 7.5f, -1.0f, 500.0f, 1999.0f, -12000.0f};
  std::vector<engine3d::Point> points;
  std::vector<Triangle> triangles;
  for (float z : depths) {
    const uint32_t base = uint32_t(points.size());
    points.push_back({0, 0, z / 3.0f});
    points.push_back({0, 10, z / 3.0f});
    points.push_back({10, 0, z / 3.0f});
    triangles.push_back({base, base + 1, base + 2});
  }
  EffectSortList list;
  SortedPolygons(points, triangles, list);
  ASSERT_EQ(list.Count(), uint32_t(std::size(depths)));
  for (uint32_t n = 1; n < list.Count(); ++n) {
    EXPECT_LE(list.Records()[n - 1].key, list.Records()[n].key);
  }
}

TEST(EffectSort, NeverKeepsMoreThanItsRoom) {
  const auto points = CornerPoints(0.0f, 0.0f);
  EffectSortList list;
  list.Reserve(2);
  list.Sort(5, points.data(), [](uint32_t, uint32_t& i0, uint32_t& i1, uint32_t& i2) {
    i0 = 0;
    i1 = 2;
    i2 = 1;
    return true;
  });
  EXPECT_EQ(list.Count(), 2u);
}

}  // namespace
}  // namespace effects
