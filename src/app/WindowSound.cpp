/*
 * Opens the sound output on the world's clock and hands it over, keeping only a plain pointer for
 * the caller.
 */
#include "app/WindowSound.h"

#include <cstdio>
#include <string>

#include "platform/audio/Mixer.h"
#include "platform/backend/SdlMixer.h"
#include "platform/core/World.h"

namespace app {

eng::SdlMixer* attach_window_sound(eng::World& world) {
  std::string why;
  eng::World* clock_of = &world;
  auto mixer = eng::SdlMixer::open([clock_of] { return clock_of->real_time(); }, why);
  if (!mixer) {
    std::fprintf(stderr, "dravik: %s; playing without sound\n", why.c_str());
    return nullptr;
  }
  // Taken before the move, after which `mixer` may be empty.
  eng::SdlMixer* sound = mixer.get();
  eng::attach_mixer(world, std::move(mixer));
  return sound;
}

}  // namespace app
