// The screen hub as the level in play sees it: what gameplay asks of the screens and popups. The hub
// (ui/, which stacks above gameplay and calls into it) implements it and installs itself for its
// World; without one, a level plays headless without screens.
#pragma once

#include "game/actions/ScreenPanel.h"
#include "game/foundation/GameContext.h"

namespace Quorvel::Dravik {

class ChooseStagePopup;

class GameScreens : public ScreenPanel {
 public:
  virtual void OnShowGame() = 0;
  // The game screen; the option popup is closed only when `closeOptions` is set.
  virtual void ShowGameScreen(bool closeOptions) = 0;
  virtual void OnShowMain() = 0;
  virtual void HideAllUI() = 0;
  virtual void SetActiveSkipIntroEpButton(bool value) = 0;
  virtual void OpenWinPopup(int levelId, bool isSaveHim) = 0;
  // The level asked for does not exist (yet): the coming-soon popup.
  virtual void OpenComingSoonPopup() = 0;
  // The player lost: the fail popup, with the continue offer when `withContinue` is set.
  virtual void OpenFailPopup(bool withContinue, bool isSaveHim) = 0;
  // The option popup of the hub's scene, or nullptr.
  [[nodiscard]] virtual ChooseStagePopup* OptionPopup() const = 0;

  // The World's hub, or nullptr while it has none.
  static inline InContext<&GameContext::gameScreens> current;

 protected:
  ~GameScreens() = default;
};

}  // namespace Quorvel::Dravik
