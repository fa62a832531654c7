// Skeleton data: bones with a setup pose, slots with attachments (sprites) and colour, skins, and
// named animations with a duration and key-framed bone and slot timelines. Shared by every
// skeleton made from it; loaded from content/skeletons/<Name>.json.
#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Value.h"
#include "platform/data/Asset.h"
#include "platform/data/LoadError.h"
#include "platform/render/Sprite.h"

namespace eng {

class Resources;

// A bone's local pose: translation (world units), rotation (degrees), scale.
struct BonePose {
  float x = 0, y = 0, rotation = 0, scale_x = 1, scale_y = 1;
};

struct BoneData {
  std::string name;
  int parent = -1;  // always before this bone
  BonePose setup;
};

// A sprite placed on a slot's bone, with an offset from the bone.
struct AttachmentData {
  std::string name;
  AssetPtr<Sprite> sprite;  // may be empty when the sprite failed to load (reported)
  BonePose offset;
};

struct SlotData {
  std::string name;
  int bone = 0;
  int setup_attachment = -1;  // index into attachment_names, -1 for none
  Color color{};
  std::vector<std::string> attachment_names;  // every attachment name any skin gives this slot
  [[nodiscard]] int find_attachment(std::string_view name) const;
};

struct Skin {
  std::string name;
  // [slot][attachment index] -> the attachment, when this skin has one of that name.
  std::vector<std::vector<std::optional<AttachmentData>>> attachments;
};

enum class Curve : unsigned char { Linear, Stepped };

struct BoneKey {
  float time = 0;
  float x = 0, y = 0;           // translate x, y; rotate: x is the angle; scale x, y
  Curve curve = Curve::Linear;  // how the value goes from this key to the next
};

struct BoneTimeline {
  enum class Kind : unsigned char { Translate, Rotate, Scale };
  int bone = 0;
  Kind kind = Kind::Translate;
  std::vector<BoneKey> keys;  // by time
};

struct AttachmentKey {
  float time = 0;
  int attachment = -1;  // -1: the slot shows nothing
};

struct ColorKey {
  float time = 0;
  Color color{};
  Curve curve = Curve::Linear;
};

struct SlotTimeline {
  int slot = 0;
  std::vector<AttachmentKey> attachments;
  std::vector<ColorKey> colors;
};

struct EventKey {
  float time = 0;
  std::string name;
};

// Keys are relative to the setup pose: translations add to it, rotations add, scales multiply.
struct Animation {
  std::string name;
  float duration = 0;  // seconds
  std::vector<BoneTimeline> bones;
  std::vector<SlotTimeline> slots;
  std::vector<EventKey> events;
};

struct SkeletonData : Asset {
  static constexpr std::string_view kAssetKind = "skeleton";
  float pixels_per_unit = 100;  // authored positions are pixels
  std::vector<BoneData> bones;
  std::vector<SlotData> slots;  // in draw order, back to front
  std::vector<Skin> skins;      // skins[0] is "default"
  std::vector<Animation> animations;

  // nullptr when there is no such animation.
  [[nodiscard]] const Animation* find_animation(std::string_view name) const;
  [[nodiscard]] const Skin* find_skin(std::string_view name) const;
  [[nodiscard]] int find_bone(std::string_view name) const;
  [[nodiscard]] int find_slot(std::string_view name) const;
};

// Loads sprites for attachments by path. A sprite that cannot be loaded leaves the attachment
// without one and is reported, so a character with a missing part still animates.
// On failure the lookup returns nullptr with `error` saying why, in full (the sprite's own file).
using SpriteLookup = std::function<AssetPtr<Sprite>(std::string_view path, LoadError& error)>;

// Builds skeleton data from its parsed JSON. On failure: nullptr, `error` the pointer and message
// of the first problem; `error.file` is the caller's, the name the file is reported by. Sprites
// that fail go to `warnings`, one each, in that file and with its pointer.
std::shared_ptr<SkeletonData> read_skeleton_json(const Value& json, const SpriteLookup& sprites, LoadError& error,
                                                 std::vector<LoadError>* warnings = nullptr);

}  // namespace eng
