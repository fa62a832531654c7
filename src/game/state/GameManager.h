// The long-lived owner of the running game: starts the analytics and ad services, loads and keeps
// the saved records, counts app opens and losses, tracks the coarse game state, remembers when an
// interstitial was last seen, computes the camera size and asks for an in-app review.
#pragma once
#include <cstdint>

#include "game/analytics/GameLink.h"
#include "game/foundation/GameContext.h"
#include "game/foundation/ZintEvents.h"
#include "game/state/GameState.h"
#include "game/state/LevelData.h"
#include "game/state/UserData.h"
#include "platform/core/Component.h"

namespace eng {
class InAppReview;
}

namespace Quorvel::Dravik {

class GameManager : public eng::Component, public Analytics::GameFacts {
 public:
  void SetLastTimeShowIntersAds();
  void HandleUserFailCountChange();
  void SaveUserData();
  void SaveLevelData();
  [[nodiscard]] float GetMainCameraOrthoSize() const { return mainCameraOthorSize; }
  // The 1-based number of the current level.
  [[nodiscard]] int GetCurrentLevelId() const override { return CountOneMore(levelData.Current); }
  [[nodiscard]] static int GetStageIndex(int levelId, int stageId) { return stageId + levelId * 10; }
  [[nodiscard]] int GetAppOpenCount() const override { return userData.appOpenCount; }
  [[nodiscard]] bool GetIsTestApp() const override { return IsTestApp; }
  // Whether a game manager runs and is a test build (false before it exists).
  [[nodiscard]] static bool InTestApp(eng::World& world) {
    const GameManager* manager = instance(world);
    return manager && manager->IsTestApp;
  }
  [[nodiscard]] bool GetFirebaseAppIsReady() const override { return FirebaseAppIsReady; }
  void SetFirebaseAppIsReady(bool ready) override { FirebaseAppIsReady = ready; }
  [[nodiscard]] bool HasWatchedStoryIntroOfLevel(int levelId) const;
  void SetWatchedStoryIntroOfLevel(int levelId);
  // Remote pacing values (seconds, app opens).
  [[nodiscard]] int GetTimeStartShowInters() const;
  [[nodiscard]] int GetTimeStepShowInters() const;
  [[nodiscard]] int GetAOAStart() const;
  // Asks the in-app review service for a review; outcome and failures are not reported.
  void RequestInAppReview();

  [[nodiscard]] GameState CurrentState() const { return currentState; }
  // Changes the state; every change is traced as {"state": name}.
  void SetCurrentState(GameState state);

  static inline InContext<&GameContext::gameManager> instance;
  bool IsTestApp = false;  // authored: the test-build switch
  UserData userData;       // owned here; others change it in place, then SaveUserData
  LevelData levelData;     // owned here; others change it in place, then SaveLevelData
  bool FirebaseAppIsReady = false;
  // Game seconds the interstitial pacing counts from; -1 until first set.
  double lastTimeShowInters = -1.0;
  float mainCameraOthorSize = 0;
  eng::InAppReview* reviewClient = nullptr;

 protected:
  void awake() override;
  void on_enable() override;
  void start() override;
  void on_destroy() override;
  void on_application_pause(bool paused) override;

 private:
  eng::Routine ReviewRoutine();

  GameState currentState = GameState::SessionStart;
  bool stateTraced = false;  // the state set at creation is traced too
  // False on a second manager that only waits for its destruction.
  bool isPrimary = false;
};

}  // namespace Quorvel::Dravik
