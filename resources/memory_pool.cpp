#include "resources/memory_pool.h"

#include <algorithm>
#include <cstdlib>

namespace resources {

MemoryPool::MemoryPool() : table_(std::make_unique<PoolRecord[]>(kInitialCapacity)) {}

MemoryPool::~MemoryPool() {
  for (uint32_t i = 0; i < count_; ++i) std::free(table_[i].block);
}

void* MemoryPool::Allocate(size_t size) {
  if (size > UINT32_MAX) return nullptr;  // the table records 32-bit sizes
  // Zero-filled so that what a loader leaves unset is the same on every run.
  void* block = std::calloc(size ? size : 1, 1);
  if (!block) return nullptr;
  table_[count_] = {block, uint32_t(size)};
  ++count_;
  if (count_ == capacity_) {
    const uint32_t capacity = capacity_ * 2;
    auto table = std::make_unique<PoolRecord[]>(capacity);
    std::copy(table_.get(), table_.get() + count_, table.get());
    table_ = std::move(table);
    capacity_ = capacity;
  }
  return block;
}

}  // namespace resources
