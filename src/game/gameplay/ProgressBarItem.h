// One item of the stage progress bar: shows whether its stage is open, passed or failed.
#pragma once
#include <cstdint>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/data/Asset.h"
#include "platform/data/FieldCodec.h"
#include "platform/render/Sprite.h"

namespace eng {
class Image;
class Registry;
}  // namespace eng

namespace Quorvel::Dravik {

enum class ProgressBarItemType : std::int32_t {
  Normal = 0,  // the stage is open
  Pass = 1,
  Fail = 2,
};

class ProgressBarItem : public eng::Component {
 public:
  // Shows the picture of `type`; an unknown value changes nothing.
  void OnChangeValue(ProgressBarItemType type);

  int id = 0;  // the stage id the item stands for

 private:
  friend void RegisterGameplay(eng::Registry& registry);

  eng::AssetPtr<eng::Sprite> imageNormal;
  eng::AssetPtr<eng::Sprite> imagePass;
  eng::AssetPtr<eng::Sprite> imageFail;
  eng::Ref<eng::Image> image;
};

}  // namespace Quorvel::Dravik

template <>
struct eng::EnumNames<Quorvel::Dravik::ProgressBarItemType> {
  static constexpr std::string_view names[] = {"Normal", "Pass", "Fail"};
};
