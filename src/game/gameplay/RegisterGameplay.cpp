/*
 * Binds the gameplay components to the names that authored data uses for them and decodes the data
 * of a single option. Each entry ties a type name to the fields data can fill and the methods it
 * can name. The strings are therefore a contract with that data: renaming a C++ member is harmless
 * as long as its string stays, while changing a string breaks the data that uses it. Members left
 * out of an entry are set by code while the game runs.
 */
#include "game/Register.h"
#include "game/gameplay/ChooseItem.h"
#include "game/gameplay/ChooseStagePopup.h"
#include "game/gameplay/ClipController.h"
#include "game/gameplay/GamePlayController.h"
#include "game/gameplay/ItemChooseButton.h"
#include "game/gameplay/LevelController.h"
#include "game/gameplay/ProgressBarItem.h"
#include "game/gameplay/StageController.h"
#include "game/gameplay/StoryStageController.h"
#include "platform/data/Registry.h"
#include "platform/data/Resources.h"
#include "platform/render/Camera.h"
#include "platform/ui/Image.h"

// Both keys are optional: a missing one leaves that member of `out` as it was and still counts as
// success. Anything but an object fails at once.
bool eng::FieldCodec<Quorvel::Dravik::ChooseItem>::read(const Value& v, Quorvel::Dravik::ChooseItem& out,
                                                        FieldContext& ctx) {
  if (!v.is_object()) return ctx.fail("expected an option {\"clipControl\": ..., \"spriteItem\": ...}");
  bool ok = true;
  if (const Value* clip = v.find("clipControl")) {
    FieldContext at = ctx.child("clipControl");
    // The read stands before `&& ok` so that short-circuiting can't skip it. With a bad
    // clipControl and a good spriteItem, the sprite is still read and the result is false.
    ok = FieldCodec<Ref<Quorvel::Dravik::ClipController>>::read(*clip, out.clipControl, at) && ok;
  }
  if (const Value* sprite = v.find("spriteItem")) {
    FieldContext at = ctx.child("spriteItem");
    ok = FieldCodec<AssetPtr<Sprite>>::read(*sprite, out.spriteItem, at) && ok;
  }
  return ok;
}

namespace Quorvel::Dravik {

// The component headers name this function as a friend, which lets it take pointers to private
// members such as transParentLevel or imageNormal. Its name, namespace and signature must stay in
// step with those declarations.
void RegisterGameplay(eng::Registry& registry) {
  // The level's parent node is the single authored field; the status, the current level and the
  // pending stage id are run state. SelectLevel and StartLevelWithResource aren't exposed by name.
  registry.add<GamePlayController>("GamePlayController")
      .field("transParentLevel", &GamePlayController::transParentLevel)
      .method("StartPlayCurrentLevel", &GamePlayController::StartPlayCurrentLevel)
      .method("StartLastIntro", &GamePlayController::StartLastIntro)
      .method("StartPlayStoryAction", &GamePlayController::StartPlayStoryAction)
      .method("RestartCurrentLevel", &GamePlayController::RestartCurrentLevel)
      .method("ReloadCurrentLevel", &GamePlayController::ReloadCurrentLevel)
      .method("OnLoadCurrentStage", &GamePlayController::OnLoadCurrentStage)
      .method("OnLoadCurrentLastIntroStage", &GamePlayController::OnLoadCurrentLastIntroStage)
      .method("ShowInterstitialAds", &GamePlayController::ShowInterstitialAds)
      .method("HandleFinishStage", &GamePlayController::HandleFinishStage)
      .method("SetWatchedIntroEp", &GamePlayController::SetWatchedIntroEp);

  // lstStageController is left out because the stages add themselves in awake(). currentStage is
  // just a start value, overwritten whenever a stage starts.
  registry.add<LevelController>("LevelController")
      .field("cameraLevel", &LevelController::cameraLevel)
      .field("countStageShowInLevel", &LevelController::countStageShowInLevel)
      .field("currentStage", &LevelController::currentStage)
      .field("storyActionClip", &LevelController::storyActionClip)
      .field("eventStartCallStage", &LevelController::eventStartCallStage)
      .field("levelId", &LevelController::levelId)
      .method("GameOn", &LevelController::GameOn)
      .method("StartPlayLevel", &LevelController::StartPlayLevel)
      .method("StartLastIntro", &LevelController::StartLastIntro)
      .method("StartStoryAction", &LevelController::StartStoryAction)
      .method("StartThenItroduction", &LevelController::StartThenItroduction)
      .method("ActionHideAllUI", &LevelController::ActionHideAllUI);

  // stageIntroClip is the one field marked required; lastIntroClip may stay empty, and
  // StartLastIntroClip() then returns without playing. The owning level isn't bound, as awake()
  // takes it from the parent node.
  registry.add<StageController>("StageController")
      .field("id", &StageController::id)
      .field("timeDelay", &StageController::timeDelay)
      .field("lstChooseItem", &StageController::lstChooseItem)
      .field("stageIntroClip", &StageController::stageIntroClip, eng::required)
      .field("lastIntroClip", &StageController::lastIntroClip)
      .field("eventStartClip", &StageController::eventStartClip)
      .method("OnStartStage", &StageController::OnStartStage)
      .method("StartIntroClip", &StageController::StartIntroClip)
      .method("StartLastIntroClip", &StageController::StartLastIntroClip)
      .method("OnShowItemButtonEndIntro", &StageController::OnShowItemButtonEndIntro);

  registry.add<StoryStageController>("StoryStageController")
      .field("id", &StoryStageController::id)
      .field("lstGoParentAction", &StoryStageController::lstGoParentAction)
      .field("storyStartEvent", &StoryStageController::storyStartEvent)
      .field("levelStartEvent", &StoryStageController::levelStartEvent)
      .method("OnStartStage", &StoryStageController::OnStartStage)
      .method("OnSkipIntroButtonEvent", &StoryStageController::OnSkipIntroButtonEvent)
      .method("InvokeOnfadeOut", &StoryStageController::InvokeOnfadeOut);

  // For a clip in a stage's option list the authored id doesn't last: awake() replaces it with the
  // list position, so the third option's clip gets 2. clipType decides whether a stage accepts the
  // clip as its intro or last intro.
  registry.add<ClipController>("ClipController")
      .field("id", &ClipController::id)
      .field("clipType", &ClipController::clipType)
      .field("nextStage", &ClipController::nextStage)
      .field("isFadeNextStage", &ClipController::isFadeNextStage)
      .field("isSaveHim", &ClipController::isSaveHim)
      .field("eventStartCall", &ClipController::eventStartCall)
      .method("OnPlayClip", &ClipController::OnPlayClip)
      .method("OnEndClip", &ClipController::OnEndClip);

  // isClick and firstChoiceTaken, which the option buttons test before reacting, are not bound
  // here.
  registry.add<ChooseStagePopup>("ChooseStagePopup")
      .field("itemButton", &ChooseStagePopup::itemButton)
      .method("OnOpen", &ChooseStagePopup::OnOpen)
      .method("OnClose", &ChooseStagePopup::OnClose)
      .method("HandleOnItemClicked", &ChooseStagePopup::HandleOnItemClicked);

  // chooseItem and currentPopup have no binding, so code must set them; without a popup the button
  // ignores pointer input.
  registry.add<ItemChooseButton>("ItemChooseButton")
      .field("ID", &ItemChooseButton::ID)
      .field("currentImage", &ItemChooseButton::currentImage)
      .field("maskBlur", &ItemChooseButton::maskBlur)
      .field("FailCollect", &ItemChooseButton::FailCollect)
      .field("SuccessCollect", &ItemChooseButton::SuccessCollect)
      .method("OnItemUnSelected", &ItemChooseButton::OnItemUnSelected)
      .method("OnChooseFail", &ItemChooseButton::OnChooseFail)
      .method("OnChooseSuccess", &ItemChooseButton::OnChooseSuccess)
      .method("Test_ActiveItem", &ItemChooseButton::Test_ActiveItem);

  // OnChangeValue() doesn't use id, which just tells which stage the item stands for.
  registry.add<ProgressBarItem>("ProgressBarItem")
      .field("imageNormal", &ProgressBarItem::imageNormal)
      .field("imagePass", &ProgressBarItem::imagePass)
      .field("imageFail", &ProgressBarItem::imageFail)
      .field("image", &ProgressBarItem::image)
      .field("id", &ProgressBarItem::id)
      .method("OnChangeValue", &ProgressBarItem::OnChangeValue);
}

}  // namespace Quorvel::Dravik
