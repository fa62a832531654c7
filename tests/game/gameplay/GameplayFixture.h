// A headless game for the gameplay tests: the saved-state platform, the main scene's managers, a
// gameplay controller from a small prefab, the fixture levels under "LevelNormal/" and a stand-in
// ad manager whose readiness and show answers the test sets.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "game/Register.h"
#include "game/ads/AAdManager.h"
#include "game/foundation/Utils.h"
#include "game/gameplay/GamePlayController.h"
#include "game/gameplay/LevelController.h"
#include "game/gameplay/StageController.h"
#include "game/state/StateFixture.h"
#include "game/ui/Menu.h"
#include "platform/audio/RegisterAudio.h"
#include "platform/core/World.h"
#include "platform/data/Resources.h"
#include "platform/render/RegisterRender.h"
#include "platform/skeleton/RegisterSkeleton.h"
#include "platform/ui/RegisterUi.h"

namespace gameplay_test {

namespace fs = std::filesystem;
using namespace Quorvel::Dravik;

class FakeAdManager : public Quorvel::Ads::AAdManager {
 public:
  bool ready = true;      // answer of IsInterstitialAdAvailable
  bool showWorks = true;  // answer of ShowInterstitialAds (when ready)
  int readinessAsked = 0;
  int showsAsked = 0;

  void Init(bool) override {}
  bool IsInterstitialAdAvailable() override { return ++readinessAsked, ready; }
  bool IsRewardedVideoAvailable() override { return false; }
  bool IsBannerAvailable() override { return false; }
  void LoadInterstitialAd() override {}
  void LoadRewardedVideoAd() override {}
  void LoadBannerAd() override {}
  void DisplayBannerAd() override {}
  void HideBannerAd() override {}
  eng::Rect GetBannerLayout() override { return {}; }
  bool ShowInterstitialAds() override { return ++showsAsked, ready && showWorks; }
  bool ShowAdsToContinue() override { return false; }
  bool HasUserConsent() override { return true; }
  bool IsInitialized() override { return true; }
};

class GameplayFixture : public state_test::StateFixture {
 protected:
  void SetUp() override {
    StateFixture::SetUp();
    RegisterGameplay(registry_);
    RegisterUi(registry_);
    RegisterActions(registry_);
    const fs::path fixtures = fs::path(DRAVIK_FIXTURE_DIR) / "gameplay";
    fs::create_directories(dir_ / "content" / "Gameplay");
    fs::copy(fixtures / "LevelNormal", dir_ / "content" / "LevelNormal", fs::copy_options::recursive);
    for (const char* file :
         {"Gameplay.json", "Hub.json", "OptionButton.json", "OptionPopup.json", "ProgressItem.json", "Sound.json"})
      fs::copy_file(fixtures / file, dir_ / "content" / "Gameplay" / file);
    fs::copy(fixtures / "Sprites", dir_ / "content" / "Gameplay" / "Sprites", fs::copy_options::recursive);
    fs::copy(fs::path(DRAVIK_CONTENT_DIR) / "Sounds", dir_ / "content" / "Sounds", fs::copy_options::recursive);
    eng::register_render(*resources_, registry_);
    eng::register_audio(*resources_, registry_);
    eng::register_skeleton(*resources_, registry_);
    RegisterAudio(registry_);
    eng::register_ui(*resources_, registry_);
  }

  // The main managers and the gameplay controller, one frame on (singletons set).
  GamePlayController& BuildGame() {
    BuildMain();
    eng::Node* node = resources_->instantiate("Gameplay/Gameplay", world());
    EXPECT_NE(node, nullptr) << Report();
    controller_ = node ? node->get_component<GamePlayController>() : nullptr;
    controller_->UseAdManager(&ads_);
    world().step();
    EXPECT_EQ(GamePlayController::instance(world()), controller_);
    return *controller_;
  }

  // A bare screen hub: the option popup and the progress bar, nothing else.
  Menu& BuildHub() {
    eng::Node* hub = resources_->instantiate("Gameplay/Hub", world());
    EXPECT_NE(hub, nullptr) << Report();
    return *Menu::instance(world());
  }

  // A sound controller with the game's clips (its effects go to the trace as "sfx").
  void BuildSound() { EXPECT_NE(resources_->instantiate("Gameplay/Sound", world()), nullptr) << Report(); }

  // Clip names of the sound effects traced since the last Clear(), as "name@volume".
  [[nodiscard]] std::vector<std::string> Sfx() const {
    std::vector<std::string> found;
    for (const eng::Value& r : tracer_.of("sfx")) {
      const double volume = r.find("volume")->as_double();
      found.push_back(r.find("clip")->as_string() + "@" + std::to_string(static_cast<int>(volume * 10 + 0.5)));
    }
    return found;
  }

  // Selects a level and checks it is in play. A level that cannot be selected (not in the
  // configuration, no file) fails the test by an exception gtest reports, never a null reference.
  LevelController& Select(int levelId) {
    const bool selected = controller_->SelectLevel(levelId);
    LevelController* level = controller_->CurrentLevel();
    if (!selected || !level)
      throw std::runtime_error("level index " + std::to_string(levelId) + " cannot be selected: " + Report());
    return *level;
  }

  [[nodiscard]] eng::Node* LevelNode(std::string_view path) const {
    LevelController* level = controller_->CurrentLevel();
    return level ? level->node().find(path) : nullptr;
  }
  template <class T>
  [[nodiscard]] T* In(std::string_view path) const {
    eng::Node* n = LevelNode(path);
    return n ? n->get_component<T>() : nullptr;
  }

  void Frames(int count) {
    for (int i = 0; i < count; ++i) world().step();
  }

  // Payloads of the bus dispatches of `event` traced since the last Clear().
  [[nodiscard]] std::vector<eng::Value> Bus(std::string_view event) const {
    std::vector<eng::Value> found;
    for (const eng::Value& r : tracer_.of("bus"))
      if (const eng::Value* e = r.find("event"); e && e->is_string() && e->as_string() == event)
        found.push_back(*r.find("args"));
    return found;
  }
  [[nodiscard]] std::vector<eng::Value> Attr(std::string_view event) const {
    std::vector<eng::Value> found;
    for (const eng::Value& r : tracer_.of("attr"))
      if (const eng::Value* e = r.find("event"); e && e->is_string() && e->as_string() == event)
        found.push_back(*r.find("params"));
    return found;
  }
  void Clear() { tracer_.records.clear(); }
  [[nodiscard]] std::string Report() const {
    std::string text;
    for (const std::string& line : resources_->take_report()) text += line + "\n";
    return text;
  }

  GameManager& Manager() { return *GameManager::instance(world()); }

  FakeAdManager ads_;
  GamePlayController* controller_ = nullptr;
};

}  // namespace gameplay_test
