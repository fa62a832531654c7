// One option of a stage: the clip it plays and its picture.
#pragma once
#include "platform/core/Ref.h"
#include "platform/data/Asset.h"
#include "platform/data/FieldCodec.h"
#include "platform/render/Sprite.h"

namespace Quorvel::Dravik {

class ClipController;

struct ChooseItem {
  eng::Ref<ClipController> clipControl;  // a Pass or Fail clip under the stage node
  eng::AssetPtr<eng::Sprite> spriteItem;
};

}  // namespace Quorvel::Dravik

// {"clipControl": {"node": ...}, "spriteItem": {"sprite": ...}}
template <>
struct eng::FieldCodec<Quorvel::Dravik::ChooseItem> {
  static bool read(const Value& v, Quorvel::Dravik::ChooseItem& out, FieldContext& ctx);
};
