// A skeleton in the scene: built from skeleton data when it awakes, advanced by the world every
// frame (Phase::AfterRoutines) through its animation state, drawn as one quad per visible slot.
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "platform/data/Asset.h"
#include "platform/render/Renderer.h"
#include "platform/skeleton/AnimationState.h"
#include "platform/skeleton/Skeleton.h"
#include "platform/skeleton/SkeletonData.h"

namespace eng {

class World;

class SkeletonAnimation : public Renderer {
 public:
  SkeletonAnimation();
  ~SkeletonAnimation() override;

  // Builds the skeleton and animation state from skeleton_data_ (done on awake; again to reset).
  // Afterwards valid() says whether there is a skeleton.
  void initialize();
  [[nodiscard]] bool valid() const { return skeleton_ != nullptr; }

  // nullptr until initialised with data; posed from the state as of now.
  [[nodiscard]] Skeleton* skeleton() const {
    pose_now();
    return skeleton_.get();
  }
  [[nodiscard]] AnimationState* state() const { return state_.get(); }
  [[nodiscard]] const SkeletonData* skeleton_data() const { return skeleton_data_.get(); }
  // The data's animation of that name, or nullptr.
  [[nodiscard]] const Animation* find_animation(std::string_view name) const;

  [[nodiscard]] float time_scale() const { return time_scale_; }
  void set_time_scale(float scale) { time_scale_ = scale; }
  // The skin by name; false (keeping the current one) when the data has none of that name.
  bool set_skin(std::string_view name);
  void set_slots_to_setup_pose();
  // Poses the skeleton from the state, without advancing time. The pose is worked out when it is
  // read (drawn, or asked for through skeleton()), so a skeleton nobody looks at costs no posing.
  void apply();
  // Colour alpha of the whole skeleton (1 when there is none).
  [[nodiscard]] float alpha() const { return skeleton_ ? skeleton_->alpha() : 1.0f; }
  void set_alpha(float alpha);

  // Advances by `delta` game seconds times time_scale_, then poses the skeleton (as apply()); the world calls
  // this once a frame for every enabled skeleton.
  void tick(float delta);

  void emit(DrawEmitter& out) const override;

  AssetPtr<SkeletonData> skeleton_data_;
  std::string initial_skin_name_;
  std::string animation_name_;  // played looping_ on track 0 from the start, when set
  bool loop_ = false;
  float time_scale_ = 1.0f;

 protected:
  void awake() override;
  void on_enable() override;
  void on_disable() override;
  void on_destroy() override;

 private:
  std::unique_ptr<Skeleton> skeleton_;
  std::unique_ptr<AnimationState> state_;
  // A listener that re-initialises during tick() must not free the state still delivering to it.
  std::unique_ptr<Skeleton> retired_skeleton_;
  std::unique_ptr<AnimationState> retired_state_;
  bool ticking_ = false;
  bool registered_ = false;
  mutable bool pose_stale_ = false;  // the state moved since the skeleton was last posed
  void pose_now() const;
};

// Attaches the skeleton system to the world (once; skeletons do it themselves when they awake).
void attach_skeletons(World& world);

}  // namespace eng
