// MemoryPool: the allocator of a Scene. Blocks are taken from the heap and
// recorded in a table that doubles when full; they are never freed one by
// one, only all together when the pool goes (with its Scene).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace resources {

struct PoolRecord {
  void* block = nullptr;
  uint32_t size = 0;  // bytes
};

class MemoryPool {
 public:
  static constexpr uint32_t kInitialCapacity = 1000;  // records

  MemoryPool();
  ~MemoryPool();
  MemoryPool(const MemoryPool&) = delete;
  MemoryPool& operator=(const MemoryPool&) = delete;

  // A zero-filled block of `size` bytes, aligned for any type; null when the
  // heap refuses it (nothing is recorded then).
  void* Allocate(size_t size);

  // Room for `count` objects of a trivial type T, zero-filled.
  template <class T>
  T* AllocateArray(size_t count) {
    if (count > SIZE_MAX / sizeof(T)) return nullptr;
    return static_cast<T*>(Allocate(count * sizeof(T)));
  }

  uint32_t capacity() const { return capacity_; }
  uint32_t count() const { return count_; }
  const PoolRecord* table() const { return table_.get(); }

 private:
  uint32_t capacity_ = kInitialCapacity;
  uint32_t count_ = 0;
  std::unique_ptr<PoolRecord[]> table_;
};

}  // namespace resources
