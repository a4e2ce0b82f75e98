/*
 * Tests MemoryPool and its kPoolStorable check. Each Allocate is recorded with its block and size
 * in a table that starts at 1000 entries and doubles when full. Blocks come back zeroed and
 * aligned to max_align_t. kPoolStorable must accept plain records, scalars and pointers at compile
 * time, and reject types with a user constructor, destructor or owning member.
 */
#include "resources/memory_pool.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace resources {
namespace {

// Plain records go in; anything with a constructor, destructor or owned
// member is refused when AllocateArray is compiled.
struct PlainPoint {
  float x = 0.0f, y = 0.0f;
  uint16_t flags = 0;
};
struct WithConstructor {
  WithConstructor() : value(7) {}
  int value;
};
struct WithDestructor {
  ~WithDestructor() {}
};
struct OwningRecord {
  std::unique_ptr<int> data;
};
static_assert(kPoolStorable<PlainPoint> && kPoolStorable<float> && kPoolStorable<PlainPoint*>);
static_assert(!kPoolStorable<WithConstructor> && !kPoolStorable<WithDestructor>);
static_assert(!kPoolStorable<OwningRecord> && !kPoolStorable<std::string>);

TEST(MemoryPool, RecordsEveryBlockAndDoublesItsTableWhenFull) {
  MemoryPool pool;
  EXPECT_EQ(pool.capacity(), 1000u);
  std::vector<void*> blocks;
  for (uint32_t i = 0; i < 2000; ++i) {
    blocks.push_back(pool.Allocate(i % 7 + 1));
    ASSERT_NE(blocks.back(), nullptr);
    // The table doubles as the 1000th record fills it.
    EXPECT_EQ(pool.capacity(), i + 1 < 1000 ? 1000u : i + 1 < 2000 ? 2000u : 4000u) << i;
  }
  EXPECT_EQ(pool.count(), 2000u);
  for (uint32_t i = 0; i < 2000; ++i) {
    EXPECT_EQ(pool.table()[i].block, blocks[i]);
    EXPECT_EQ(pool.table()[i].size, i % 7 + 1);
  }
}

TEST(MemoryPool, BlocksAreZeroedAndAlignedAndRefusalsAreNotRecorded) {
  MemoryPool pool;
  auto* values = pool.AllocateArray<double>(100);
  ASSERT_NE(values, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(values) % alignof(std::max_align_t), 0u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(values[i], 0.0);
  // SIZE_MAX / 4 doubles need more bytes than a size_t can count. The request returns null and
  // adds no table entry, so the count stays at 1.
  EXPECT_EQ(pool.AllocateArray<double>(SIZE_MAX / 4), nullptr);
  EXPECT_EQ(pool.count(), 1u);
}

}  // namespace
}  // namespace resources
