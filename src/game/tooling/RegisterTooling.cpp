/*
 * Registers the two test components by name; for TestAutoRun this covers the run's settings, the
 * popups and nodes it drives, and the handler of its next-stage button.
 */
#include "game/Register.h"
#include "game/gameplay/ChooseStagePopup.h"
#include "game/tooling/TestAutoRun.h"
#include "game/tooling/TestTimer.h"
#include "game/ui/FailPopup.h"
#include "game/ui/WinPopup.h"
#include "platform/data/Registry.h"
#include "platform/ui/Button.h"

namespace Quorvel::Dravik {

void RegisterTooling(eng::Registry& registry) {
  // The level numbers and repeatStageId count from 1, as TestAutoRun subtracts one before using
  // them as indexes. OnNextStageButtonClick does nothing unless hasRepeatLevelOrStage is set.
  registry.add<TestAutoRun>("TestAutoRun")
      .field("onEnableTest", &TestAutoRun::onEnableTest)
      .field("numOfStartLevel", &TestAutoRun::numOfStartLevel)
      .field("numOfEndLevel", &TestAutoRun::numOfEndLevel)
      .field("nameOfFolderSaveFile", &TestAutoRun::nameOfFolderSaveFile)
      .field("hasRepeatLevelOrStage", &TestAutoRun::hasRepeatLevelOrStage)
      .field("repeatLevelId", &TestAutoRun::repeatLevelId)
      .field("repeatStageId", &TestAutoRun::repeatStageId)
      .field("outputFolder", &TestAutoRun::outputFolder)
      .field("chooseStagePopup", &TestAutoRun::chooseStagePopup)
      .field("winPopup", &TestAutoRun::winPopup)
      .field("failPopup", &TestAutoRun::failPopup)
      .field("goFullscreenTransparent", &TestAutoRun::goFullscreenTransparent)
      .field("butNextStage", &TestAutoRun::butNextStage)
      .method("OnNextStageButtonClick", &TestAutoRun::OnNextStageButtonClick);
  // TestTimer is registered by name alone, with no fields or methods.
  registry.add<TestTimer>("TestTimer");
}

}  // namespace Quorvel::Dravik
