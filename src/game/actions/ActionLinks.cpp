/*
 * Forwards action steps to the screen panel, sound controller and game manager. Each call looks
 * its singleton up again through the given world and keeps no pointer between calls, so one that
 * appears or goes away later is taken into account.
 */
#include "game/actions/ActionLinks.h"

#include "game/actions/ScreenPanel.h"
#include "game/audio/SoundController.h"
#include "game/state/GameManager.h"

namespace Quorvel::Dravik::ActionLinks {

void FadeInPanel(eng::World& world, float alpha) {
  if (ScreenPanel* panel = ScreenPanel::current(world)) panel->FadeInPanel(alpha);
}

void FadeOutPanel(eng::World& world) {
  if (ScreenPanel* panel = ScreenPanel::current(world)) panel->FadeOutPanel();
}

void PlaySfxFromList(eng::World& world, const eng::AudioClipPtr& clip, float volume) {
  if (SoundController::instance(world)) SoundController::instance(world)->PlaySfxFromList(clip, volume);
}

void PlaySfxIfExist(eng::World& world, const eng::AudioClipPtr& clip, float volume) {
  if (SoundController::instance(world)) SoundController::instance(world)->PlaySfxIfExist(clip, volume);
}

void PlayRandomSfx(eng::World& world, const eng::AudioClipPtr& clip, float volume) {
  if (SoundController::instance(world)) SoundController::instance(world)->PlayRandomSfx(clip, volume);
}

void StopSFX(eng::World& world, const eng::AudioClipPtr& clip) {
  if (SoundController::instance(world)) SoundController::instance(world)->StopSFX(clip);
}

void PlayMusicBg(eng::World& world, const eng::AudioClipPtr& clip, float volume) {
  if (SoundController::instance(world)) SoundController::instance(world)->PlayMusicBg(clip, volume);
}

void ReturnMusicOfCurrentLevel(eng::World& world) {
  if (!SoundController::instance(world)) return;
  // Without a game manager the level falls back to 0, so music is still requested as long as there
  // is a sound controller.
  const int current = GameManager::instance(world) ? GameManager::instance(world)->levelData.Current : 0;
  SoundController::instance(world)->PlayBgCustomEpisode(current);
}

bool MainCameraOrthoSize(eng::World& world, float& size) {
  // On false, size is left untouched, so a caller has to test the result before using it, as
  // OnActionZoomCamera does in its condition.
  if (!GameManager::instance(world)) return false;
  size = GameManager::instance(world)->GetMainCameraOrthoSize();
  return true;
}

}  // namespace Quorvel::Dravik::ActionLinks
