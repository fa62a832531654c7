// Test builds: plays the game by itself. After the loading screen it loads a level, taps to start
// it, tries every option of every stage (the failing ones first, then a passing one), continues
// after each loss, goes on after each win, and records how long the story intro, each stage intro
// and each option clip take (the timing text) and which sounds the level's sound actions use (the
// sound text). Both texts are written as files into the output folder. A repeat mode replays one
// level from one stage, with a button that moves the replay on to the next stage (the scene is not
// reloaded: it is kept across scene loads whole, so a reload would run a second game beside it).
#pragma once
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "game/foundation/GameContext.h"
#include "game/gameplay/ClipController.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace eng {
class Button;
class Node;
}  // namespace eng

namespace Quorvel::Dravik {

class ChooseStagePopup;
class FailPopup;
class LevelController;
class StageController;
class WinPopup;

class TestAutoRun : public eng::Component {
 public:
  // How a run ended; Running until it does.
  enum class RunEnd { Running, Finished, LevelMissing, LossCannotContinue, NoOptionLeft };

  // The recorder of a World (each World has its own).
  static inline InContext<&GameContext::testAutoRun> instance;
  // The recorder of `world`, wherever the caller stands.
  [[nodiscard]] static TestAutoRun* Of(eng::World& world) { return instance(world); }

  // Settings (authored).
  bool onEnableTest = false;
  int numOfStartLevel = 1;  // 1-based
  int numOfEndLevel = 1;    // the run goes on while (0-based current level + 1) < this
  std::string nameOfFolderSaveFile = "Test";
  bool hasRepeatLevelOrStage = false;
  int repeatLevelId = -1;  // 1-based
  int repeatStageId = -1;  // 1-based
  // Where the texts go; empty: the folder nameOfFolderSaveFile in the data folder.
  std::string outputFolder;

  eng::Ref<ChooseStagePopup> chooseStagePopup;
  eng::Ref<WinPopup> winPopup;
  eng::Ref<FailPopup> failPopup;
  eng::Ref<eng::Node> goFullscreenTransparent;
  eng::Ref<eng::Button> butNextStage;

  // Held by handle: a level replaced while a step is pending leaves them empty, not dangling.
  eng::Ref<LevelController> levelController;
  eng::Ref<StageController> stageController;
  std::vector<int> listStageClipIndex;  // options of the stage still to try, in order
  std::set<std::string> lvSounds;
  std::string strWrite;  // the timing text
  std::string strLevel;
  std::string strStage;  // the line of the stage in play
  std::string strSound;  // the sound text
  float timeToolStart = 0;
  float timeClipPlay = 0;
  float timeStageIntro = 0;
  float timeStoryIntro = 0;
  bool onPlay = false;
  bool onClipStarted = false;
  bool hasNewStage = false;
  bool hasStageContinued = false;
  bool stageStarted = false;
  int currentLevelId = 0;  // 0-based
  int currentStageId = 0;  // 0-based, repeat mode

  void OnLoadingFinished();
  void OnStageStart(StageController* stage);
  void OnClipStart(int id, ClipType clipType);
  void OnClipEnd(int id, ClipType clipType);
  void OnNextStage(int id);
  void OnLevelWin();
  void OnLevelLose();
  void OnNextStageButtonClick();

  // The option order of a stage: the failing options, then the last passing one; a stage with no
  // failing option tries that one and then the others in order; a stage whose options all fail
  // tries them all and nothing after.
  [[nodiscard]] static std::vector<int> OptionOrder(const StageController& stage);

  [[nodiscard]] RunEnd End() const { return runEnd; }
  // Why the run ended before its planned end ("" while running or after the planned end).
  [[nodiscard]] const std::string& EndReason() const { return endReason; }
  // Levels won so far in this run, and the level and stage in play (1-based; 0 before any).
  [[nodiscard]] int LevelsDone() const { return levelsDone; }
  // Repeat mode: how often the repeated stage was passed and its level loaded again.
  [[nodiscard]] int RepeatsDone() const { return repeatsDone; }
  [[nodiscard]] int StageInPlay() const { return stageController ? StageNumber(*stageController.get()) : 0; }
  // Where the texts are written; and the two files.
  [[nodiscard]] std::string OutputFolder();
  static constexpr std::string_view kTimingFile = "timing.csv";
  static constexpr std::string_view kSoundFile = "sounds.csv";
  // Writes both texts now (they are also written when the run ends); "" or what went wrong.
  std::string WriteTexts();

 protected:
  void awake() override;
  void on_enable() override;
  void start() override;
  void on_destroy() override;

 private:
  [[nodiscard]] float Now();
  void LoadLevel(int levelIndex, double wait);
  void PlayNormal();
  void PlayRepeat();
  void StageStartStep(StageController* stage);
  void OptionStep();
  void ChooseNext();
  void CollectSounds();
  void ResumeStage();
  // Ends the open line of the stage in play, so a replay or an end keeps what it measured.
  void CloseStageLine();
  void Finish(RunEnd end, std::string reason);
  [[nodiscard]] static int StageNumber(const StageController& stage);

  RunEnd runEnd = RunEnd::Running;
  std::string endReason;
  int levelsDone = 0;
  int repeatsDone = 0;
  bool storyTimed = false;   // a story clip started in the level in play and has not ended
  bool optionTimed = false;  // an option clip started in the level in play and has not ended
};

}  // namespace Quorvel::Dravik
