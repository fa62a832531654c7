// Registers the engine's own asset kinds and component types (sprites, clips, skeletons, UI) and
// the game's components with one Resources and Registry.
#pragma once

namespace eng {
class Registry;
class Resources;
class World;
}  // namespace eng

namespace app {

void register_engine(eng::Resources& resources, eng::Registry& registry);
// Per-World engine systems (tweens, skeletons, audio, draw list) that need setting up.
void attach_engine(eng::World& world);

}  // namespace app
