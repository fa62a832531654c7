/*
 * Turns clip and stage signals into durations, subscribing its four handlers only in the test app.
 * A start handler stores the current game time in a field, and the matching end handler replaces
 * that mark with the time elapsed since. The stage intro's mark comes from the stage start signal
 * instead of a clip start, so its duration includes any wait between the two.
 */
#include "game/tooling/TestTimer.h"

#include "game/foundation/Signals.h"
#include "game/foundation/Utils.h"
#include "game/foundation/ZintEvents.h"
#include "game/gameplay/GamePlayController.h"
#include "game/gameplay/StageController.h"
#include "game/state/GameManager.h"
#include "platform/core/World.h"

namespace Quorvel::Dravik {

float TestTimer::Now() { return static_cast<float>(world().time()); }

void TestTimer::on_enable() {
  if (!GameManager::InTestApp(world())) return;
  subscriptions().add(Signals::Get<TestClipStartEvent>(world()).AddListener<&TestTimer::OnClipStart>(this));
  subscriptions().add(Signals::Get<TestClipEndEvent>(world()).AddListener<&TestTimer::OnClipEnd>(this));
  subscriptions().add(Signals::Get<TestStageStartEvent>(world()).AddListener<&TestTimer::OnStageStart>(this));
  subscriptions().add(Signals::Get<StartNextStageEvent>(world()).AddListener<&TestTimer::OnNextStage>(this));
}

void TestTimer::start() {
  if (GameManager::InTestApp(world())) Utils::IsTestTimer(world()) = true;
}

void TestTimer::OnStageStart(StageController* stage) {
  hasNewStage = true;
  levelController =
      GamePlayController::instance(world()) ? GamePlayController::instance(world())->CurrentLevel() : nullptr;
  stageController = stage;
  timeStageIntro = Now();
  listStageClipIndex.clear();
  if (!stage) return;
  int lastPassing = -1;
  // A missing clip counts as non-failing. Options Fail, Pass, Fail, Pass give 0, 2, 3: both
  // failing ones, then the last of the others.
  for (std::size_t i = 0; i < stage->lstChooseItem.size(); ++i) {
    const ClipController* clip = stage->lstChooseItem[i].clipControl.get();
    if (clip && clip->clipType == ClipType::Fail) listStageClipIndex.push_back(static_cast<int>(i));
    else lastPassing = static_cast<int>(i);
  }
  listStageClipIndex.push_back(lastPassing);
}

void TestTimer::OnClipStart(int /*id*/, ClipType clipType) {
  onClipStarted = true;
  if (clipType == ClipType::Pass || clipType == ClipType::Fail) timeClipPlay = Now();
  if (clipType == ClipType::StoryAction) timeStoryIntro = Now();
}

void TestTimer::OnClipEnd(int /*id*/, ClipType clipType) {
  // An end with no start since the previous end is dropped, because the field may already hold a
  // duration. With a mark of 10, an end at 14 stores 4; another at 15 would store 11.
  if (!onClipStarted) return;
  switch (clipType) {
    case ClipType::StageIntro:
      if (hasNewStage) {
        // Cleared so that a second intro clip in the same stage does not subtract the finished
        // duration from the clock.
        hasNewStage = false;
        timeStageIntro = Now() - timeStageIntro;
      }
      break;
    case ClipType::Pass:
    case ClipType::Fail: timeClipPlay = Now() - timeClipPlay; break;
    case ClipType::StoryAction: timeStoryIntro = Now() - timeStoryIntro; break;
    default: break;
  }
  onClipStarted = false;
}

void TestTimer::OnNextStage(int /*id*/) { hasNewStage = true; }

}  // namespace Quorvel::Dravik
