/*
 * Runs skeletons in the scene: enabled ones sit in a per-world list that one system ticks each
 * frame. A tick advances the animation state and only marks the pose stale; the pose is worked out
 * when emit() or skeleton() first reads it. Skeleton and state are built and dropped together, so
 * a non-null skeleton implies a state.
 */
#include "platform/skeleton/SkeletonAnimation.h"

#include <algorithm>
#include <vector>

#include "platform/core/World.h"

namespace eng {
namespace {

// The skeletons a world advances, in the order they were enabled. Entries leaving during a pass
// are nulled and swept afterwards; entries joining during a pass start on the next frame.
struct SkeletonSystem {
  int system_id = 0;
  std::vector<SkeletonAnimation*> active;
  bool dirty = false;
};

void tick_all(World& world) {
  auto& system = world.service<SkeletonSystem>();
  const auto delta = static_cast<float>(world.delta_time());
  // Read once, so a skeleton pushed by a tick lies beyond the loop. Indexing also survives the
  // reallocation such a push may cause.
  const std::size_t count = system.active.size();
  for (std::size_t i = 0; i < count; ++i)
    if (SkeletonAnimation* s = system.active[i]) s->tick(delta);
  if (system.dirty) {
    std::erase(system.active, nullptr);
    system.dirty = false;
  }
}

}  // namespace

void attach_skeletons(World& world) {
  auto& system = world.service<SkeletonSystem>();
  // A non-zero id marks the system as added, so each skeleton can call this on awake.
  if (system.system_id == 0) system.system_id = world.add_system(Phase::AfterRoutines, tick_all);
}

SkeletonAnimation::SkeletonAnimation() = default;
SkeletonAnimation::~SkeletonAnimation() = default;

void SkeletonAnimation::initialize() {
  // Only the first state replaced in a tick is kept, as it is the one whose update() is still
  // running. A second call in the same tick frees the state made in between.
  if (ticking_ && !retired_state_) {
    // Called from a listener of the state being updated: that state lives on until tick() ends.
    retired_skeleton_ = std::move(skeleton_);
    retired_state_ = std::move(state_);
  }
  skeleton_.reset();
  state_.reset();
  if (!skeleton_data_) return;
  skeleton_ = std::make_unique<Skeleton>(skeleton_data_);
  state_ = std::make_unique<AnimationState>(skeleton_data_);
  if (!initial_skin_name_.empty()) skeleton_->set_skin(initial_skin_name_);
  if (!animation_name_.empty()) state_->set_animation(0, animation_name_, loop_);
  apply();
}

const Animation* SkeletonAnimation::find_animation(std::string_view name) const {
  return skeleton_data_ ? skeleton_data_->find_animation(name) : nullptr;
}

bool SkeletonAnimation::set_skin(std::string_view name) { return skeleton_ && skeleton_->set_skin(name); }

void SkeletonAnimation::set_slots_to_setup_pose() {
  if (!skeleton_) return;
  pose_now();  // the change is made to the current pose, which the next apply replaces
  skeleton_->set_slots_to_setup_pose();
}

void SkeletonAnimation::apply() {
  if (skeleton_) pose_stale_ = true;
}

void SkeletonAnimation::pose_now() const {
  if (!pose_stale_ || !skeleton_) return;
  // Cleared before posing, so further reads in the same frame reuse the pose until apply() marks
  // it stale again.
  pose_stale_ = false;
  state_->apply(*skeleton_);
  skeleton_->update_world_transform();
}

void SkeletonAnimation::set_alpha(float alpha) {
  if (skeleton_) skeleton_->set_alpha(alpha);
}

void SkeletonAnimation::tick(float delta) {
  if (!skeleton_) return;
  ticking_ = true;
  state_->update(delta * time_scale_);
  ticking_ = false;
  // Freed only here, after update() has returned and no longer uses the old state.
  retired_state_.reset();
  retired_skeleton_.reset();
  // A listener may have re-initialised or cleared this skeleton.
  if (skeleton_) apply();
}

void SkeletonAnimation::emit(DrawEmitter& out) const {
  if (!skeleton_) return;
  pose_now();
  const Affine2 to_world = node_to_world(node());
  const Color tint = skeleton_->color;
  const auto& slots = skeleton_->data().slots;
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const AttachmentData* att = skeleton_->attachment(i);
    if (!att || !att->sprite) continue;
    const Color c = skeleton_->pose().slots[i].color;
    // Channels multiply: a slot alpha of 0.5 under a skeleton alpha of 0.5 draws at 0.25.
    const Color color{c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a};
    if (color.a <= 0) continue;
    const BonePose& o = att->offset;
    const Affine2 local = Affine2::trs({o.x, o.y}, o.rotation, {o.scale_x, o.scale_y});
    // Applied right to left: attachment offset, then bone, then node.
    out.sprite(att->sprite, to_world * skeleton_->bone_world(static_cast<std::size_t>(slots[i].bone)) * local, color);
  }
}

void SkeletonAnimation::awake() {
  attach_skeletons(world());
  initialize();
}

void SkeletonAnimation::on_enable() {
  auto& system = world().service<SkeletonSystem>();
  if (!registered_) system.active.push_back(this);
  registered_ = true;
}

void SkeletonAnimation::on_disable() {
  if (!registered_) return;
  auto& system = world().service<SkeletonSystem>();
  // Nulled rather than erased: tick_all may be walking this list, and closing the gap would make
  // it skip the next skeleton.
  std::replace(system.active.begin(), system.active.end(), this, static_cast<SkeletonAnimation*>(nullptr));
  system.dirty = true;
  registered_ = false;
}

void SkeletonAnimation::on_destroy() { on_disable(); }

}  // namespace eng
