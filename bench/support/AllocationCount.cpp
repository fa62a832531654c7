#include "AllocationCount.h"

#include <cstdlib>
#include <new>

namespace {
// Per thread: a frame's count is the main thread's own, not the store writer's or a level being
// parsed ahead on another thread.
thread_local std::uint64_t t_allocations = 0;
}  // namespace

std::uint64_t bench::allocation_count() { return t_allocations; }

// The replacements pair malloc with free on purpose; GCC cannot see that they belong together.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  ++t_allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
