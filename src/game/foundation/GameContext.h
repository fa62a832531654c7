// The engine and outside services the game runs in, bound once by the app before the main scene
// loads. The game's static facades (preference keys, helpers, service gateways) reach the engine
// through it, as components reach it through their node's World.
#pragma once

namespace eng {
class World;
class PreferenceStore;
class Resources;
class ServiceHub;
}  // namespace eng

namespace Quorvel::Dravik {

struct GamePlatform {
  eng::World* world = nullptr;
  eng::PreferenceStore* prefs = nullptr;
  eng::Resources* resources = nullptr;
  eng::ServiceHub* services = nullptr;

  // The bound platform (all members null until Bind). Inline: the bus asks on every dispatch.
  static GamePlatform& Current() noexcept;
  static void Bind(const GamePlatform& platform);

 private:
  static GamePlatform bound_;
};

inline GamePlatform GamePlatform::bound_{};
inline GamePlatform& GamePlatform::Current() noexcept { return bound_; }

}  // namespace Quorvel::Dravik
