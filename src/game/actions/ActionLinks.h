// The action engine's calls into other subsystems (the screen hub's fade panel, the sound
// controller, the game manager), kept in one place. Each does nothing when its singleton is absent,
// as in a level played without the main scene.
#pragma once
#include "platform/audio/AudioClip.h"

namespace Quorvel::Dravik::ActionLinks {

void FadeInPanel(float alpha);
void FadeOutPanel();

void PlaySfxFromList(const eng::AudioClipPtr& clip, float volume);
void PlaySfxIfExist(const eng::AudioClipPtr& clip, float volume);
void PlayRandomSfx(const eng::AudioClipPtr& clip, float volume);
void StopSFX(const eng::AudioClipPtr& clip);
void PlayMusicBg(const eng::AudioClipPtr& clip, float volume);
// The music of the level in play (the saved current level).
void ReturnMusicOfCurrentLevel();

// The main camera's orthographic size kept by the game manager; false when there is no manager.
bool MainCameraOrthoSize(float& size);

}  // namespace Quorvel::Dravik::ActionLinks
