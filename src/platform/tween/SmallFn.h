// A move-only function with fixed inline storage: storing a callable never allocates.
#pragma once
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace eng {

template <class Signature, std::size_t Size = 48>
class SmallFn;

// Erases the callable's type behind two pointers: call_ runs it, ops_ moves and destroys it. Both
// are null when empty and both are set when a callable is held.
template <class R, class... Args, std::size_t Size>
class SmallFn<R(Args...), Size> {
 public:
  SmallFn() = default;
  SmallFn(std::nullptr_t) {}
  // Excluding SmallFn itself sends moves to the move constructor instead of wrapping one SmallFn
  // inside another.
  template <class F>
  requires(!std::is_same_v<std::decay_t<F>, SmallFn> && std::is_invocable_r_v<R, std::decay_t<F>&, Args...>)
      SmallFn(F&& f) {  // NOLINT: implicit like std::function
    emplace(std::forward<F>(f));
  }
  SmallFn(SmallFn&& other) noexcept { take(other); }
  SmallFn& operator=(SmallFn&& other) noexcept {
    if (this != &other) {
      reset();
      take(other);
    }
    return *this;
  }
  SmallFn(const SmallFn&) = delete;
  SmallFn& operator=(const SmallFn&) = delete;
  ~SmallFn() { reset(); }

  template <class F>
  void emplace(F&& f) {
    using T = std::decay_t<F>;
    static_assert(
        sizeof(T) <= Size,
        "callable too large for the inline storage: capture a pointer, a Ref or a handle instead of whole objects");
    static_assert(alignof(T) <= alignof(std::max_align_t), "callable over-aligned for the inline storage");
    // The move operations are noexcept, so a callable that threw while moving would end the
    // program.
    static_assert(std::is_nothrow_move_constructible_v<T>, "callable must be nothrow-movable");
    // The old callable goes first, and the pointers are set after construction. If the constructor
    // throws, the object is therefore left empty.
    reset();
    ::new (static_cast<void*>(buffer_)) T(std::forward<F>(f));
    call_ = [](void* p, Args&&... args) -> R { return (*static_cast<T*>(p))(std::forward<Args>(args)...); };
    ops_ = &kOps<T>;
  }

  // Must not be called while empty, since call_ is then null; test with operator bool first.
  R operator()(Args... args) { return call_(buffer_, std::forward<Args>(args)...); }
  [[nodiscard]] explicit operator bool() const { return call_ != nullptr; }
  void reset() {
    if (ops_) ops_->destroy(buffer_);
    call_ = nullptr;
    ops_ = nullptr;
  }

 private:
  struct Ops {
    void (*move)(void* to, void* from);
    void (*destroy)(void* p);
  };
  // One constant table per callable type. Its move also destroys the source, so take() can just
  // clear the other object's pointers.
  template <class T>
  static constexpr Ops kOps{[](void* to, void* from) {
                              ::new (to) T(std::move(*static_cast<T*>(from)));
                              static_cast<T*>(from)->~T();
                            },
                            [](void* p) { static_cast<T*>(p)->~T(); }};

  // Expects this object to be empty: the constructor starts that way and the assignment resets
  // first.
  void take(SmallFn& other) {
    if (!other.ops_) return;
    other.ops_->move(buffer_, other.buffer_);
    call_ = other.call_;
    ops_ = other.ops_;
    other.call_ = nullptr;
    other.ops_ = nullptr;
  }

  alignas(std::max_align_t) unsigned char buffer_[Size];
  R (*call_)(void*, Args&&...) = nullptr;
  const Ops* ops_ = nullptr;
};

}  // namespace eng
