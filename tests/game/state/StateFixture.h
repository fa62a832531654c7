// A headless game platform for the saved-state tests: a World with a recording tracer, a
// preference store and a content tree in a temp folder, simulated services, all attached to the
// World's GameContext and current while open. Close() and Open() again is a restart of the game on the same data
// folder.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/ads/AdManagerFactory.h"
#include "game/foundation/GameContext.h"
#include "game/state/GameConfigManager.h"
#include "game/state/GameManager.h"
#include "game/state/LevelManager.h"
#include "platform/core/World.h"
#include "platform/data/Registry.h"
#include "platform/data/Resources.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/services/ServiceHub.h"
#include "support/RecordingTracer.h"

namespace state_test {

namespace fs = std::filesystem;

using test_support::RecordingTracer;

class StateFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    static int counter = 0;
    dir_ = fs::temp_directory_path() / ("dravik-state-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "content" / "0GameConfig");
    fs::create_directories(dir_ / "data");
    WriteConfig(R"({"runningMode":0,"levelCount":40,"levelStart":1,"levelPerChapter":5})");
    Open();
  }
  void TearDown() override {
    Close();
    fs::remove_all(dir_);
  }

  void WriteConfig(const std::string& json) const {
    std::ofstream(dir_ / "content" / "0GameConfig" / "GameConfig.json", std::ios::trunc) << json;
  }
  void WriteLevelCount(int count) const {
    WriteConfig(R"({"runningMode":0,"levelCount":)" + std::to_string(count) +
                R"(,"levelStart":1,"levelPerChapter":5})");
  }

  void Open() {
    world_ = std::make_unique<eng::World>();
    world_->set_tracer(&tracer_);
    prefs_ = std::make_unique<eng::PreferenceStore>(dir_ / "data");
    resources_ = std::make_unique<eng::Resources>(dir_ / "content", registry_);
    resources_->attach_world(world_.get());
    services_ = std::make_unique<eng::ServiceHub>(*world_);
    Quorvel::Dravik::GameContext::Attach(*world_, prefs_.get(), resources_.get(), services_.get());
  }
  void Close() {
    // The scene goes first: its components let go of the ad manager and the services as they go.
    if (world_) world_->destroy_all();
    services_.reset();  // the hub goes before its world
    world_.reset();
    resources_.reset();
    prefs_.reset();
    tracer_.records.clear();
  }
  void Restart() {
    Close();
    Open();
  }

  // The main scene's managers, created in the order the game relies on.
  eng::Node& BuildMain(bool withLevelList = true, bool unlockAll = false) {
    eng::Node& main = world_->create_node("Main");
    main.add_component<Quorvel::Config::GameConfigManager>();
    main.add_component<Quorvel::Dravik::GameManager>();
    if (withLevelList) {
      // The list builds itself on its first frame, so the test option can be set after creation.
      main.create_child("Levels").add_component<Quorvel::Dravik::LevelManager>().unlockAllLevelForTest = unlockAll;
    }
    return main;
  }

  eng::PreferenceStore& prefs() { return *prefs_; }
  eng::World& world() { return *world_; }

  fs::path dir_;
  RecordingTracer tracer_;
  eng::Registry registry_;
  std::unique_ptr<eng::World> world_;
  std::unique_ptr<eng::PreferenceStore> prefs_;
  std::unique_ptr<eng::Resources> resources_;
  std::unique_ptr<eng::ServiceHub> services_;
};

}  // namespace state_test
