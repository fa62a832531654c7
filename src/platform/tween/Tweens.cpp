/*
 * Runs tweens, which are values eased over time, and sequences that place other tweens on a
 * timeline. Each tween is a slot split into Hot and Cold parts and named by index and generation,
 * so ids of ended tweens stop matching. Once per frame advance() walks the slots; top-level tweens
 * go through step_one(), start(), render() and apply(), while a sequence drives its children
 * through render_sequence() and render_nested(). Setters and callbacks may create or kill tweens
 * at any point, so code rechecks life after calling them, and Busy delays slot release until the
 * outermost operation ends.
 */
#include "platform/tween/Tweens.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "platform/core/Component.h"
#include "platform/core/Node.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/tween/EaseCurves.h"
#include "platform/ui/CanvasGroup.h"

namespace eng {
namespace {

// Times within this of each other are the same moment (frame deltas summed in doubles drift a little).
constexpr double kEps = 1e-5;
// Marks "no slot" in the child and parent links and as the result of a failed id lookup.
constexpr std::uint32_t kNone = ~0u;
// A slot index splits into a chunk number and a place in it: slot 2500 is chunk 2, entry 452.
constexpr std::uint32_t kChunkBits = 10;
constexpr std::uint32_t kChunk = 1u << kChunkBits;

// A new tween is kPending until advance() first reaches it. kNested tweens are driven by their
// sequence and skipped by advance(). kDead slots have ended but still hold their callables and
// links until release() makes them kFree.
enum State : std::uint8_t { kFree, kPending, kPlaying, kPaused, kNested, kDead };
enum Kind : std::uint8_t { kFloat, kText, kMove, kScale, kRotate, kJump, kShake, kSequence, kCallback };
enum Flag : std::uint8_t {
  kStarted = 1,   // start values read
  kBackward = 2,  // a yoyo loop running back
  kBound = 4,     // check the target's life each step
  kSlow = 8,      // needs the full step (not a plain float tween)
};

// Brings an angle into the range above -180 up to and including 180: 270 becomes -90, and -180
// becomes 180.
float wrap180(float degrees) {
  float d = std::fmod(degrees, 360.0f);
  if (d > 180) d -= 360;
  if (d <= -180) d += 360;
  return d;
}

// Stateless random numbers for the shake path: the same seed and index always give the same value.
float hash01(std::uint32_t seed, std::uint32_t n) {
  std::uint64_t x = (static_cast<std::uint64_t>(seed) << 32) ^ (n * 0x9E3779B97F4A7C15ull);
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  x ^= x >> 31;
  // The shift leaves 24 bits, which a float holds exactly, so the result is at least 0 and below
  // 1.
  return static_cast<float>(x >> 40) * (1.0f / 16777216.0f);
}

std::size_t utf8_length(const std::string& s) {
  std::size_t n = 0;
  // Continuation bytes have the form 10xxxxxx; counting the other bytes counts code points, so a
  // two-byte letter adds one.
  for (unsigned char ch : s) n += (ch & 0xC0) != 0x80;
  return n;
}

// Byte length of the first `code_points` characters, so a cut never splits one. For a one-byte
// letter followed by a two-byte one, 1 gives 1 byte and 2 gives all 3.
std::size_t utf8_prefix_bytes(const std::string& s, std::size_t code_points) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      if (seen == code_points) return i;
      ++seen;
    }
  }
  return s.size();
}

}  // namespace

// What the per-frame loop reads for every tween, kept small so 64k tweens stay in cache.
struct Tweens::Hot {
  double elapsed = 0;      // seconds into the current loop; negative while the start delay runs
  float duration = 0;      // seconds per loop (a sequence: its whole length)
  float from = 0, to = 1;  // float tweens; the other kinds evaluate 0..1 and keep their values in Cold
  std::uint8_t state = kFree;
  Ease ease = Ease::OutQuad;
  std::uint8_t flags = 0;
  std::uint8_t kind = kFloat;
  FloatSink sink;
};

// Everything else. The fields a transform tween reads every step come first, so one step of it
// touches the start of its Cold slot only.
struct alignas(64) Tweens::Cold {
  std::uint32_t generation = 1;
  int loops = 1;  // -1 endless
  int loop_index = 0;
  // The loop number that from and to have already been shifted for; set_loop() moves them by the
  // difference.
  int incremental_applied = 0;
  LoopType loop_type = LoopType::Restart;
  bool start_paused = false;
  // Created in a frame whose step had already begun; activate() then leaves it for the next frame.
  bool after_step = false;
  float delay = 0;
  // The target: watched through its life token; `target` is compared, `node` used only while alive.
  std::weak_ptr<LifeMarker> life;
  Node* node = nullptr;
  Vec3 v_from{}, v_to{};
  const Node* target = nullptr;
  std::uint32_t parent = kNone;  // the sequence holding this tween
  std::uint32_t first_child = kNone, last_child = kNone, next = kNone, prev = kNone;
  std::uint64_t serial = 0;
  std::int64_t created_frame = 0;
  // Nested tweens: start within the parent, last local time rendered this cycle (-1: none).
  double seq_start = 0;
  double last_local = -1;
  // Sequences: start of the last appended step (where join goes), last position this cycle.
  double last_append = 0;
  double prev_local = -1;
  float power = 0;
  int jumps = 0;
  int vibrato = 10;
  float randomness = 90;
  bool snapping = false;
  bool fade_out = true;
  std::uint32_t seed = 0;
  // Starts at a count no text can reach, so even an empty first prefix is passed to the setter.
  std::size_t text_shown = ~std::size_t{0};
  std::string text;
  std::string text_buffer;
  FloatGetter getter;
  FloatSetter setter;
  TextSetter text_setter;
  TweenCallback on_complete;
};

// Counts nesting of steps and callbacks; releases wait until the outermost one ends.
class Tweens::Busy {
 public:
  explicit Busy(Tweens& t) : t_(t) { ++t_.busy_; }
  ~Busy() {
    if (--t_.busy_ == 0) t_.flush_releases();
  }
  Busy(const Busy&) = delete;
  Busy& operator=(const Busy&) = delete;

 private:
  Tweens& t_;
};

// --- Tween (chain handle) ---

Tween& Tween::ease(Ease e) {
  // A handle without an owner ignores the call and still returns itself, so a chain needs no
  // checks. The other chain methods do the same.
  if (owner_) owner_->set_ease(id_, e);
  return *this;
}
Tween& Tween::delay(float s) {
  if (owner_) owner_->set_delay(id_, s);
  return *this;
}
Tween& Tween::loops(int count, LoopType type) {
  if (owner_) owner_->set_loops(id_, count, type);
  return *this;
}
Tween& Tween::loops(int count) {
  // Takes the library's default loop type as it is at the moment of this call.
  if (owner_) owner_->set_loops(id_, count, owner_->default_loop_type_);
  return *this;
}
Tween& Tween::on_complete(TweenCallback fn) {
  if (owner_) owner_->set_on_complete(id_, std::move(fn));
  return *this;
}
Tween& Tween::bind(Node& node) {
  if (owner_) owner_->bind(id_, node);
  return *this;
}
Tween& Tween::bind(Component& component) {
  if (owner_) owner_->bind(id_, component);
  return *this;
}
Tween& Tween::append(TweenId t) {
  if (owner_) owner_->append(id_, t);
  return *this;
}
Tween& Tween::join(TweenId t) {
  if (owner_) owner_->join(id_, t);
  return *this;
}
Tween& Tween::insert(float at, TweenId t) {
  if (owner_) owner_->insert(id_, at, t);
  return *this;
}
Tween& Tween::append_interval(float s) {
  if (owner_) owner_->append_interval(id_, s);
  return *this;
}
Tween& Tween::append_callback(TweenCallback fn) {
  if (owner_) owner_->append_callback(id_, std::move(fn));
  return *this;
}
Tween& Tween::insert_callback(float at, TweenCallback fn) {
  if (owner_) owner_->insert_callback(id_, at, std::move(fn));
  return *this;
}
bool Tween::alive() const { return owner_ && owner_->alive(id_); }
bool Tween::is_playing() const { return owner_ && owner_->is_playing(id_); }
void Tween::pause() {
  if (owner_) owner_->pause(id_);
}
void Tween::play() {
  if (owner_) owner_->play(id_);
}
bool Tween::complete() { return owner_ && owner_->complete(id_); }
void Tween::kill(bool complete) {
  if (owner_) owner_->kill(id_, complete);
}

// --- storage ---

Tweens::Tweens() = default;

Tweens::~Tweens() = default;  // stored callables are destroyed, never called

Tweens& tweens(World& world) {
  auto& t = world.service<Tweens>();
  // Attaching once matters: a second attach would register another system and step the tweens
  // twice a frame.
  if (!t.attached()) t.attach(world);
  return t;
}

void Tweens::attach(World& world) {
  world_ = &world;
  // Starting from the present time keeps the first step from covering all the time the world ran
  // before.
  last_time_ = world.time();
  world.add_system(Phase::AfterRoutines, [this](World& w) {
    // The game time that passed, so the headless clock's exact frame times carry over.
    const double now = w.time();
    const double dt = std::max(0.0, now - last_time_);
    last_time_ = now;
    advance(dt);
  });
}

Tweens::Hot& Tweens::hot(std::uint32_t i) const { return hot_chunks_[i >> kChunkBits][i & (kChunk - 1)]; }
Tweens::Cold& Tweens::cold(std::uint32_t i) const { return cold_chunks_[i >> kChunkBits][i & (kChunk - 1)]; }

// Without a World the count of advance() calls stands in for the frame number, so the rules about
// the frame of creation still work.
std::int64_t Tweens::current_frame() const { return world_ ? world_->frame_count() : steps_; }

TweenId Tweens::id_of(std::uint32_t i) const { return i == kNone ? TweenId{} : TweenId{i, cold(i).generation}; }

bool Tweens::is_dead_slot(std::uint32_t i) const {
  const auto s = hot(i).state;
  return s == kFree || s == kDead;
}

// Turns an id into a slot index, or kNone when the tween has ended. The generation test matters
// once a slot is reused: an old id has the right index but a smaller generation.
std::uint32_t Tweens::live_index(TweenId id) const {
  if (id.index >= size_) return kNone;
  if (cold(id.index).generation != id.generation || is_dead_slot(id.index)) return kNone;
  return id.index;
}

// Takes the most recently freed slot, or adds one at the end and a new chunk when needed. Chunks
// are separate arrays, so references to existing slots stay valid as storage grows. The generation
// is left as it is, because resetting it would bring old ids back to life.
std::uint32_t Tweens::alloc(std::uint8_t kind, float duration) {
  std::uint32_t i;
  if (!free_.empty()) {
    i = free_.back();
    free_.pop_back();
  } else {
    i = size_++;
    if ((i >> kChunkBits) >= hot_chunks_.size()) {
      hot_chunks_.push_back(std::make_unique<Hot[]>(kChunk));
      cold_chunks_.push_back(std::make_unique<Cold[]>(kChunk));
    }
  }
  Hot& h = hot(i);
  h = Hot{};
  h.state = kPending;
  h.kind = kind;
  h.ease = default_ease_;
  h.duration = std::max(0.0f, duration);
  // Keeps the other kinds out of advance()'s short path, which can handle nothing but plain
  // floats.
  if (kind != kFloat) h.flags |= kSlow;
  Cold& c = cold(i);
  // Field by field, so the strings keep their capacity and creating allocates nothing.
  c.parent = c.first_child = c.last_child = c.next = c.prev = kNone;
  c.loops = 1;
  c.loop_index = c.incremental_applied = 0;
  c.loop_type = default_loop_type_;
  c.start_paused = false;
  c.delay = 0;
  // Serials grow with creation, which lets the bulk kills tell older tweens from those made by
  // callbacks during the kill.
  c.serial = next_serial_++;
  c.created_frame = current_frame();
  // True when advance() has already begun in this frame. Slot order alone would not do, as a
  // reused slot may lie ahead of or behind the one being stepped.
  c.after_step = stepped_frame_ == c.created_frame;
  c.seq_start = 0;
  c.last_local = -1;
  c.last_append = 0;
  c.prev_local = -1;
  c.target = nullptr;
  c.node = nullptr;
  c.v_from = c.v_to = {};
  c.power = 0;
  c.jumps = 0;
  c.seed = 0;
  c.text_shown = ~std::size_t{0};
  c.text.clear();
  ++alive_count_;
  return i;
}

// With no direct sink, the sink is made to call the setter kept in Cold, whose address is copied
// into ctx as bytes. The stepping code then has a single way to write a float.
std::uint32_t Tweens::create_float(FloatGetter get, FloatSink sink, FloatSetter fallback, float end, float duration) {
  const std::uint32_t i = alloc(kFloat, duration);
  Hot& h = hot(i);
  Cold& c = cold(i);
  h.to = end;
  c.getter = std::move(get);
  if (sink.call) {
    h.sink = sink;
  } else {
    c.setter = std::move(fallback);
    FloatSetter* stored = &c.setter;  // Cold slots never move
    std::memcpy(h.sink.ctx, &stored, sizeof stored);
    h.sink.call = [](void* ctx, float v) {
      FloatSetter* s;
      std::memcpy(&s, ctx, sizeof s);
      (*s)(v);
    };
  }
  return i;
}

Tween Tweens::local_move(Node& node, Vec3 end, float duration) {
  const auto i = alloc(kMove, duration);
  Cold& c = cold(i);
  c.v_to = end;
  bind(id_of(i), node);
  return {this, id_of(i)};
}

// The arc height is kept apart from the end position, because apply() adds it on top of the
// straight path.
Tween Tweens::local_jump(Node& node, Vec3 end, float power, int jumps, float duration) {
  const auto i = alloc(kJump, duration);
  Cold& c = cold(i);
  c.v_to = end;
  c.power = power;
  c.jumps = std::max(0, jumps);
  bind(id_of(i), node);
  return {this, id_of(i)};
}

Tween Tweens::rotate(Node& node, Vec3 end, float duration) {
  const auto i = alloc(kRotate, duration);
  cold(i).v_to = end;
  bind(id_of(i), node);
  return {this, id_of(i)};
}

Tween Tweens::local_scale(Node& node, Vec3 end, float duration) {
  const auto i = alloc(kScale, duration);
  cold(i).v_to = end;
  bind(id_of(i), node);
  return {this, id_of(i)};
}

Tween Tweens::shake_position(Node& node, float duration, Vec3 strength, int vibrato, float randomness, bool snapping,
                             bool fade_out) {
  const auto i = alloc(kShake, duration);
  Cold& c = cold(i);
  // For a shake, v_to holds the strength on each axis and not an end position.
  c.v_to = strength;
  c.vibrato = std::max(0, vibrato);
  c.randomness = randomness;
  c.snapping = snapping;
  c.fade_out = fade_out;
  // One draw from the World's seeded random: the same seed replays the same shake.
  c.seed = world_ ? world_->random().next_u32() : static_cast<std::uint32_t>(c.serial * 2654435761u);
  bind(id_of(i), node);
  return {this, id_of(i)};
}

// The lambdas hold a bare pointer to the group. Binding to the group is what keeps them from being
// called after it is gone, as the target's life is checked before both reading and writing.
Tween Tweens::fade(CanvasGroup& group, float end_alpha, float duration) {
  CanvasGroup* g = &group;
  return to([g] { return g->alpha(); }, [g](float a) { g->set_alpha(a); }, end_alpha, duration).bind(group);
}

Tween Tweens::ortho_size(Camera& camera, float end, float duration) {
  Camera* cam = &camera;
  return to([cam] { return cam->orthographic_size(); }, [cam](float s) { cam->set_orthographic_size(s); }, end,
            duration)
      .bind(camera);
}

Tween Tweens::text(TextSetter set, std::string_view text, float duration) {
  const auto i = alloc(kText, duration);
  Cold& c = cold(i);
  c.text.assign(text.data(), text.size());
  c.text_setter = std::move(set);
  return {this, id_of(i)};
}

Tween Tweens::sequence() {
  const auto i = alloc(kSequence, 0);
  hot(i).ease = Ease::Linear;  // a sequence's own time runs straight; its steps carry their easing
  return {this, id_of(i)};
}

// --- configuration ---

void Tweens::set_ease(TweenId id, Ease ease) {
  // Sequences ignore this and stay linear.
  if (const auto i = live_index(id); i != kNone && hot(i).kind != kSequence) hot(i).ease = ease;
}

bool Tweens::set_delay(TweenId id, float seconds) {
  const auto i = live_index(id);
  if (i == kNone || hot(i).state != kPending || (hot(i).flags & kStarted)) return false;
  Cold& c = cold(i);
  const float d = std::max(0.0f, seconds);
  // Moves elapsed by the difference, so a second call replaces the delay instead of adding to it:
  // a delay of 1 and then 3 leaves elapsed at -3.
  hot(i).elapsed -= d - c.delay;
  c.delay = d;
  return true;
}

bool Tweens::set_loops(TweenId id, int count, LoopType type) {
  const auto i = live_index(id);
  if (i == kNone || hot(i).state == kNested || (hot(i).flags & kStarted)) return false;
  Cold& c = cold(i);
  // A negative count means endless and is stored as -1; 0 becomes 1.
  c.loops = count < 0 ? -1 : std::max(1, count);
  c.loop_type = type;
  return true;
}

void Tweens::set_on_complete(TweenId id, TweenCallback fn) {
  if (const auto i = live_index(id); i != kNone) cold(i).on_complete = std::move(fn);
}

void Tweens::bind(TweenId id, Node& node) {
  const auto i = live_index(id);
  if (i == kNone) return;
  Cold& c = cold(i);
  c.life = node.life_token();
  c.target = &node;
  c.node = &node;
  hot(i).flags |= kBound;
}

void Tweens::bind(TweenId id, Component& component) {
  const auto i = live_index(id);
  if (i == kNone) return;
  Cold& c = cold(i);
  c.life = component.life_token();
  c.target = &component.node();
  hot(i).flags |= kBound;
}

// Time a child takes up in its sequence, with its delay and loops: delay 0.5, duration 1 and 3
// loops take 3.5 seconds. An endless child counts as one loop, and a nested sequence as one pass
// whatever its loop count.
double Tweens::child_span(std::uint32_t i) const {
  const Cold& c = cold(i);
  if (hot(i).kind == kCallback) return 0;
  const int loops = c.loops < 1 ? 1 : c.loops;
  return c.delay + static_cast<double>(hot(i).duration) * (hot(i).kind == kSequence ? 1 : loops);
}

// Links the child at the end of the list, so steps run in the order they were added, not by start
// time. The caller must have checked that the sequence has not started and the child is fresh.
bool Tweens::add_child(std::uint32_t seq, std::uint32_t child, double at, bool extends) {
  Hot& s = hot(seq);
  Cold& sc = cold(seq);
  Cold& c = cold(child);
  c.parent = seq;
  c.seq_start = std::max(0.0, at);
  c.prev = sc.last_child;
  c.next = kNone;
  if (sc.last_child != kNone) cold(sc.last_child).next = child;
  else sc.first_child = child;
  sc.last_child = child;
  // From here on advance() skips the child, and its own pause, play and complete calls have no
  // effect.
  hot(child).state = kNested;
  const double end = c.seq_start + child_span(child);
  if (extends) s.duration = static_cast<float>(std::max<double>(s.duration, end));
  return true;
}

namespace {
constexpr const char* kWhere = "tween";
}

bool Tweens::append(TweenId seq_id, TweenId tween_id) {
  const auto s = live_index(seq_id);
  const auto t = live_index(tween_id);
  if (s == kNone || t == kNone || s == t || hot(s).kind != kSequence || (hot(s).flags & kStarted) ||
      hot(t).state != kPending || (hot(t).flags & kStarted)) {
    if (world_) world_->report_error(kWhere, "append: needs a sequence and a fresh tween, before the sequence starts");
    return false;
  }
  const double at = hot(s).duration;
  // Remembered for join(). After appending a 1 s and then a 2 s step this is 1, so a joined step
  // starts along with the second. Intervals, callbacks and inserts leave it alone.
  cold(s).last_append = at;
  return add_child(s, t, at, true);
}

bool Tweens::join(TweenId seq_id, TweenId tween_id) {
  const auto s = live_index(seq_id);
  const auto t = live_index(tween_id);
  if (s == kNone || t == kNone || s == t || hot(s).kind != kSequence || (hot(s).flags & kStarted) ||
      hot(t).state != kPending || (hot(t).flags & kStarted)) {
    if (world_) world_->report_error(kWhere, "join: needs a sequence and a fresh tween, before the sequence starts");
    return false;
  }
  return add_child(s, t, cold(s).last_append, true);
}

bool Tweens::insert(TweenId seq_id, float at, TweenId tween_id) {
  const auto s = live_index(seq_id);
  const auto t = live_index(tween_id);
  if (s == kNone || t == kNone || s == t || hot(s).kind != kSequence || (hot(s).flags & kStarted) ||
      hot(t).state != kPending || (hot(t).flags & kStarted)) {
    if (world_) world_->report_error(kWhere, "insert: needs a sequence and a fresh tween, before the sequence starts");
    return false;
  }
  return add_child(s, t, at, true);
}

bool Tweens::append_interval(TweenId seq_id, float seconds) {
  const auto s = live_index(seq_id);
  if (s == kNone || hot(s).kind != kSequence || (hot(s).flags & kStarted)) return false;
  hot(s).duration += std::max(0.0f, seconds);
  return true;
}

bool Tweens::append_callback(TweenId seq_id, TweenCallback fn) {
  const auto s = live_index(seq_id);
  if (s == kNone) return false;
  return insert_callback(seq_id, hot(s).duration, std::move(fn));
}

// A callback is a zero-length child that keeps its function in on_complete. Placed past the end,
// it lengthens the sequence to reach it.
bool Tweens::insert_callback(TweenId seq_id, float at, TweenCallback fn) {
  const auto s = live_index(seq_id);
  if (s == kNone || hot(s).kind != kSequence || (hot(s).flags & kStarted)) return false;
  const auto c = alloc(kCallback, 0);
  cold(c).on_complete = std::move(fn);
  return add_child(s, c, at, true);
}

// --- control ---

bool Tweens::alive(TweenId id) const { return live_index(id) != kNone; }

// A nested tween has no running state of its own, so the answer comes from its outermost sequence.
// One not yet stepped counts as playing unless it was paused.
bool Tweens::is_playing(TweenId id) const {
  auto i = live_index(id);
  while (i != kNone && hot(i).state == kNested) i = cold(i).parent;
  if (i == kNone) return false;
  const Hot& h = hot(i);
  return h.state == kPlaying || (h.state == kPending && !cold(i).start_paused);
}

void Tweens::pause(TweenId id) {
  // A pending tween just notes the pause, and activate() turns the note into the paused state.
  const auto i = live_index(id);
  if (i == kNone) return;
  if (hot(i).state == kPlaying) hot(i).state = kPaused;
  else if (hot(i).state == kPending) cold(i).start_paused = true;
}

void Tweens::play(TweenId id) {
  const auto i = live_index(id);
  if (i == kNone) return;
  if (hot(i).state == kPaused) hot(i).state = kPlaying;
  else if (hot(i).state == kPending) cold(i).start_paused = false;
}

// Jumps to the final state and runs on_complete. With yoyo and an even number of loops the final
// state is the start value, since the last loop runs back.
bool Tweens::complete(TweenId id) {
  const auto i = live_index(id);
  if (i == kNone || hot(i).state == kNested) return false;
  Cold& c = cold(i);
  if (c.loops < 0) return false;  // an endless loop has no end to go to
  Busy busy(*this);
  Hot& h = hot(i);
  const int last = c.loops - 1;
  if (h.kind == kSequence) {
    // Straight to the end of the last cycle: steps take their end values, callback steps are skipped.
    const bool backward = c.loop_type == LoopType::Yoyo && (last % 2) != 0;
    // If the last cycle is already under way, rendering goes on from where it stopped; otherwise
    // that cycle is entered afresh.
    const bool same_cycle = (h.flags & kStarted) && c.loop_index == last && c.prev_local >= 0;
    h.flags |= kStarted;
    c.loop_index = last;
    const double dur = h.duration;
    const double prev = same_cycle ? c.prev_local : 0;
    // For a cycle running back, positions count from the end: with a length of 2 and 0.5 already
    // played, it goes from 1.5 to 0.
    render_sequence(i, backward ? dur - prev : prev, backward ? 0 : dur, !backward, !same_cycle, false);
  } else {
    if (!(h.flags & kStarted)) start(i);
    // A vanished target ends the tween without its completion callback.
    if (target_gone(i)) {
      finish(i, false);
      return false;
    }
    render(i, last, h.duration);
  }
  // The setters called while rendering may have killed this tween, and it must not finish twice.
  if (live_index(id) == kNone) return false;
  finish(i, true);
  return true;
}

void Tweens::kill(TweenId id, bool complete_it) {
  const auto i = live_index(id);
  if (i == kNone) return;
  if (hot(i).state == kNested) {
    // Detached: writes nothing more; released with its sequence.
    mark_dead(i);
    return;
  }
  // Falls through to a plain kill when completing was not possible, as with an endless loop.
  if (complete_it && this->complete(id)) return;
  if (live_index(id) == kNone) return;
  finish(i, false);
}

int Tweens::kill_all(bool complete_it) {
  Busy busy(*this);
  // Tweens created by callbacks during this call have serials from here on and are spared. Without
  // the limit, a callback that starts a new tween could keep the loop going.
  const std::uint64_t limit = next_serial_;
  int count = 0;
  for (std::uint32_t i = 0; i < size_; ++i) {
    const auto s = hot(i).state;
    // Nested tweens are left out because they end with their sequence.
    if ((s == kPending || s == kPlaying || s == kPaused) && cold(i).serial < limit) {
      kill(id_of(i), complete_it);
      ++count;
    }
  }
  return count;
}

// Unlike kill_all(), this also reaches nested tweens: a matching child is detached while the rest
// of its sequence plays on.
int Tweens::kill_target(const Node& node, bool complete_it) {
  Busy busy(*this);
  const std::uint64_t limit = next_serial_;
  int count = 0;
  for (std::uint32_t i = 0; i < size_; ++i) {
    const auto s = hot(i).state;
    if (s == kFree || s == kDead || cold(i).target != &node || cold(i).serial >= limit) continue;
    kill(id_of(i), complete_it);
    ++count;
  }
  return count;
}

// --- stepping ---

void Tweens::advance(double dt) {
  Busy busy(*this);
  ++steps_;
  const std::int64_t frame = current_frame();
  stepped_frame_ = frame;
  // Slots added at the end during this step are not visited. Reused slots may be, and activate()
  // holds those back.
  const std::uint32_t count = size_;
  const std::size_t chunks = (count + kChunk - 1) >> kChunkBits;
  for (std::size_t ci = 0; ci < chunks; ++ci) {
    Hot* hs = hot_chunks_[ci].get();
    const std::uint32_t base = static_cast<std::uint32_t>(ci << kChunkBits);
    const std::uint32_t n = std::min<std::uint32_t>(kChunk, count - base);
    for (std::uint32_t j = 0; j < n; ++j) {
      Hot& h = hs[j];
      if (h.state != kPlaying) {
        if (h.state == kPending) activate(base + j, frame, dt);
        continue;
      }
      // Plain float tweens inside a loop: the whole step, without touching Cold.
      if ((h.flags & ~kBackward) == kStarted) {
        // Gets here when the tween is started, unbound and a plain float. The step that reaches
        // the end of a loop goes to step_one(), which handles wrapping and completion.
        const double e = h.elapsed + dt;
        if (e + kEps < h.duration) {
          h.elapsed = e;
          float t = static_cast<float>(e) / h.duration;
          if (h.flags & kBackward) t = 1 - t;
          h.sink.call(h.sink.ctx, h.from + (h.to - h.from) * detail::ease_curve(h.ease, t));
          continue;
        }
      }
      step_one(base + j, dt);
    }
  }
}

// A tween's first step: one from an earlier frame catches up on the whole frame, one created
// earlier in this frame starts with a zero step, one created during this step waits a frame.
void Tweens::activate(std::uint32_t i, std::int64_t frame, double dt) {
  Cold& c = cold(i);
  // Waiting costs no time: in the next frame the creation frame differs, so the tween gets that
  // frame's whole dt.
  if (c.after_step && c.created_frame == frame) return;
  Hot& h = hot(i);
  h.state = c.start_paused ? kPaused : kPlaying;
  if (h.state == kPlaying) step_one(i, c.created_frame == frame ? 0.0 : dt);
}

bool Tweens::target_gone(std::uint32_t i) const { return (hot(i).flags & kBound) && cold(i).life.expired(); }

// Advances one top-level tween, first through its delay and then through as many loops as dt
// covers. The target is checked before anything else, so a tween whose target is gone ends even
// during its delay.
void Tweens::step_one(std::uint32_t i, double dt) {
  if (target_gone(i)) {
    finish(i, false);
    return;
  }
  Hot& h = hot(i);
  Cold& c = cold(i);
  h.elapsed += dt;
  if (h.elapsed + kEps < 0) return;  // in its delay
  // Within the tolerance the delay counts as over, and the tiny negative rest must not reach the
  // curve.
  if (h.elapsed < 0) h.elapsed = 0;
  if (h.kind == kSequence) {
    advance_sequence(i);
    return;
  }
  // Start values are read now and not at creation, so they include whatever changed during the
  // delay.
  if (!(h.flags & kStarted)) start(i);
  // With duration 1, three loops and elapsed 2.5, this wraps twice and renders loop 2 at 0.5.
  // Loops passed over are not rendered.
  while (h.elapsed + kEps >= h.duration) {
    const int next = c.loop_index + 1;
    if (c.loops >= 0 && next >= c.loops) {
      render(i, c.loop_index, h.duration);
      // Rendering may have killed the tween. Busy keeps its slot from being reused meanwhile, so
      // testing for a dead slot is enough.
      if (!is_dead_slot(i)) finish(i, true);
      return;
    }
    if (h.duration <= 0) {  // an endless zero-length loop: one loop a step, never a spin
      render(i, c.loop_index, 0);
      set_loop(i, next);
      h.elapsed = 0;
      return;
    }
    h.elapsed -= h.duration;
    set_loop(i, next);
  }
  render(i, c.loop_index, h.elapsed);
}

void Tweens::start(std::uint32_t i) {
  Hot& h = hot(i);
  Cold& c = cold(i);
  h.flags |= kStarted;
  // Must come before the switch, which uses the node or calls a getter that may point into the
  // target.
  if (target_gone(i)) return;
  switch (h.kind) {
    case kFloat:
      if (c.getter) h.from = c.getter();
      break;
    case kMove:
    case kJump:
    case kShake: c.v_from = c.node->transform().local_position(); break;
    case kScale: c.v_from = c.node->transform().local_scale(); break;
    case kRotate: {
      c.v_from = c.node->transform().rotation();
      const Vec3 end = c.v_to;
      // Picks the shorter way round on each axis: from 350 to 10 the difference of -340 wraps to
      // 20, so the end becomes 370.
      c.v_to = {c.v_from.x + wrap180(end.x - c.v_from.x), c.v_from.y + wrap180(end.y - c.v_from.y),
                c.v_from.z + wrap180(end.z - c.v_from.z)};
      break;
    }
    default: break;
  }
}

void Tweens::set_loop(std::uint32_t i, int loop) {
  Hot& h = hot(i);
  Cold& c = cold(i);
  c.loop_index = loop;
  const bool backward = c.loop_type == LoopType::Yoyo && (loop % 2) != 0;
  h.flags = backward ? (h.flags | kBackward) : (h.flags & ~kBackward);
  if (c.loop_type != LoopType::Incremental || loop == c.incremental_applied) return;
  // Incremental loops move the whole range on by its length once per loop.
  const float k = static_cast<float>(loop - c.incremental_applied);
  c.incremental_applied = loop;
  switch (h.kind) {
    case kFloat: {
      const float d = (h.to - h.from) * k;
      h.from += d;
      h.to += d;
      break;
    }
    case kMove:
    case kScale:
    case kRotate:
    case kJump: {
      const Vec3 d = (c.v_to - c.v_from) * k;
      c.v_from = c.v_from + d;
      c.v_to = c.v_to + d;
      break;
    }
    default: break;
  }
}

// Draws the tween at a time within a given loop, without depending on the previous position, so
// sequences can render it forward or back. A zero duration counts as finished, giving t = 1.
void Tweens::render(std::uint32_t i, int loop, double local) {
  Hot& h = hot(i);
  set_loop(i, loop);
  float t = h.duration > 0 ? static_cast<float>(std::clamp(local / h.duration, 0.0, 1.0)) : 1.0f;
  if (h.flags & kBackward) t = 1 - t;
  // Both values are passed on, because a jump's path follows the eased value and its height the
  // linear time.
  apply(i, evaluate(h.ease, t), t);
}

void Tweens::apply(std::uint32_t i, float e, float t) {
  if (target_gone(i)) return;
  Hot& h = hot(i);
  Cold& c = cold(i);
  switch (h.kind) {
    case kFloat: h.sink.call(h.sink.ctx, h.from + (h.to - h.from) * e); break;
    case kText: {
      const std::size_t n = utf8_length(c.text);
      const float shown_f = std::clamp(e, 0.0f, 1.0f) * static_cast<float>(n);
      // The small addition keeps rounding from losing a character when, say, 2.99999 stands for 3.
      const std::size_t shown = std::min(n, static_cast<std::size_t>(shown_f + 1e-4f));
      // The setter runs just when the visible count changes, not every frame.
      if (shown == c.text_shown || !c.text_setter) break;
      c.text_shown = shown;
      c.text_buffer.assign(c.text, 0, utf8_prefix_bytes(c.text, shown));
      c.text_setter(c.text_buffer);
      break;
    }
    case kMove: c.node->transform().set_local_position(c.v_from + (c.v_to - c.v_from) * e); break;
    case kScale: c.node->transform().set_local_scale(c.v_from + (c.v_to - c.v_from) * e); break;
    case kRotate: c.node->transform().set_rotation(c.v_from + (c.v_to - c.v_from) * e); break;
    case kJump: {
      Vec3 p = c.v_from + (c.v_to - c.v_from) * e;
      if (c.jumps > 0) {
        // Each jump is a parabola in linear time, peaking at `power` halfway through the jump.
        const float u = t * static_cast<float>(c.jumps);
        // Two jumps at t = 0.25 give u = 0.5 and f = 0.5, hence the full height. At t = 1, f is 0,
        // so the jump lands on its end point.
        const float f = u - std::floor(u);
        p.y += c.power * 4 * f * (1 - f);
      }
      c.node->transform().set_local_position(p);
      break;
    }
    case kShake: {
      // A path through `segments` swing points, the first and last at the origin.
      const int segments = std::max(2, static_cast<int>(static_cast<float>(c.vibrato) * h.duration));
      const float s = std::clamp(e, 0.0f, 1.0f) * static_cast<float>(segments);
      // At the very end s equals the segment count; the limit keeps k in the last segment with f =
      // 1.
      const int k = std::min(segments - 1, static_cast<int>(s));
      const float f = s - static_cast<float>(k);
      auto point = [&](int index, float angle) -> Vec3 {
        if (index <= 0 || index >= segments) return {};
        // With fading and 5 segments, swing points 1 to 4 have strengths of 1, 0.75, 0.5 and 0.25.
        const float mag = c.fade_out ? 1 - static_cast<float>(index - 1) / static_cast<float>(segments - 1) : 1;
        const float rad = angle * std::numbers::pi_v<float> / 180;
        const float z = hash01(c.seed ^ 0x5bd1e995u, static_cast<std::uint32_t>(index)) * 2 - 1;
        return {std::cos(rad) * c.v_to.x * mag, std::sin(rad) * c.v_to.y * mag, z * c.v_to.z * mag};
      };
      // Each swing turns back by 180 degrees, give or take the randomness.
      float angle = hash01(c.seed, 0) * 360;
      for (int j = 2; j <= k; ++j)
        angle += 180 + (hash01(c.seed, static_cast<std::uint32_t>(j)) * 2 - 1) * c.randomness;
      const float angle_next =
          k >= 1 ? angle + 180 + (hash01(c.seed, static_cast<std::uint32_t>(k + 1)) * 2 - 1) * c.randomness : angle;
      const Vec3 a = point(k, angle);
      const Vec3 b = point(k + 1, angle_next);
      Vec3 p = c.v_from + a + (b - a) * f;
      if (c.snapping) p = {std::round(p.x), std::round(p.y), std::round(p.z)};
      c.node->transform().set_local_position(p);
      break;
    }
    default: break;
  }
}

// --- sequences ---

void Tweens::advance_sequence(std::uint32_t i) {
  Hot& h = hot(i);
  Cold& c = cold(i);
  const TweenId self = id_of(i);
  bool cycle_start = false;
  if (!(h.flags & kStarted)) {
    h.flags |= kStarted;
    cycle_start = true;
  }
  for (;;) {
    const double dur = h.duration;
    const double to = std::min<double>(h.elapsed, dur);
    // A yoyo cycle running back maps its local time onto positions from the end.
    const bool backward = c.loop_type == LoopType::Yoyo && (c.loop_index % 2) != 0;
    const double prev = c.prev_local < 0 ? 0 : c.prev_local;
    // In a backward cycle of length 2, local time 0.5 is position 1.5.
    render_sequence(i, backward ? dur - prev : prev, backward ? dur - to : to, !backward,
                    cycle_start || c.prev_local < 0, true);
    // A callback may have killed the sequence, and nothing of it may be touched after that.
    if (live_index(self) == kNone) return;
    c.prev_local = to;
    cycle_start = false;
    if (h.elapsed + kEps < dur) return;
    const int next = c.loop_index + 1;
    if (c.loops >= 0 && next >= c.loops) {
      finish(i, true);
      return;
    }
    c.loop_index = next;
    if (c.loop_type == LoopType::Yoyo) {
      // Zero also differs from -1 in that the next cycle does not count as freshly entered, which
      // would make an end callback fire again.
      c.prev_local = 0;  // turning round: the steps at the turning point do not run twice
    } else {
      c.prev_local = -1;
      cycle_start = true;
      rewind(i);
      if (live_index(self) == kNone) return;
    }
    if (dur <= 0) {  // an endless empty sequence: one cycle a step
      h.elapsed = 0;
      return;
    }
    h.elapsed -= dur;
  }
}

// Restart: every step that has begun goes back to its start, last first.
void Tweens::rewind(std::uint32_t seq) {
  // Going backwards matters when several steps write the same value: the earliest one writes last,
  // so its start value remains. The started flag stays set, so later cycles reuse the start values
  // read in the first.
  for (std::uint32_t ch = cold(seq).last_child; ch != kNone; ch = cold(ch).prev) {
    Hot& h = hot(ch);
    if (h.state != kDead && h.kind != kCallback && (h.flags & kStarted)) {
      if (h.kind == kSequence) {
        rewind(ch);
        cold(ch).prev_local = -1;
      } else {
        render(ch, 0, 0);
      }
    }
    cold(ch).last_local = -1;
  }
}

// Moves a sequence from position `prev_pos` to `pos`; steps run in order forward, in reverse back.
void Tweens::render_sequence(std::uint32_t seq, double prev_pos, double pos, bool forward, bool cycle_start,
                             bool callbacks) {
  const TweenId self = id_of(seq);
  const double dur = hot(seq).duration;
  double prev = prev_pos;
  // A position outside the range lets a callback at the very start, or at the very end when
  // running back, count as crossed.
  if (cycle_start) prev = forward ? -1 : dur + 1;
  std::uint32_t ch = forward ? cold(seq).first_child : cold(seq).last_child;
  while (ch != kNone) {
    const std::uint32_t following = forward ? cold(ch).next : cold(ch).prev;
    Hot& h = hot(ch);
    Cold& c = cold(ch);
    if (h.kind == kCallback) {
      const double at = c.seq_start;
      // The position reached counts and the one left does not, so a callback at 1.0 fires on the
      // step from 0.9 to 1.0 and not on the one from 1.0 to 1.1.
      const bool crossed = forward ? (prev + kEps < at && at <= pos + kEps) : (pos - kEps <= at && at < prev - kEps);
      if (crossed && callbacks && h.state != kDead && c.on_complete) {
        if (!invoke(seq, c.on_complete) || live_index(self) == kNone) return;
      }
    } else if (h.state != kDead) {
      // A step not yet begun waits for its start time, so it reads its start values after earlier
      // steps have written theirs. One already begun is rendered even before its start, clamped to
      // its first value, so running back returns it fully.
      if ((h.flags & kStarted) || pos + kEps >= c.seq_start) {
        render_nested(ch, pos - c.seq_start, callbacks && forward);
        if (live_index(self) == kNone) return;
      }
    }
    ch = following;
  }
}

// Renders a child at a time relative to its start, including its delay and loops. Times outside
// its span are clamped, so a large step still lands on its exact end.
void Tweens::render_nested(std::uint32_t ch, double local, bool callbacks) {
  Hot& h = hot(ch);
  Cold& c = cold(ch);
  const double span = child_span(ch);
  local = std::clamp(local, 0.0, span);
  const double prev = c.last_local;
  // A child that is past its end keeps the same clamped time, so it is not written again and later
  // steps can take over the same value.
  if (prev >= 0 && std::abs(local - prev) < 1e-9) return;
  c.last_local = local;
  if (h.kind == kSequence) {
    const bool first = prev < 0 || !(h.flags & kStarted);
    h.flags |= kStarted;
    // The direction comes from comparing with the last time drawn, so a nested sequence runs back
    // when its parent does.
    render_sequence(ch, prev < 0 ? 0 : prev, local, prev < 0 || local >= prev, first, callbacks);
    if (is_dead_slot(ch)) return;
  } else {
    // Leaves the child unstarted during its delay, so its start values are read when the delay
    // ends.
    if (!(h.flags & kStarted) && local + kEps < c.delay) return;
    if (!(h.flags & kStarted)) start(ch);
    const double u = std::max(0.0, local - c.delay);
    const int loops = c.loops < 1 ? 1 : c.loops;
    int loop = loops - 1;
    double at = 0;
    if (h.duration > 0) {
      // At an inner boundary the next loop begins: with duration 1 and two loops, u = 1 is loop 1
      // at 0. At u = 2 the limit keeps loop 1, at its end.
      loop = std::clamp(static_cast<int>(std::floor((u + kEps) / h.duration)), 0, loops - 1);
      at = std::clamp(u - loop * static_cast<double>(h.duration), 0.0, static_cast<double>(h.duration));
    }
    render(ch, loop, at);
  }
  // Fires when the end is reached from before it, or on the first render if that already covers
  // the whole span. Staying at the end does not repeat it; a restarted cycle does.
  if (callbacks && local + kEps >= span && (prev < 0 || prev + kEps < span) && c.on_complete) invoke(ch, c.on_complete);
}

// Runs a stored callback; false when its owner died meanwhile.
bool Tweens::invoke(std::uint32_t owner, TweenCallback& fn) {
  const TweenId id = id_of(owner);
  // Holds back releases, so `fn` is not destroyed while it runs, even if it kills its own tween.
  Busy busy(*this);
  fn();
  return !is_dead_slot(owner) && cold(owner).generation == id.generation;
}

// --- ending ---

void Tweens::mark_dead(std::uint32_t i) {
  Hot& h = hot(i);
  if (h.state == kFree || h.state == kDead) return;
  const bool nested = h.state == kNested;
  h.state = kDead;
  ++cold(i).generation;
  --alive_count_;
  for (std::uint32_t ch = cold(i).first_child; ch != kNone; ch = cold(ch).next) mark_dead(ch);
  // A nested tween stays linked in its sequence and is freed along with it; queueing it here as
  // well would put its slot on the free list twice.
  if (!nested) queue_release(i);
}

void Tweens::finish(std::uint32_t i, bool run_callback) {
  if (is_dead_slot(i)) return;
  mark_dead(i);  // first: a callback that completes or kills this tween finds it dead
  // Callers that ask for the callback hold a Busy. With none held, mark_dead() would release the
  // slot at once and clear on_complete before it could run.
  if (run_callback && cold(i).on_complete) {
    Busy busy(*this);
    cold(i).on_complete();
  }
}

void Tweens::queue_release(std::uint32_t i) {
  if (busy_ > 0) release_queue_.push_back(i);
  else release(i);
}

void Tweens::flush_releases() {
  // Keeping the count above zero stops a Busy ending inside such a destructor from starting a
  // second flush. Slots queued meanwhile are picked up by this loop.
  ++busy_;  // a destructor of a stored callable may touch the library
  while (!release_queue_.empty()) {
    const std::uint32_t i = release_queue_.back();
    release_queue_.pop_back();
    release(i);
  }
  --busy_;
}

// Frees the slot after its children and destroys the stored callables. The generation was already
// raised in mark_dead(), so the slot can be handed out again as it is.
void Tweens::release(std::uint32_t i) {
  Cold& c = cold(i);
  for (std::uint32_t ch = c.first_child; ch != kNone;) {
    // Read before the child is released, since its slot then goes on the free list and its links
    // may be overwritten.
    const std::uint32_t following = cold(ch).next;
    release(ch);
    ch = following;
  }
  hot(i).state = kFree;
  c.first_child = c.last_child = kNone;
  c.getter.reset();
  c.setter.reset();
  c.text_setter.reset();
  c.on_complete.reset();
  c.life.reset();
  c.node = nullptr;
  c.target = nullptr;
  free_.push_back(i);
}

}  // namespace eng
