/*
 * Keeps one skeleton's local pose and derives world transforms and visible attachments from it.
 * Both start from the setup data; later writes to the pose reach the world transforms only when
 * update_world_transform() is called again.
 */
#include "platform/skeleton/Skeleton.h"

namespace eng {

SkeletonPose setup_pose(const SkeletonData& data) {
  SkeletonPose pose;
  pose.bones.reserve(data.bones.size());
  for (const auto& b : data.bones) pose.bones.push_back(b.setup);
  pose.slots.reserve(data.slots.size());
  for (const auto& s : data.slots) pose.slots.push_back({s.color, s.setup_attachment});
  return pose;
}

Skeleton::Skeleton(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {
  pose_ = setup_pose(*data_);
  world_.resize(data_->bones.size());
  update_world_transform();
}

void Skeleton::set_bones_to_setup_pose() {
  for (std::size_t i = 0; i < pose_.bones.size(); ++i) pose_.bones[i] = data_->bones[i].setup;
}

void Skeleton::set_slots_to_setup_pose() {
  for (std::size_t i = 0; i < pose_.slots.size(); ++i)
    pose_.slots[i] = {data_->slots[i].color, data_->slots[i].setup_attachment};
}

bool Skeleton::set_skin(std::string_view name) {
  if (name.empty() || name == "default") {
    skin_ = nullptr;
    return true;
  }
  const Skin* skin = data_->find_skin(name);
  if (!skin) return false;
  skin_ = skin;
  return true;
}

const AttachmentData* Skeleton::attachment(std::size_t slot) const {
  if (slot >= pose_.slots.size()) return nullptr;
  const int index = pose_.slots[slot].attachment;
  if (index < 0) return nullptr;
  const auto i = static_cast<std::size_t>(index);
  // The index belongs to the slot, not to a skin: each skin has a table of the same size, so i is
  // valid in both. An empty place in the current skin falls through to the first skin, which is
  // the default one.
  if (skin_ && skin_->attachments[slot][i]) return &*skin_->attachments[slot][i];
  const Skin& fallback = data_->skins.front();
  return fallback.attachments[slot][i] ? &*fallback.attachments[slot][i] : nullptr;
}

void Skeleton::update_world_transform() {
  const auto& bones = data_->bones;
  for (std::size_t i = 0; i < bones.size(); ++i) {
    const BonePose& p = pose_.bones[i];
    const Affine2 local = Affine2::trs({p.x, p.y}, p.rotation, {p.scale_x, p.scale_y});
    // Parents come before their children in the list, so the parent's entry already holds this
    // pass's value.
    world_[i] = bones[i].parent < 0 ? local : world_[static_cast<std::size_t>(bones[i].parent)] * local;
  }
}

}  // namespace eng
