// Test builds: measures, while a person plays, how long the story intro, each stage intro and each
// option clip last, and keeps the last measured durations in its fields for a developer to read.
#pragma once
#include <vector>

#include "game/gameplay/ClipController.h"
#include "platform/core/Component.h"

namespace Quorvel::Dravik {

class LevelController;
class StageController;
class TestClipStartEvent;
class TestClipEndEvent;
class TestStageStartEvent;
class StartNextStageEvent;

class TestTimer : public eng::Component {
 public:
  void OnStageStart(StageController* stage);
  void OnClipStart(int id, ClipType clipType);
  void OnClipEnd(int id, ClipType clipType);
  void OnNextStage(int id);
  LevelController* levelController = nullptr;
  StageController* stageController = nullptr;
  // The failing options in order, then the last non-failing one (-1 when every option fails).
  std::vector<int> listStageClipIndex;
  // Game seconds: the start mark of a running measurement, then its duration.
  float timeClipPlay = 0;
  float timeStageIntro = 0;
  float timeStoryIntro = 0;
  bool onClipStarted = false;
  bool hasNewStage = false;

 protected:
  void on_enable() override;
  void start() override;

 private:
  [[nodiscard]] float Now();
};

}  // namespace Quorvel::Dravik
