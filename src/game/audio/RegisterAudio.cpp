/*
 * Lists the sound controller's fields and methods by name in the registry.
 */
#include "game/Register.h"
#include "game/audio/SoundController.h"
#include "platform/data/Registry.h"

namespace Quorvel::Dravik {

// Each string is independent of the member pointer beside it: renaming the C++ member leaves the
// registered name as it was, while editing the string changes the name under which the member is
// found.
void RegisterAudio(eng::Registry& registry) {
  registry.add<SoundController>("SoundController")
      .field("bgSoundSource", &SoundController::bgSoundSource)
      .field("Listbg", &SoundController::Listbg)
      .field("Button", &SoundController::Button)
      .field("LevelSuccess", &SoundController::LevelSuccess)
      .field("StageSuccess", &SoundController::StageSuccess)
      .field("StageFail", &SoundController::StageFail)
      .field("Ding", &SoundController::Ding)
      .method("PlayBgCustomEpisode", &SoundController::PlayBgCustomEpisode)
      .method("TurnMusicBackGround", &SoundController::TurnMusicBackGround)
      .method("TurnSound", &SoundController::TurnSound)
      .method("OnFullscreenAdsShown", &SoundController::OnFullscreenAdsShown)
      .method("OnFullscreenAdsHidden", &SoundController::OnFullscreenAdsHidden);
}

}  // namespace Quorvel::Dravik
