// Weak references to engine objects: a Ref says when its object has been destroyed instead of dangling.
#pragma once
#include <memory>

#include "platform/core/Check.h"

namespace eng {

// Every engine object owns one LifeToken; Refs watch it and expire when the object is deleted.
struct LifeMarker {};
using LifeToken = std::shared_ptr<LifeMarker>;

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) : ptr_(object), life_(object ? object->life_token() : LifeToken{}) {}
  template <class U>
  Ref(const Ref<U>& other) : ptr_(other.get()), life_(other.get() ? other.get()->life_token() : LifeToken{}) {}

  // The object, or nullptr when it is gone (or was never set).
  [[nodiscard]] T* get() const { return life_.expired() ? nullptr : ptr_; }
  // Dereferencing needs a live object: a loud build stops here, rather than at a null or freed
  // pointer somewhere later.
  T* operator->() const { return checked(); }
  T& operator*() const { return *checked(); }
  explicit operator bool() const { return get() != nullptr; }
  [[nodiscard]] bool expired() const { return get() == nullptr; }
  void reset() { *this = Ref(); }

  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

 private:
  T* checked() const {
    T* object = get();
    (void)ENG_CHECK(object, "Ref dereferenced after its object was destroyed: test it (or use get()) first");
    return object;
  }

  T* ptr_ = nullptr;
  std::weak_ptr<LifeMarker> life_;
};

}  // namespace eng
