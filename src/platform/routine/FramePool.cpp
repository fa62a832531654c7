#include "platform/routine/FramePool.h"

#include <array>
#include <new>
#include <utility>

namespace eng::detail {
namespace {

struct FreeBlock {
  FreeBlock* next;
};

constexpr std::size_t kClasses = FramePool::kMaxPooled / FramePool::kGranule;

// One thread's free lists; what is left in them goes back to the heap when the thread ends.
struct FreeLists {
  std::array<FreeBlock*, kClasses> heads{};
  bool open = true;  // false once the thread is ending: blocks go straight to the heap then
  ~FreeLists() {
    open = false;
    for (FreeBlock*& head : heads)
      while (head) ::operator delete(std::exchange(head, head->next));
  }
};

thread_local FreeLists t_lists;

constexpr std::size_t size_class(std::size_t size) {
  return (size + FramePool::kGranule - 1) / FramePool::kGranule - 1;
}

}  // namespace

void* FramePool::allocate(std::size_t size) {
  if (size == 0 || size > kMaxPooled) return ::operator new(size);
  // Always the whole size class, so any block can later join any thread's list for its class.
  const std::size_t c = size_class(size);
  if (FreeBlock* block = t_lists.open ? t_lists.heads[c] : nullptr) {
    t_lists.heads[c] = block->next;
    return block;
  }
  return ::operator new((c + 1) * kGranule);
}

void FramePool::release(void* block, std::size_t size) noexcept {
  if (!block) return;
  if (size == 0 || size > kMaxPooled || !t_lists.open) return ::operator delete(block);
  const std::size_t c = size_class(size);
  auto* free_block = static_cast<FreeBlock*>(block);
  free_block->next = t_lists.heads[c];
  t_lists.heads[c] = free_block;
}

}  // namespace eng::detail
