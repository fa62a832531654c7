// The loading screen: a pulsing title and a 2.8 s bar whose end starts the game.
#pragma once
#include "game/foundation/ZintEvents.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/tween/Tweens.h"

namespace eng {
class Node;
class Slider;
}  // namespace eng

namespace Quorvel::Dravik {

class UILoading : public eng::Component {
 public:
  eng::Ref<eng::Slider> loadingBar;
  eng::Ref<eng::Node> gameTitle;

 protected:
  void on_enable() override;
  void start() override;
  void on_destroy() override;

 private:
  void StartAnimations();

  FinishLoadingEvent* finishLoadingEvent = nullptr;
  eng::TweenId tweenerGameTitle;
};

}  // namespace Quorvel::Dravik
