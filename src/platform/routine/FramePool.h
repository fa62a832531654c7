// Recycled memory for frame routines: coroutine frames and their done flags come from free lists by
// size, so starting a routine in steady play does not reach the heap.
#pragma once
#include <cstddef>
#include <memory>

namespace eng::detail {

// Blocks of up to kMaxPooled bytes are kept in per-thread free lists by 64-byte size class and
// handed out again; larger ones go to the heap. A block may be freed on another thread than the
// one it came from (it joins that thread's lists).
class FramePool {
 public:
  static constexpr std::size_t kGranule = 64;
  static constexpr std::size_t kMaxPooled = 4096;
  [[nodiscard]] static void* allocate(std::size_t size);
  static void release(void* block, std::size_t size) noexcept;
};

// A standard allocator over FramePool, for the shared done flag of a routine.
template <class T>
struct FramePoolAllocator {
  using value_type = T;
  FramePoolAllocator() = default;
  template <class U>
  FramePoolAllocator(const FramePoolAllocator<U>&) noexcept {}
  [[nodiscard]] T* allocate(std::size_t n) { return static_cast<T*>(FramePool::allocate(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { FramePool::release(p, n * sizeof(T)); }
  template <class U>
  friend bool operator==(const FramePoolAllocator&, const FramePoolAllocator<U>&) noexcept {
    return true;
  }
};

}  // namespace eng::detail
