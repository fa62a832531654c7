// The notice line: a short text that flies up (or down) from a point, fades and hides.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/data/FieldCodec.h"
#include "platform/tween/Tweens.h"

namespace eng {
class Text;
}

namespace Quorvel::Dravik {

enum class NoticeFlyingDirection : std::int32_t { Up = 0, Down = 1 };

class UIInfoNotice : public eng::Component {
 public:
  static constexpr float END_Y_MULTIPLIER = 0.1f;
  static constexpr float FADE_DURATION_TIME = 0.5f;
  static constexpr float LONG_MOVE_DURATION_TIME = 3.0f;
  static constexpr float SHORT_DURATION_TIME = 1.0f;

  // Finds the label among the children; required before the first notice.
  void Init();
  // From the screen centre, upwards, over LONG_MOVE_DURATION_TIME.
  void ShowNotice(const std::string& noticeText);
  // A running notice is completed at once first. Positions are screen pixels.
  void ShowNotice(float startX, float startY, const std::string& noticeText, NoticeFlyingDirection direction,
                  float movingTime);

  [[nodiscard]] bool IsFlying() const;

 protected:
  void on_destroy() override;

 private:
  eng::Ref<eng::Text> notice;
  eng::TweenId sequence;
};

}  // namespace Quorvel::Dravik

template <>
struct eng::EnumNames<Quorvel::Dravik::NoticeFlyingDirection> {
  static constexpr std::string_view names[] = {"Up", "Down"};
};
