// What the service wrappers (analytics, ads) read of the running game. They sit below the game
// manager and the menu and cannot include them, so those two bind themselves to the link of their
// World while they live. An unbound fact is absent, never a made-up value: a wrapper that needs it
// does nothing.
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

// The providers bound in one World (kept as one of its services).
struct GameLink {
  GameFacts* game = nullptr;
  LoadingFacts* loading = nullptr;

  // The link of `world`.
  static GameLink& Of(eng::World& world);
};

namespace detail {

// The bound services, or null when the game runs without them.
eng::ServiceHub* Services();
// The game manager's facts in the World of the services; null without either.
GameFacts* Game();
// The menu's facts in the World of the services; null without either.
LoadingFacts* Loading();

}  // namespace detail

}  // namespace Quorvel::Analytics
