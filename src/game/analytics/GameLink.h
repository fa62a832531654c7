// What the service wrappers (analytics, ads) read of the running game. They sit below the game
// manager and the menu and cannot include them, so those two bind themselves to their World's
// GameContext (gameFacts, loadingFacts) while they live. An unbound fact is absent, never a made-up value: a wrapper
// that needs it does nothing.
#pragma once

namespace eng {
class ServiceHub;
class World;
}  // namespace eng

namespace Quorvel::Analytics {

// Provided by the game manager.
class GameFacts {
 public:
  // LevelData.Current + 1 of the level record: the 1-based number of the level in progress.
  [[nodiscard]] virtual int GetCurrentLevelId() const = 0;
  [[nodiscard]] virtual int GetAppOpenCount() const = 0;
  [[nodiscard]] virtual bool GetIsTestApp() const = 0;
  [[nodiscard]] virtual bool GetFirebaseAppIsReady() const = 0;
  virtual void SetFirebaseAppIsReady(bool ready) = 0;

 protected:
  ~GameFacts() = default;
};

// Provided by the menu hub.
class LoadingFacts {
 public:
  // The loading screen has finished (Menu::IsLoadingFinished).
  [[nodiscard]] virtual bool IsLoadingFinished() const = 0;

 protected:
  ~LoadingFacts() = default;
};

namespace detail {

// The services bound to `world`, or null when the game runs without them.
eng::ServiceHub* Services(eng::World& world);
// The game manager's facts in `world` (GameContext::gameFacts); null without services or manager.
GameFacts* Game(eng::World& world);
// The menu's facts in `world` (GameContext::loadingFacts); null without services or menu.
LoadingFacts* Loading(eng::World& world);

}  // namespace detail

}  // namespace Quorvel::Analytics
