// A bus handler: a receiver and one of its member functions (or a free function), bound through a
// stub instantiated per function. Two handlers built from the same receiver and function compare
// equal. The receiver's type is erased inside the handler only: the stub restores it, and nothing
// outside can read it back. An entry never outlives its receiver because the receiver holds the
// entry's connection (see AZintEvent).
//
//   auto h = ZintHandler<bool>::Bind<&GamePlayController::OnWin>(this);
//   auto f = ZintHandler<int>::Bind<&FreeFunction>();
#pragma once
#include <type_traits>

namespace Quorvel::Dravik {

namespace detail {

template <class M>
struct MethodTraits;
template <class C, class R, class... P>
struct MethodTraits<R (C::*)(P...)> {
  using Class = C;
};
template <class C, class R, class... P>
struct MethodTraits<R (C::*)(P...) noexcept> {
  using Class = C;
};
template <class C, class R, class... P>
struct MethodTraits<R (C::*)(P...) const> {
  using Class = const C;
};
template <class C, class R, class... P>
struct MethodTraits<R (C::*)(P...) const noexcept> {
  using Class = const C;
};

}  // namespace detail

template <class... Args>
class ZintHandler {
 public:
  using Stub = void (*)(void* receiver, Args... args);

  constexpr ZintHandler() noexcept = default;

  // A handler calling `Method` on `receiver`; empty when the receiver is null. The receiver is
  // taken as the method's own class, so a derived pointer and a base pointer give equal handlers.
  template <auto Method>
  [[nodiscard]] static ZintHandler Bind(typename detail::MethodTraits<decltype(Method)>::Class* receiver) noexcept {
    using C = typename detail::MethodTraits<decltype(Method)>::Class;
    static_assert(std::is_invocable_v<decltype(Method), C*, Args...>,
                  "the member function cannot take this event's payload");
    if (receiver == nullptr) return {};
    return ZintHandler(const_cast<void*>(static_cast<const void*>(receiver)), &MemberStub<Method, C>);
  }

  // A handler calling the free function `Function`.
  template <auto Function>
  [[nodiscard]] static ZintHandler Bind() noexcept {
    static_assert(std::is_invocable_v<decltype(Function), Args...>, "the function cannot take this event's payload");
    return ZintHandler(nullptr, &FreeStub<Function>);
  }

  [[nodiscard]] explicit operator bool() const noexcept { return stub_ != nullptr; }

  void operator()(Args... args) const { stub_(receiver_, args...); }

  friend bool operator==(const ZintHandler&, const ZintHandler&) = default;

 private:
  constexpr ZintHandler(void* receiver, Stub stub) noexcept : receiver_(receiver), stub_(stub) {}

  template <auto Method, class C>
  static void MemberStub(void* receiver, Args... args) {
    (static_cast<C*>(receiver)->*Method)(args...);
  }
  template <auto Function>
  static void FreeStub(void* /*receiver*/, Args... args) {
    Function(args...);
  }

  void* receiver_ = nullptr;
  Stub stub_ = nullptr;
};

}  // namespace Quorvel::Dravik
