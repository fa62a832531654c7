// The action engine's calls into other subsystems (the screen hub's fade panel, the sound
// controller, the game manager), kept in one place. Each does nothing when its singleton is absent,
// as in a level played without the main scene.
#pragma once
#include "platform/audio/AudioClip.h"

namespace eng {
class World;
}

namespace Quorvel::Dravik::ActionLinks {

void FadeInPanel(eng::World& world, float alpha);
void FadeOutPanel(eng::World& world);

void PlaySfxFromList(eng::World& world, const eng::AudioClipPtr& clip, float volume);
void PlaySfxIfExist(eng::World& world, const eng::AudioClipPtr& clip, float volume);
void PlayRandomSfx(eng::World& world, const eng::AudioClipPtr& clip, float volume);
void StopSFX(eng::World& world, const eng::AudioClipPtr& clip);
void PlayMusicBg(eng::World& world, const eng::AudioClipPtr& clip, float volume);
// The music of the level in play (the saved current level).
void ReturnMusicOfCurrentLevel(eng::World& world);

// The main camera's orthographic size kept by the game manager; false when there is no manager.
bool MainCameraOrthoSize(eng::World& world, float& size);

}  // namespace Quorvel::Dravik::ActionLinks
