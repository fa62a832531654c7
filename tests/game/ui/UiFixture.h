// A headless game for the screen tests: the fixture content (tests/fixtures/ui/content) copied to a
// temp folder, a world with a recording tracer, preferences, simulated services, the managers, the
// sound controller, a main camera, the gameplay controller and the screen hub prefab "UI/Hub".
// The fixture's levels are bare level roots: starting one shows in the trace and nothing plays.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "game/Register.h"
#include "game/ads/AdManagerFactory.h"
#include "game/audio/SoundController.h"
#include "game/foundation/GameContext.h"
#include "game/foundation/ObjTag.h"
#include "game/gameplay/GamePlayController.h"
#include "game/state/GameConfigManager.h"
#include "game/state/GameManager.h"
#include "game/state/LevelManager.h"
#include "game/state/StateFixture.h"
#include "game/ui/Menu.h"
#include "platform/audio/RegisterAudio.h"
#include "platform/core/Node.h"
#include "platform/core/World.h"
#include "platform/data/Json.h"
#include "platform/data/Registry.h"
#include "platform/data/Resources.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/render/Camera.h"
#include "platform/render/RegisterRender.h"
#include "platform/services/ServiceHub.h"
#include "platform/skeleton/RegisterSkeleton.h"
#include "platform/ui/RegisterUi.h"

namespace ui_test {

namespace fs = std::filesystem;

struct GameSetup {
  std::string levelData;  // stored "DataLevelNormal" record; empty for a fresh one
  std::string userData;   // stored "Data" record; empty for a fresh one
  bool testApp = false;
  bool expectCleanReport = true;
  std::string services;  // settings merged over the simulated services' defaults, as JSON
};

// The platform (world, preferences, content, services) is the saved-state fixture's; the game is
// built by Start().
class UiFixture : public state_test::StateFixture {
 protected:
  void SetUp() override {
    static int counter = 0;
    dir_ = fs::temp_directory_path() / ("dravik-ui-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "data");
    fs::copy(fs::path(DRAVIK_FIXTURE_DIR) / "ui" / "content", dir_ / "content", fs::copy_options::recursive);
    tracer_.records.clear();
  }

  void WriteConfig(int levelCount, int levelStart, int levelPerChapter) const {
    std::ofstream(dir_ / "content" / "0GameConfig" / "GameConfig.json", std::ios::trunc)
        << R"({"runningMode":0,"levelCount":)" << levelCount << R"(,"levelStart":)" << levelStart
        << R"(,"levelPerChapter":)" << levelPerChapter << "}";
  }
  void RemoveLevelResource(int number) const {
    fs::remove(dir_ / "content" / "LevelNormal" / ("Level" + std::to_string(number) + ".json"));
  }

  // Builds the game and runs its first frame; the hub's start-up step is then 0.01 s away.
  Quorvel::Dravik::Menu& Start(const GameSetup& setup = {}) {
    Open();
    eng::register_render(*resources_, registry_);
    eng::register_audio(*resources_, registry_);
    eng::register_skeleton(*resources_, registry_);
    eng::register_ui(*resources_, registry_);
    Quorvel::Dravik::RegisterGameComponents(registry_);
    if (!setup.services.empty()) {
      EXPECT_EQ(services_->apply_settings(eng::parse_json(setup.services).value()), std::nullopt);
    }
    if (!setup.levelData.empty()) prefs_->set_string("DataLevelNormal", setup.levelData);
    if (!setup.userData.empty()) prefs_->set_string("Data", setup.userData);

    eng::Node& main = world_->create_node("Main");
    main.add_component<Quorvel::Config::GameConfigManager>();
    main.add_component<Quorvel::Dravik::GameManager>().IsTestApp = setup.testApp;
    main.create_child("Levels").add_component<Quorvel::Dravik::LevelManager>();
    eng::Node& camera = main.create_child("Main Camera");
    camera.set_tag(std::string(Quorvel::Dravik::ObjTag::MainCamera));
    camera.add_component<eng::Camera>();
    EXPECT_NE(resources_->instantiate("Sound", *world_, &main), nullptr) << Report();
    eng::Node& gameplay = main.create_child("GamePlay");
    gameplay.add_component<Quorvel::Dravik::GamePlayController>();
    eng::Node* hub = resources_->instantiate("UI/Hub", *world_, &main);
    EXPECT_NE(hub, nullptr) << Report();
    world_->step();
    if (setup.expectCleanReport) {
      EXPECT_EQ(Report(), "");
    }
    return *hub->get_component<Quorvel::Dravik::Menu>();
  }

  // The game after start-up: the first level started, the loading screen gone, records cleared.
  Quorvel::Dravik::Menu& Started(const GameSetup& setup = {}) {
    Quorvel::Dravik::Menu& menu = Start(setup);
    RunTo(3.2);
    ClearRecords();
    return menu;
  }

  std::string Report() {
    std::string all;
    for (const auto& line : resources_->take_report()) all += line + "\n";
    for (const auto& e : tracer_.of("error"))
      all += e.find("where")->as_string() + ": " + e.find("message")->as_string() + "\n";
    return all;
  }

  // Runs frames for `seconds` of game time.
  void Run(double seconds) {
    const double end = world_->time() + seconds - 1e-9;
    while (world_->time() < end) world_->step();
  }
  // Runs frames until the game time reaches `seconds` from the start.
  void RunTo(double seconds) { Run(seconds - world_->time()); }

  // "id resource" of every level instantiated since the records were last cleared, in order.
  [[nodiscard]] std::vector<std::string> LevelsStarted() const {
    std::vector<std::string> found;
    for (const auto& v : tracer_.of("level"))
      found.push_back(std::to_string(v.find("id")->as_int()) + " " + v.find("resource")->as_string());
    return found;
  }
  // How often a bus event was dispatched since the records were last cleared.
  [[nodiscard]] int Dispatches(std::string_view event) const {
    int n = 0;
    for (const auto& v : tracer_.of("bus")) n += v.find("event")->as_string() == event ? 1 : 0;
    return n;
  }
  // How often an attribution event was sent since the records were last cleared.
  [[nodiscard]] int Attr(std::string_view event) const {
    int n = 0;
    for (const auto& v : tracer_.of("attr")) n += v.find("event")->as_string() == event ? 1 : 0;
    return n;
  }
  void ClearRecords() { tracer_.records.clear(); }

  bool Active(std::string_view path) { return Node(path).active_self(); }
  eng::Node& Node(std::string_view path) {
    eng::Node* n = Quorvel::Dravik::Menu::instance(world())->node().find(path);
    EXPECT_NE(n, nullptr) << path;
    return *n;
  }
  template <class T>
  T& Get(std::string_view path) {
    T* c = Node(path).get_component<T>();
    EXPECT_NE(c, nullptr) << path;
    return *c;
  }
  Quorvel::Dravik::GameManager& Game() { return *Quorvel::Dravik::GameManager::instance(world()); }
};

}  // namespace ui_test
