// One clip of a stage (intro, last intro, an option's pass or fail, a reset) or the level's story:
// starts its actions and, when the level data says it is over, does what its type asks.
#pragma once
#include <cstdint>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/data/CallbackList.h"
#include "platform/data/FieldCodec.h"

namespace eng {
class Registry;
}

namespace Quorvel::Dravik {

class StageController;

enum class ClipType : std::int32_t {
  StageIntro = 0,   // at its end the options are shown
  Pass = 1,         // an option that passes the stage
  Fail = 2,         // an option that fails the stage
  ResetStage = 3,   // afterwards the current stage plays (or the main menu shows during the intro)
  ResetStory = 4,   // afterwards the story clip plays
  StoryAction = 5,  // the level's story; at its end it counts as watched
  LastIntro = 6,    // the intro of a continued stage; at its end the options are shown again
};

class ClipController : public eng::Component {
 public:
  // Starts the clip: eventStartCall, then hides the skip-intro button.
  void OnPlayClip();
  // The clip is over (called from level data): progress marks, sounds, saves, win/lose, next stage.
  void OnEndClip();

  [[nodiscard]] StageController* CurentStage() const { return curentStage.get(); }
  [[nodiscard]] StageController* NextStage() const { return nextStage.get(); }
  [[nodiscard]] bool IsSaveHim() const { return isSaveHim; }

  int id = 0;  // an option's index in its stage's list (set by the stage); authored otherwise
  ClipType clipType = ClipType::StageIntro;
  eng::CallbackList eventStartCall;  // authored: starts the clip's actions

 protected:
  void start() override;
  void on_enable() override;

 private:
  friend void RegisterGameplay(eng::Registry& registry);

  void OnStartNextStage(int stageId);
  void NextStageStep();
  void SuccessStep();
  void FailureStep();
  // The saved-progress key of this clip's stage in the level in play.
  [[nodiscard]] int StageIndex();
  void FindStage();
  // curentStage, looked up now if the clip has not had its first frame yet.
  [[nodiscard]] StageController* Stage();

  eng::Ref<StageController> nextStage;    // authored: the stage a Pass clip leads to; none on the last
  bool isFadeNextStage = false;           // authored: move on behind the fade panel
  bool isSaveHim = true;                  // authored: sent with WinEvent and LoseEvent
  eng::Ref<StageController> curentStage;  // the stage on the parent node (none under the story)
  bool stageLookedUp = false;
};

}  // namespace Quorvel::Dravik

template <>
struct eng::EnumNames<Quorvel::Dravik::ClipType> {
  // A clip of a type outside the table loads and does nothing at its end (validation lists it).
  static constexpr bool keeps_unknown = true;
  static constexpr std::string_view names[] = {"StageIntro", "Pass",        "Fail",     "ResetStage",
                                               "ResetStory", "StoryAction", "LastIntro"};
};
