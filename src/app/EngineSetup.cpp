/*
 * Hands the same Resources and Registry to each platform module in turn: render, audio, skeleton,
 * UI. The game's own step comes last and gets the Registry alone, so it cannot reach Resources
 * through this call.
 */
#include "app/EngineSetup.h"

#include "game/Register.h"
#include "platform/audio/RegisterAudio.h"
#include "platform/data/Registry.h"
#include "platform/data/Resources.h"
#include "platform/render/RegisterRender.h"
#include "platform/skeleton/RegisterSkeleton.h"
#include "platform/ui/RegisterUi.h"

namespace app {

void register_engine(eng::Resources& resources, eng::Registry& registry) {
  eng::register_render(resources, registry);
  eng::register_audio(resources, registry);
  eng::register_skeleton(resources, registry);
  eng::register_ui(resources, registry);
  Quorvel::Dravik::RegisterGameComponents(registry);
}

void attach_engine(eng::World& /*world*/) {}

}  // namespace app
