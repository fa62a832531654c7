// What the app hands the game for one World: the preference store, the resources and the outside
// services, and the game's own per-World state behind its static facades (bus events, singleton
// instances, switches; see WorldLocal). Components reach their World's context through their node
// (GameContext::Of(world())); static facades reach the context of the World being driven on this
// thread (Current()), which the app selects with a Scope around every call into that World. Two
// Worlds therefore run side by side in one process, interleaved or on their own threads, sharing
// nothing.
#pragma once
#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace eng {
class World;
class PreferenceStore;
class Resources;
class ServiceHub;
}  // namespace eng

namespace Quorvel::Dravik {

class GameContext {
 public:
  eng::World* world = nullptr;
  eng::PreferenceStore* prefs = nullptr;
  eng::Resources* resources = nullptr;
  eng::ServiceHub* services = nullptr;

  // The context of the World being driven on this thread; outside every Scope, this thread's own
  // context with no World, store, resources or services. Inline: the bus asks on every dispatch.
  [[nodiscard]] static GameContext& Current() noexcept { return current_ ? *current_ : Unbound(); }
  // The context a World carries (empty until Attach).
  [[nodiscard]] static GameContext& Of(eng::World& world);
  // Gives a World's context what the app built for that World; any of them may be null.
  static GameContext& Attach(eng::World& world, eng::PreferenceStore* prefs, eng::Resources* resources,
                             eng::ServiceHub* services);

  // Makes a World's context the current one on this thread while it lives; scopes nest, and the
  // previous context is current again afterwards.
  class Scope {
   public:
    explicit Scope(eng::World& world) : Scope(Of(world)) {}
    explicit Scope(GameContext& context) noexcept : previous_(current_) { current_ = &context; }
    ~Scope() { current_ = previous_; }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    GameContext* previous_;
  };

  // The value of a per-World static in this context, made from `args` on first use.
  template <class T, class... Args>
  [[nodiscard]] T& Slot(std::size_t id, Args&&... args) {
    if (id < slots_.size() && slots_[id]) return static_cast<Holder<T>*>(slots_[id].get())->value;
    if (id >= slots_.size()) slots_.resize(id + 1);
    auto holder = std::make_unique<Holder<T>>(std::forward<Args>(args)...);
    T& value = holder->value;
    slots_[id] = std::move(holder);
    return value;
  }
  // A new slot id, one per per-World static of the program.
  [[nodiscard]] static std::size_t NewSlotId() noexcept;

 private:
  struct HolderBase {
    virtual ~HolderBase() = default;
  };
  template <class T>
  struct Holder final : HolderBase {
    template <class... Args>
    explicit Holder(Args&&... args) : value(std::forward<Args>(args)...) {}
    T value;
  };

  [[nodiscard]] static GameContext& Unbound() noexcept;

  std::vector<std::unique_ptr<HolderBase>> slots_;
  static inline thread_local GameContext* current_ = nullptr;
};

// A static member of the game whose value belongs to a World: each GameContext has its own copy,
// starting at `initial`. Reads and writes like the plain static it replaces.
template <class T>
class WorldLocal {
 public:
  WorldLocal() : id_(GameContext::NewSlotId()) {}
  explicit WorldLocal(T initial) : id_(GameContext::NewSlotId()), initial_(std::move(initial)) {}
  WorldLocal(const WorldLocal&) = delete;
  WorldLocal& operator=(const WorldLocal&) = delete;

  // This static's value in the current context.
  [[nodiscard]] T& get() const { return in(GameContext::Current()); }
  // Its value in a given context, current or not.
  [[nodiscard]] T& in(GameContext& context) const {
    if constexpr (std::is_copy_constructible_v<T>) return context.Slot<T>(id_, initial_);
    else return context.Slot<T>(id_);  // move-only values start empty
  }
  operator T&() const { return get(); }  // NOLINT(google-explicit-constructor): reads as the static
  WorldLocal& operator=(T value) {
    get() = std::move(value);
    return *this;
  }
  auto operator->() const {
    if constexpr (std::is_pointer_v<T>) return get();
    else return &get();
  }

 private:
  std::size_t id_;
  T initial_{};
};

}  // namespace Quorvel::Dravik
