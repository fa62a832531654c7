// One option button of the option popup: dims while pressed, and on a click grows, plays the click
// sound, locks the popup and starts the option's clip.
#pragma once
#include "game/gameplay/ChooseItem.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/ui/PointerHandlers.h"

namespace eng {
class Image;
class Registry;
}  // namespace eng

namespace Quorvel::Dravik {

class ChooseStagePopup;

class ItemChooseButton : public eng::Component,
                         public eng::PointerDownHandler,
                         public eng::PointerUpHandler,
                         public eng::PointerClickHandler {
 public:
  void on_pointer_down(const eng::PointerEvent& event) override;
  void on_pointer_up(const eng::PointerEvent& event) override;
  void on_pointer_click(const eng::PointerEvent& event) override;

  // Dims the button and shrinks it to 0.92 of its size.
  void OnItemUnSelected();
  void OnChooseFail();
  void OnChooseSuccess();
  // Test hook: the chosen size (1.07) at once.
  void Test_ActiveItem();

  [[nodiscard]] eng::Vec3 OriginalScale() const { return originalScale; }
  [[nodiscard]] bool IsTweening() const { return isTweening; }

  int ID = 0;  // the option clip's id
  ChooseItem chooseItem;
  eng::Ref<ChooseStagePopup> currentPopup;

 protected:
  void start() override;

 private:
  friend void RegisterGameplay(eng::Registry& registry);

  void Choose();
  void OnChosenTweenDone();

  eng::Ref<eng::Image> currentImage;   // authored: the option's picture
  eng::Ref<eng::Node> maskBlur;        // authored: the dimming overlay
  eng::Ref<eng::Node> FailCollect;     // authored: the fail mark
  eng::Ref<eng::Node> SuccessCollect;  // authored: the success mark
  eng::Vec3 originalScale{1, 1, 1};
  bool isTweening = false;
};

}  // namespace Quorvel::Dravik
