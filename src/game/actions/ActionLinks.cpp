#include "game/actions/ActionLinks.h"

#include "game/actions/ScreenPanel.h"
#include "game/audio/SoundController.h"
#include "game/state/GameManager.h"

namespace Quorvel::Dravik::ActionLinks {

void FadeInPanel(float alpha) {
  if (ScreenPanel* panel = ScreenPanel::current) panel->FadeInPanel(alpha);
}

void FadeOutPanel() {
  if (ScreenPanel* panel = ScreenPanel::current) panel->FadeOutPanel();
}

void PlaySfxFromList(const eng::AudioClipPtr& clip, float volume) {
  if (SoundController::instance) SoundController::instance->PlaySfxFromList(clip, volume);
}

void PlaySfxIfExist(const eng::AudioClipPtr& clip, float volume) {
  if (SoundController::instance) SoundController::instance->PlaySfxIfExist(clip, volume);
}

void PlayRandomSfx(const eng::AudioClipPtr& clip, float volume) {
  if (SoundController::instance) SoundController::instance->PlayRandomSfx(clip, volume);
}

void StopSFX(const eng::AudioClipPtr& clip) {
  if (SoundController::instance) SoundController::instance->StopSFX(clip);
}

void PlayMusicBg(const eng::AudioClipPtr& clip, float volume) {
  if (SoundController::instance) SoundController::instance->PlayMusicBg(clip, volume);
}

void ReturnMusicOfCurrentLevel() {
  if (!SoundController::instance) return;
  const int current = GameManager::instance ? GameManager::instance->levelData.Current : 0;
  SoundController::instance->PlayBgCustomEpisode(current);
}

bool MainCameraOrthoSize(float& size) {
  if (!GameManager::instance) return false;
  size = GameManager::instance->GetMainCameraOrthoSize();
  return true;
}

}  // namespace Quorvel::Dravik::ActionLinks
