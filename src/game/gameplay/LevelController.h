// The root of a level instance: its stages (registered by the stages themselves), the stage in
// play, the story clip and what starts the level.
#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/data/CallbackList.h"

namespace eng {
class Camera;
class Registry;
}  // namespace eng

namespace Quorvel::Dravik {

class StageController;
class ClipController;

class LevelController : public eng::Component {
 public:
  // The level starts or restarts: sets the story or level intro state, then eventStartCallStage.
  void GameOn();
  // Plays the intro (or last-intro) clip of the stage whose id is currentStage.
  void StartPlayLevel();
  void StartLastIntro();
  // Plays the level's story clip; requires one.
  void StartStoryAction();
  // For level data: eventStartCallStage alone, no state change.
  void StartThenItroduction();
  // For level data: hides the main-menu and game screens.
  void ActionHideAllUI();

  [[nodiscard]] int LevelId() const { return levelId; }
  void SetLevelId(int value) { levelId = value; }
  // The first stage whose id is `stageId`, or nullptr.
  [[nodiscard]] StageController* FindStage(int stageId) const;
  [[nodiscard]] ClipController* StoryActionClip() const { return storyActionClip.get(); }

  eng::Ref<eng::Camera> cameraLevel;
  std::vector<eng::Ref<StageController>> lstStageController;  // in the order the stages first awoke
  int countStageShowInLevel = 0;                              // authored: stages in the progress bar
  int currentStage = 0;                                       // authored start value
  eng::CallbackList eventStartCallStage;                      // authored: what starts the level
  int levelId = 0;

 protected:
  void start() override;

 private:
  friend void RegisterGameplay(eng::Registry& registry);

  eng::Ref<ClipController> storyActionClip;  // authored; may be empty
};

}  // namespace Quorvel::Dravik
