#include "game/state/GameManager.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "game/ads/AAdManager.h"
#include "game/ads/AdManagerFactory.h"
#include "game/analytics/FirebaseGateway.h"
#include "game/analytics/RemoteConfigsManager.h"
#include "game/foundation/GameContext.h"
#include "game/foundation/Signals.h"
#include "game/foundation/Utils.h"
#include "game/state/GameConfigManager.h"
#include "game/state/SectionSettings.h"
#include "platform/core/Node.h"
#include "platform/core/World.h"
#include "platform/render/Screen.h"
#include "platform/services/InAppReview.h"
#include "platform/services/ServiceHub.h"
#include "platform/ui/CanvasScaler.h"

namespace Quorvel::Dravik {
namespace {

// A review flow that has not answered by then is given up, so nothing waits on it for ever.
constexpr double kReviewAnswerSeconds = 60.0;

}  // namespace

void GameManager::awake() {
  eng::World& w = world();
  w.set_log_enabled(false);
  w.set_target_frame_rate(60);

  if (instance(world()) && instance(world()) != this) {
    // A second manager (a reloaded scene) goes at the end of the frame; it starts nothing and
    // loads nothing, so it can neither start the services twice nor save stale records.
    w.destroy(node());
    return;
  }
  instance(world()) = this;
  isPrimary = true;
  // The service wrappers read the level, the app opens and the test switch from here.
  GameContext::Of(w).gameFacts = this;
  w.keep_across_scenes(node());

  SetCurrentState(GameState::SessionStart);

  const Config::GameConfig config = Config::GameConfigManager::Current(world());
  const bool isProductionMode = config.runningMode == Config::RunningMode::Production;
  Analytics::FirebaseGateway::InitializeFirebase(world(), isProductionMode);
  if (Ads::AAdManager* ads = Ads::AdManagerFactory::GetAdManager(world())) ads->Init(isProductionMode);

  userData = UserData{};
  if (!SectionSettings::HasUserData(world())) SectionSettings::SaveUserData(world(), userData);
  else if (!SectionSettings::LoadUserData(world(), userData))
    // A record was stored, so the game has been opened before, whatever could be read of it: the
    // coming start must not count as the first and report the first launch again.
    userData.appOpenCount = std::max(userData.appOpenCount, 1);

  levelData = LevelData{};
  if (!SectionSettings::HasLevelData(world())) {
    levelData.Count = config.levelCount;
    SectionSettings::SaveLevelData(world(), levelData);
  } else {
    SectionSettings::LoadLevelData(world(), levelData);
  }

  lastTimeShowInters = -1.0;
}

void GameManager::on_enable() {
  if (!isPrimary) return;
  subscriptions().add(
      Signals::Get<IntersShowCompletedEvent>(world()).AddListener<&GameManager::SetLastTimeShowIntersAds>(this));
}

void GameManager::start() {
  if (!isPrimary) return;
  // The UI canvas's reference pixels per unit; the design default when the scene has no scaler.
  const auto* scaler = world().find_first<eng::CanvasScaler>(true);
  const float ppu = scaler && scaler->reference_pixels_per_unit() > 0 ? scaler->reference_pixels_per_unit() : 100.0f;
  const float aspect = Utils::Round(world().service<eng::Screen>().aspect(), 2);
  mainCameraOthorSize = Utils::Round(Utils::CalculateOrthographicSize(aspect, ppu), 1);

  eng::ServiceHub* services = GameContext::Of(world()).services;
  reviewClient = services ? &services->review() : nullptr;
}

void GameManager::on_destroy() {
  if (instance(world()) == this) instance(world()) = nullptr;
  if (auto& link = GameContext::Of(world()); link.gameFacts == this) link.gameFacts = nullptr;
}

void GameManager::on_application_pause(bool paused) {
  if (paused || !isPrimary) return;
  userData.appOpenCount = CountOneMore(userData.appOpenCount);
  SaveUserData();
}

void GameManager::SetCurrentState(GameState state) {
  if (state == currentState && stateTraced) return;
  currentState = state;
  stateTraced = true;
  world().trace("state", eng::Value::object({{"state", eng::Value(GameStateName(state))}}));
}

void GameManager::SetLastTimeShowIntersAds() { lastTimeShowInters = world().time(); }

void GameManager::HandleUserFailCountChange() {
  userData.failCount = CountOneMore(userData.failCount);
  SaveUserData();
}

void GameManager::SaveUserData() { SectionSettings::SaveUserData(world(), userData); }
void GameManager::SaveLevelData() { SectionSettings::SaveLevelData(world(), levelData); }

bool GameManager::HasWatchedStoryIntroOfLevel(int levelId) const {
  return SectionSettings::HasWatchedStory(world(), levelId);
}
void GameManager::SetWatchedStoryIntroOfLevel(int levelId) { SectionSettings::SetWatchedStory(world(), levelId); }

int GameManager::GetTimeStartShowInters() const {
  return Config::RemoteConfigsManager::GetAndroidTimeStartInters(world());
}
int GameManager::GetTimeStepShowInters() const {
  return Config::RemoteConfigsManager::GetAndroidTimeStepInters(world());
}
int GameManager::GetAOAStart() const { return Config::RemoteConfigsManager::GetAndroidAOAStart(world()); }

void GameManager::RequestInAppReview() {
  if (!reviewClient) return;
  start_routine(ReviewRoutine());
}

eng::Routine GameManager::ReviewRoutine() {
  eng::InAppReview* client = reviewClient;
  // Answers may come after this routine is gone; they write into shared state only.
  struct Answer {
    bool done = false;
    std::optional<eng::ReviewInfo> info;
    bool failed = false;
  };
  auto request = std::make_shared<Answer>();
  client->request_review_flow([request](std::optional<eng::ReviewInfo> info, const std::string& error) {
    request->done = true;
    request->failed = !error.empty() || !info;
    request->info = info;
  });
  double deadline = world().time() + kReviewAnswerSeconds;
  eng::WaitUntil requested{[this, request, deadline] { return request->done || world().time() >= deadline; }};
  co_await requested;
  if (!request->done || request->failed) co_return;

  auto launch = std::make_shared<Answer>();
  client->launch_review_flow(*request->info, [launch](bool) { launch->done = true; });
  deadline = world().time() + kReviewAnswerSeconds;
  eng::WaitUntil launched{[this, launch, deadline] { return launch->done || world().time() >= deadline; }};
  co_await launched;
  request->info.reset();
}

}  // namespace Quorvel::Dravik
