// MemoryPool: the allocator of a Scene. Blocks are taken from the heap and
// recorded in a table that doubles when full; they are never freed one by
// one, only all together when the pool goes (with its Scene).
//
// The pool hands out zero bytes and never runs a constructor or destructor,
// so it holds only plain records: nothing to destroy, nothing owned, and
// every default member value zero. A record that points at a picture holds a
// view (`const Picture*`); the picture itself belongs to the surface list or
// the loader that made it, which outlives the scene's use of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>

namespace resources {

// What a pool may hold: trivially destructible and copyable (it owns nothing
// and is never destroyed), and either trivially constructible or an aggregate
// whose members' defaults are the zero bytes the pool gives. A type with a
// constructor of its own, a destructor, or an owning member is refused at
// compile time.
template <class T>
inline constexpr bool kPoolStorable =
    std::is_trivially_destructible_v<T> && std::is_trivially_copyable_v<T> &&
    (std::is_trivially_default_constructible_v<T> || std::is_aggregate_v<T>);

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

  // Room for `count` objects of a plain type T, zero-filled.
  template <class T>
  T* AllocateArray(size_t count) {
    static_assert(kPoolStorable<T>,
                  "MemoryPool gives zero bytes and never destroys them: T must be trivially "
                  "destructible and copyable, with no constructor of its own");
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
