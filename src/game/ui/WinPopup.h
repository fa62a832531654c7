// The popup shown when a level is won: celebrates, preloads the next level, may ask for a rating,
// and offers the next level (perhaps behind an interstitial) or a restart of the whole game.
#pragma once
#include "game/foundation/Popup.h"
#include "game/foundation/ZintEvents.h"
#include "platform/core/Ref.h"
#include "platform/data/Asset.h"
#include "platform/tween/Tweens.h"

namespace eng {
class CanvasGroup;
class Text;
class Node;
struct Prefab;
class Registry;
}  // namespace eng

namespace Quorvel::Dravik {

enum class Navigation : std::int32_t;

class WinPopup : public Popup {
 public:
  // The level just won; called right before OnOpen.
  void SetLevelData(int currentLevelId, bool isSaveHim);
  void OnOpen() override;
  void OnClose() override;
  void OnNextLevelButtonClick();
  void OnRestartGameButtonClick();

  [[nodiscard]] int NextLevelId() const { return nextLevelId; }
  [[nodiscard]] bool IsClickEnabled() const { return isClickEnabled; }
  [[nodiscard]] bool HasNextLevelResource() const { return static_cast<bool>(nextLevelResource); }
  [[nodiscard]] Navigation GetNavigation() const { return navigation; }

  eng::Ref<eng::Node> btnNextGO;
  eng::Ref<eng::Node> btnRestartGO;
  eng::Ref<eng::Node> txtThankyou;
  eng::Ref<eng::Node> txtComingSoon;
  eng::Ref<eng::Node> fireWork;
  eng::Ref<eng::CanvasGroup> canvasGroupCurrent;
  eng::Ref<eng::CanvasGroup> canvasGroupParentContinue;
  // Names the level won ("Level {0} complete"); optional.
  eng::Ref<eng::Text> txtLevel;

 protected:
  void on_enable() override;

 private:
  friend void RegisterUi(eng::Registry& registry);

  void OnFullscreenAdsHidden();
  void ProcessNextLevel();
  void ShowContinue();
  void CheckRating();
  void PreloadNextLevel();
  void ShowButtons();

  int nextLevelId = 0;
  bool isClickEnabled = false;
  eng::TweenId tweener;
  Navigation navigation{};
  eng::AssetPtr<eng::Prefab> nextLevelResource;
};

}  // namespace Quorvel::Dravik
