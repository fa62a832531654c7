// The tween library of a World: tweens of transforms, colours, camera size, text and any float, and
// sequences of them; pooled, addressed by generation-checked handles, advanced once per frame.
//
// Rules the library keeps, one line each (tests/platform/tween has a test for every one):
// - First step: a tween made before a frame's tween step takes a zero step in it; one made later, next frame.
// - Completing an endless loop: complete() refuses (false); kill(complete=true) stops it, callback not run.
// - Killing a tween inside a sequence: it writes and calls back no more; the sequence keeps its timing.
// - Controls on a tween inside a sequence (complete, pause, play) do nothing: it plays with its sequence.
// - A kill from a callback holds at once: the killed tween never writes or calls back again, even this step.
// - kill_all from a callback kills every tween alive at the call, the caller's own included, none made after.
// - A completion callback runs at most once: its tween is dead (handle stale) before it runs.
// - A target destroyed: its bound tween dies uncompleted next step; one inside a sequence just goes quiet.
// - complete() on a sequence: each step to its end value, unreached callback steps skipped, then its callback.
// - Loops of a tween inside a sequence count in its length (endless as one); Incremental sequences restart.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/tween/Ease.h"
#include "platform/tween/SmallFn.h"

namespace eng {

class Camera;
class CanvasGroup;
class Component;
class Node;
class World;

enum class LoopType : std::uint8_t { Restart = 0, Yoyo = 1, Incremental = 2 };

// The loop type a stored value names; values outside 0..2 are Restart.
[[nodiscard]] constexpr LoopType loop_type_from_int(int value) {
  return value >= 0 && value <= 2 ? static_cast<LoopType>(value) : LoopType::Restart;
}

// A stored reference to a tween; stale once the tween is dead, even when its slot is reused.
struct TweenId {
  std::uint32_t index = ~0u;
  std::uint32_t generation = 0;
  [[nodiscard]] explicit operator bool() const { return index != ~0u; }
  friend bool operator==(TweenId, TweenId) = default;
};

using TweenCallback = SmallFn<void(), 48>;
using FloatGetter = SmallFn<float(), 32>;
using FloatSetter = SmallFn<void(float), 32>;
using TextSetter = SmallFn<void(const std::string&), 32>;

class Tweens;

// A tween handle together with its library, for configuring a new tween in one chain.
class Tween {
 public:
  Tween() = default;
  Tween(Tweens* owner, TweenId id) : owner_(owner), id_(id) {}
  [[nodiscard]] TweenId id() const { return id_; }
  operator TweenId() const { return id_; }  // NOLINT: stored as the plain id

  Tween& ease(Ease ease);
  Tween& delay(float seconds);
  // `count` loops (-1 endless, 0 counts as 1) of `type`.
  Tween& loops(int count, LoopType type);
  Tween& loops(int count);
  Tween& on_complete(TweenCallback fn);
  // Ties the tween's life to a node or component (transform tweens are tied to their node already).
  Tween& bind(Node& node);
  Tween& bind(Component& component);
  // Sequences: add a fresh tween at the end, with the last appended one, or at a time.
  Tween& append(TweenId tween);
  Tween& join(TweenId tween);
  Tween& insert(float at_seconds, TweenId tween);
  Tween& append_interval(float seconds);
  Tween& append_callback(TweenCallback fn);
  Tween& insert_callback(float at_seconds, TweenCallback fn);

  [[nodiscard]] bool alive() const;
  [[nodiscard]] bool is_playing() const;
  void pause();
  void play();
  bool complete();
  void kill(bool complete = false);

 private:
  Tweens* owner_ = nullptr;
  TweenId id_;
};

// Where a float tween writes: a trivially copyable setter kept inline next to the tween's clock.
struct FloatSink {
  void (*call)(void* ctx, float value) = nullptr;
  alignas(8) unsigned char ctx[16]{};
};

class Tweens {
 public:
  Tweens();
  ~Tweens();
  Tweens(const Tweens&) = delete;
  Tweens& operator=(const Tweens&) = delete;

  // Binds the library to `world` and adds its per-frame system; tweens(world) does this once.
  void attach(World& world);
  [[nodiscard]] bool attached() const { return world_ != nullptr; }

  // --- tweens (each starts playing; start values are read when its delay has passed) ---
  // Any float, through a getter (read once at the start) and a setter (each step).
  template <class Get, class Set>
  Tween to(Get&& get, Set&& set, float end, float duration_seconds);
  // A float from `start` to `end` through a setter alone.
  template <class Set>
  Tween from_to(float start, float end, Set&& set, float duration_seconds);
  Tween local_move(Node& node, Vec3 end, float duration_seconds);
  // A straight local move with `jumps` vertical arcs of height `power` over it.
  Tween local_jump(Node& node, Vec3 end, float power, int jumps, float duration_seconds);
  // World rotation to the Euler angles `end`, each axis the shortest way round.
  Tween rotate(Node& node, Vec3 end_euler_degrees, float duration_seconds);
  Tween local_scale(Node& node, Vec3 end, float duration_seconds);
  // Shakes the local position around where it starts, and ends back there. `vibrato` is the number
  // of swings per second, `randomness_degrees` how far each swing turns from the opposite direction.
  Tween shake_position(Node& node, float duration_seconds, Vec3 strength, int vibrato = 10,
                       float randomness_degrees = 90, bool snapping = false, bool fade_out = true);
  // Alpha of anything with color()/set_color(Color), tied to that component's life.
  template <class C>
  Tween fade(C& component, float end_alpha, float duration_seconds);
  Tween fade(CanvasGroup& group, float end_alpha, float duration_seconds);
  Tween ortho_size(Camera& camera, float end, float duration_seconds);
  // Value of anything with value()/set_value(float) (a slider), tied to that component's life.
  template <class C>
  Tween value(C& component, float end, float duration_seconds);
  // Types `text` in, one character (code point) at a time, through the setter.
  Tween text(TextSetter set, std::string_view text, float duration_seconds);
  // An empty sequence; steps are added with append/join/insert before its first step.
  Tween sequence();

  // --- configuration (also through Tween) ---
  void set_ease(TweenId id, Ease ease);
  bool set_delay(TweenId id, float seconds);
  bool set_loops(TweenId id, int count, LoopType type);
  void set_on_complete(TweenId id, TweenCallback fn);
  void bind(TweenId id, Node& node);
  void bind(TweenId id, Component& component);
  bool append(TweenId sequence, TweenId tween);
  bool join(TweenId sequence, TweenId tween);
  bool insert(TweenId sequence, float at_seconds, TweenId tween);
  bool append_interval(TweenId sequence, float seconds);
  bool append_callback(TweenId sequence, TweenCallback fn);
  bool insert_callback(TweenId sequence, float at_seconds, TweenCallback fn);

  // --- control ---
  [[nodiscard]] bool alive(TweenId id) const;
  // True while alive and not paused (during its delay too); a nested tween plays with its sequence.
  [[nodiscard]] bool is_playing(TweenId id) const;
  void pause(TweenId id);
  void play(TweenId id);
  // Takes a finite tween to its end state and runs its completion callback; false if it cannot.
  bool complete(TweenId id);
  void kill(TweenId id, bool complete = false);
  // Kills every tween alive now (with completion: each finite one completes first); returns the count.
  int kill_all(bool complete = false);
  // Kills the tweens bound to `node` or to a component on it; returns the count.
  int kill_target(const Node& node, bool complete = false);
  [[nodiscard]] std::size_t alive_count() const { return alive_count_; }

  // Advances every playing tween by `seconds`; the World's tween system calls this once a frame.
  void advance(double seconds);

  Ease default_ease_ = Ease::OutQuad;
  LoopType default_loop_type_ = LoopType::Restart;

 private:
  struct Hot;
  struct Cold;
  class Busy;

  std::uint32_t create_float(FloatGetter get, FloatSink sink, FloatSetter fallback, float end, float duration);
  std::uint32_t alloc(std::uint8_t kind, float duration);
  template <class S>
  void make_sink(S&& set, FloatSink& sink, FloatSetter& fallback);
  [[nodiscard]] Hot& hot(std::uint32_t i) const;
  [[nodiscard]] Cold& cold(std::uint32_t i) const;
  [[nodiscard]] std::uint32_t live_index(TweenId id) const;  // ~0u when stale
  [[nodiscard]] TweenId id_of(std::uint32_t i) const;
  [[nodiscard]] std::int64_t current_frame() const;
  [[nodiscard]] double child_span(std::uint32_t i) const;
  bool add_child(std::uint32_t seq, std::uint32_t child, double at, bool extends);

  void step_one(std::uint32_t i, double dt);
  void activate(std::uint32_t i, std::int64_t frame, double dt);
  void start(std::uint32_t i);
  void set_loop(std::uint32_t i, int loop);
  void render(std::uint32_t i, int loop, double local);
  void apply(std::uint32_t i, float eased, float t);
  void advance_sequence(std::uint32_t i);
  void render_sequence(std::uint32_t seq, double prev_pos, double pos, bool forward, bool cycle_start, bool callbacks);
  void render_nested(std::uint32_t child, double local, bool callbacks);
  void rewind(std::uint32_t seq);
  bool invoke(std::uint32_t owner, TweenCallback& fn);
  void finish(std::uint32_t i, bool run_callback);
  void mark_dead(std::uint32_t i);
  void release(std::uint32_t i);
  void queue_release(std::uint32_t i);
  void flush_releases();
  [[nodiscard]] bool is_dead_slot(std::uint32_t i) const;
  [[nodiscard]] bool target_gone(std::uint32_t i) const;

  World* world_ = nullptr;
  double last_time_ = 0;
  std::vector<std::unique_ptr<Hot[]>> hot_chunks_;
  std::vector<std::unique_ptr<Cold[]>> cold_chunks_;
  std::uint32_t size_ = 0;           // slots ever used
  std::vector<std::uint32_t> free_;  // released slots, reused first
  std::vector<std::uint32_t> release_queue_;
  std::uint64_t next_serial_ = 1;
  std::int64_t stepped_frame_ = INT64_MIN;
  std::int64_t steps_ = 0;
  std::size_t alive_count_ = 0;
  int busy_ = 0;  // > 0 while stepping or running a callback: releases wait
};

// The tween library of `world`, created and attached on first use.
Tweens& tweens(World& world);

// --- templates ---

template <class S>
void Tweens::make_sink(S&& set, FloatSink& sink, FloatSetter& fallback) {
  using T = std::decay_t<S>;
  if constexpr (std::is_trivially_copyable_v<T> && sizeof(T) <= sizeof(FloatSink::ctx) && alignof(T) <= 8) {
    ::new (static_cast<void*>(sink.ctx)) T(std::forward<S>(set));
    sink.call = [](void* ctx, float v) { (*static_cast<T*>(ctx))(v); };
  } else {
    fallback.emplace(std::forward<S>(set));
    sink.call = nullptr;  // create_float points the sink at the stored setter
  }
}

template <class Get, class Set>
Tween Tweens::to(Get&& get, Set&& set, float end, float duration_seconds) {
  FloatSink sink;
  FloatSetter fallback;
  make_sink(std::forward<Set>(set), sink, fallback);
  return {this,
          id_of(create_float(FloatGetter(std::forward<Get>(get)), sink, std::move(fallback), end, duration_seconds))};
}

template <class Set>
Tween Tweens::from_to(float start, float end, Set&& set, float duration_seconds) {
  return to([start] { return start; }, std::forward<Set>(set), end, duration_seconds);
}

template <class C>
Tween Tweens::fade(C& component, float end_alpha, float duration_seconds) {
  C* c = &component;
  return to([c] { return c->color().a; },
            [c](float a) {
              auto color = c->color();
              color.a = a;
              c->set_color(color);
            },
            end_alpha, duration_seconds)
      .bind(component);
}

template <class C>
Tween Tweens::value(C& component, float end, float duration_seconds) {
  C* c = &component;
  return to([c] { return c->value(); }, [c](float v) { c->set_value(v); }, end, duration_seconds).bind(component);
}

}  // namespace eng
