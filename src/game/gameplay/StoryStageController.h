// The level's story stage: resets the story's actions, plays the story (unless it was watched) or
// goes to the level intro, and handles the skip-intro button.
#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/data/CallbackList.h"

namespace eng {
class Registry;
}

namespace Quorvel::Dravik {

class ActionController;
class LevelController;

class StoryStageController : public eng::Component {
 public:
  // Resets the story's actions, then storyStartEvent (not watched yet) or levelStartEvent.
  void OnStartStage();
  // Skip-intro: stops the story and moves to the level intro behind the fade panel.
  void OnSkipIntroButtonEvent();
  // Timed-invoke target of the skip: uncovers the screen and starts the level intro.
  void InvokeOnfadeOut();

  [[nodiscard]] int Id() const { return id; }
  [[nodiscard]] const std::vector<eng::Ref<ActionController>>& ActionIntro() const { return lstActionIntro; }

  eng::CallbackList storyStartEvent;  // authored: starts the story intro
  eng::CallbackList levelStartEvent;  // authored: starts the level intro

 protected:
  void awake() override;
  void start() override;
  void on_enable() override;

 private:
  friend void RegisterGameplay(eng::Registry& registry);

  int id = 0;
  std::vector<eng::Ref<eng::Node>> lstGoParentAction;  // authored: parents of the story's actions
  std::vector<eng::Ref<ActionController>> lstActionIntro;
  eng::Ref<LevelController> levelController;
};

}  // namespace Quorvel::Dravik
