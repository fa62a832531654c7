// The speakers for a windowed run (the desktop window and the browser page): the SDL mixer opened
// on the world's real-time clock and attached as its mixer. Without an audio device the game plays
// silent, and says so once.
#pragma once

namespace eng {
class SdlMixer;
class World;
}  // namespace eng

namespace app {

// Returns the mixer now owned by `world`, or null when there is no sound.
eng::SdlMixer* attach_window_sound(eng::World& world);

}  // namespace app
