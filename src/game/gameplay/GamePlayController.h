// The singleton that owns the level in play: instantiates, starts, restarts and reloads it, routes
// wins and losses to the popups while saving progress, replays the current stage, keeps the
// story-watched flags and paces interstitials between stages and from the popups.
#pragma once
#include <cstdint>
#include <memory>
#include <string_view>

#include "game/foundation/GameContext.h"
#include "game/foundation/ZintEvents.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/data/Asset.h"
#include "platform/data/FieldCodec.h"

namespace eng {
struct Prefab;
class PrefabBuild;
class Registry;
}  // namespace eng

namespace Quorvel::Ads {
class AAdManager;
}

namespace Quorvel::Dravik {

class LevelController;

enum class GameStatus : std::int32_t {
  Playing = 0,       // a stage is in play
  Win = 1,           // the level was won; further wins are ignored
  Lose = 2,          // a stage was failed; further losses are ignored
  StageWaiting = 3,  // a stage was passed and an interstitial is up; the next stage waits for it
};

// Where a popup goes once the interstitial it showed has closed; only NoWhere admits one.
enum class Navigation : std::int32_t {
  NoWhere = 0,
  RestartLevel = 1,
  ContinueStage = 2,
  NextLevel = 3,
  NextStage = 4,
};

class GamePlayController : public eng::Component {
 public:
  GamePlayController();
  ~GamePlayController() override;
  GamePlayController(const GamePlayController&) = delete;
  GamePlayController& operator=(const GamePlayController&) = delete;

  // Loads and starts level `levelId`; false (and the coming-soon popup) when it has no resource.
  bool SelectLevel(int levelId);
  // Replaces the level in play with a new instance of `levelResource` and starts it.
  void StartLevelWithResource(const eng::AssetPtr<eng::Prefab>& levelResource, int levelId);
  // Builds the level that is to start next a part each frame from now on, out of sight, so that
  // starting it costs its frame only what is left to build.
  void PrepareLevel(const eng::AssetPtr<eng::Prefab>& levelResource);
  // A level is being built ahead (PrepareLevel) and is not finished yet.
  [[nodiscard]] bool PreparingLevel() const;

  // Enter play: the current stage's intro, its last intro, or the level's story clip.
  void StartPlayCurrentLevel();
  void StartLastIntro();
  void StartPlayStoryAction();

  // Starts the same level instance again on the next frame (stages keep their state).
  void RestartCurrentLevel();
  // Instantiates the level in play afresh from its resource.
  void ReloadCurrentLevel();

  // Replays the current stage from its intro, or from its last intro (a continued stage).
  void OnLoadCurrentStage();
  void OnLoadCurrentLastIntroStage();

  // Whether an interstitial may be shown now for a popup going to `navigation` (pacing + readiness).
  bool IsIntersAdsEligible(Navigation navigation);
  void ShowInterstitialAds();
  // A stage was passed: shows an interstitial first when eligible, then moves on to `nextStageId`.
  void HandleFinishStage(int nextStageId);

  void SetWatchedIntroEp();
  [[nodiscard]] bool HasWatchedIntroEp() const;

  [[nodiscard]] GameStatus GetGameStatus() const { return gameStatus; }
  // The ad interface asked for interstitials: the factory's unless one is given (test stand-ins).
  void UseAdManager(Ads::AAdManager* ads) { adManager = ads; }
  [[nodiscard]] LevelController* CurrentLevel() const { return currentLevel.get(); }

  static inline InContext<&GameContext::gamePlayController> instance;
  eng::Ref<LevelController> currentLevel;  // the level in play; empty before the first level

 protected:
  void start() override;
  void update() override;
  void on_enable() override;
  void on_destroy() override;

 private:
  friend void RegisterGameplay(eng::Registry& registry);

  void OnWin(bool isSaveHim);
  void OnLose(bool isSaveHim);
  void OnFullscreenAdsHidden();
  void DoStartLevel();
  // Asks for the interstitial; true when the ad manager says it is showing one.
  bool ShowInterstitial();
  [[nodiscard]] Ads::AAdManager* AdManager() const;
  // Steps 1-5 and 7 of a level start: returns false when nothing could be instantiated.
  bool InstantiateLevel(const eng::AssetPtr<eng::Prefab>& levelResource, int levelId);
  // Drops the pending timed steps of a level's run and mutes (or unmutes) its actions' callbacks.
  void SilenceLevelRun(LevelController& level, bool muted);

  eng::Ref<eng::Node> transParentLevel;  // authored: holds only the level in play
  GameStatus gameStatus = GameStatus::Playing;
  int stageId = 0;  // the stage that starts when the interstitial closes
  Ads::AAdManager* adManager = nullptr;
  std::unique_ptr<eng::PrefabBuild> preparedLevel;  // the level to start next, being built
};

}  // namespace Quorvel::Dravik

template <>
struct eng::EnumNames<Quorvel::Dravik::GameStatus> {
  static constexpr std::string_view names[] = {"Playing", "Win", "Lose", "StageWaiting"};
};
template <>
struct eng::EnumNames<Quorvel::Dravik::Navigation> {
  static constexpr std::string_view names[] = {"NoWhere", "RestartLevel", "ContinueStage", "NextLevel", "NextStage"};
};
