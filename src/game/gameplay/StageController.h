// One stage of a level: its options, its intro and last-intro clips and what starts it.
#pragma once
#include <vector>

#include "game/gameplay/ChooseItem.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/data/CallbackList.h"

namespace eng {
class Registry;
}

namespace Quorvel::Dravik {

class ClipController;
class LevelController;

class StageController : public eng::Component {
 public:
  // Makes this stage the level's current one, then runs eventStartClip.
  void OnStartStage();
  // Plays the intro clip (only a StageIntro clip) or the last-intro clip (only a LastIntro clip).
  void StartIntroClip();
  void StartLastIntroClip();
  // Hands the options to the option popup.
  void OnShowItemButtonEndIntro();

  [[nodiscard]] LevelController* Level() const { return levelController.get(); }
  [[nodiscard]] ClipController* StageIntroClip() const { return stageIntroClip.get(); }
  [[nodiscard]] ClipController* LastIntroClip() const { return lastIntroClip.get(); }

  int id = 0;                             // authored: 0, 1, 2, ... in story order
  float timeDelay = 0;                    // authored; kept in the data only
  std::vector<ChooseItem> lstChooseItem;  // authored options, in authored order until shuffled
  eng::CallbackList eventStartClip;       // authored: what starts the stage

 protected:
  void awake() override;

 private:
  friend void RegisterGameplay(eng::Registry& registry);

  eng::Ref<ClipController> stageIntroClip;
  eng::Ref<ClipController> lastIntroClip;
  eng::Ref<LevelController> levelController;  // the level on the parent node
};

}  // namespace Quorvel::Dravik
