// One posed skeleton made from shared data: bone local poses and world transforms, slot colours
// and attachments, the skin and the colour of the whole skeleton.
#pragma once
#include <memory>
#include <string_view>
#include <vector>

#include "platform/core/Affine.h"
#include "platform/skeleton/SkeletonData.h"

namespace eng {

struct SlotPose {
  Color color{};
  int attachment = -1;  // index into the slot data's attachment_names, -1 for none
};

// The animatable state of a skeleton: what animations write and mixing blends.
struct SkeletonPose {
  std::vector<BonePose> bones;
  std::vector<SlotPose> slots;
};

class Skeleton {
 public:
  explicit Skeleton(std::shared_ptr<const SkeletonData> data);

  [[nodiscard]] const SkeletonData& data() const { return *data_; }
  [[nodiscard]] const std::shared_ptr<const SkeletonData>& data_ptr() const { return data_; }

  [[nodiscard]] SkeletonPose& pose() { return pose_; }
  [[nodiscard]] const SkeletonPose& pose() const { return pose_; }
  void set_bones_to_setup_pose();
  // Slot colours and attachments back to the setup pose.
  void set_slots_to_setup_pose();
  void set_to_setup_pose() { set_bones_to_setup_pose(), set_slots_to_setup_pose(); }

  // Makes `name` the current skin ("" or "default": the default skin alone). False, changing
  // nothing, when the data has no such skin. Attachments the skin lacks come from the default skin.
  bool set_skin(std::string_view name);
  [[nodiscard]] const Skin* skin() const { return skin_; }
  // The attachment a slot shows now (through the skin, then the default skin); nullptr for none.
  [[nodiscard]] const AttachmentData* attachment(std::size_t slot) const;

  // Colour of the whole skeleton, multiplied into every slot's colour.
  Color color{};
  [[nodiscard]] float alpha() const { return color.a; }
  void set_alpha(float a) { color.a = a; }

  // Computes bone world transforms (skeleton space) from the local poses.
  void update_world_transform();
  [[nodiscard]] const Affine2& bone_world(std::size_t bone) const { return world_[bone]; }
  [[nodiscard]] const std::vector<Affine2>& bone_worlds() const { return world_; }

 private:
  std::shared_ptr<const SkeletonData> data_;
  const Skin* skin_ = nullptr;  // nullptr: the default skin
  SkeletonPose pose_;
  std::vector<Affine2> world_;
};

// The setup pose of a skeleton's data.
SkeletonPose setup_pose(const SkeletonData& data);

}  // namespace eng
