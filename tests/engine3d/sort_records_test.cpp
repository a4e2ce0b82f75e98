// The depth keys and the stable radix sort of SortRecords.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "engine3d/sort_records.h"

namespace engine3d {
namespace {

TEST(SortKeys, FarFirstAndNearFirst) {
  struct Case {
    float z_sum;
    int32_t far_first, near_first;
  } cases[] = {
      {3.0f, 19999700, 300},
      {0.5f, 19999950, 50},
      {1.0e9f, INT32_MIN, INT32_MAX},  // held at the ends of the range
      {-1.0e9f, INT32_MAX, INT32_MIN},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FarFirstKey(c.z_sum), c.far_first) << c.z_sum;
    EXPECT_EQ(NearFirstKey(c.z_sum), c.near_first) << c.z_sum;
  }
}

TEST(RadixSort, EqualKeysKeepTheirOrder) {
  std::vector<SortRecord> a = {{0, 0, 500, nullptr}, {1, 0, 7, nullptr}, {2, 0, 500, nullptr},
                               {3, 0, 7, nullptr},   {4, 0, 70000, nullptr}, {5, 0, 500, nullptr}};
  std::vector<SortRecord> b(a.size());
  RadixSort(a.data(), b.data(), uint32_t(a.size()));
  const uint32_t order[] = {1, 3, 0, 2, 5, 4};
  for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].polygon, order[i]) << i;
}

TEST(RadixSort, MatchesAStableSortOverTheKeyRange) {
  std::mt19937 random(7);
  for (int round = 0; round < 20; ++round) {
    const uint32_t count = 1 + random() % 3000;
    std::vector<SortRecord> a(count), b(count);
    for (uint32_t i = 0; i < count; ++i) {
      // Keys as the passes make them, many of them equal.
      a[i] = {i, 0, int32_t(random() % (round % 2 ? 64u : 20000000u)), nullptr};
    }
    std::vector<SortRecord> expected = a;
    std::stable_sort(expected.begin(), expected.end(),
                     [](const SortRecord& x, const SortRecord& y) { return x.key < y.key; });
    RadixSort(a.data(), b.data(), count);
    for (uint32_t i = 0; i < count; ++i) {
      ASSERT_EQ(a[i].polygon, expected[i].polygon) << round << " " << i;
    }
  }
}

TEST(RadixSort, NegativeKeysComeAfterPositiveOnes) {
  // The last pass takes the top bits with the sign spread into them, so a
  // negative key (a very far Polygon with the far-first key) sorts last.
  std::vector<SortRecord> a = {{0, 0, -5, nullptr}, {1, 0, 100, nullptr}, {2, 0, 0, nullptr}};
  std::vector<SortRecord> b(a.size());
  RadixSort(a.data(), b.data(), 3);
  EXPECT_EQ(a[0].polygon, 2u);
  EXPECT_EQ(a[1].polygon, 1u);
  EXPECT_EQ(a[2].polygon, 0u);
}

}  // namespace
}  // namespace engine3d
