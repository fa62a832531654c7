// A headless World for the action tests: the render, skeleton and audio modules and the action
// components registered, fixture prefabs from tests/fixtures/actions, a tracer that keeps every
// record, and `Mark`, a component whose "Hit" method notes the frame it was called in, so that
// authored callback chains can end in something a test can read.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/Register.h"
#include "game/actions/ActionController.h"
#include "game/foundation/GameContext.h"
#include "platform/audio/RegisterAudio.h"
#include "platform/core/Node.h"
#include "platform/core/World.h"
#include "platform/data/Registry.h"
#include "platform/data/Resources.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/render/RegisterRender.h"
#include "platform/skeleton/RegisterSkeleton.h"
#include "support/RecordingTracer.h"

namespace actions_test {

namespace fs = std::filesystem;
using Frames = std::vector<std::int64_t>;

class Mark : public eng::Component {
 public:
  Frames frames;
  void Hit() { frames.push_back(world().frame_count()); }
};

using test_support::RecordingTracer;

// Headless frames are 1/60 s: the frame on which `seconds` of game time are reached.
constexpr std::int64_t F(double seconds) { return static_cast<std::int64_t>(seconds * 60.0 + 0.5); }

class ActionTest : public ::testing::Test {
 protected:
  ActionTest() {
    static int counter = 0;
    data_ =
        fs::temp_directory_path() / ("dravik-actions-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    fs::remove_all(data_);
    fs::create_directories(data_);
    eng::register_render(resources_, registry_);
    eng::register_skeleton(resources_, registry_);
    eng::register_audio(resources_, registry_);
    Quorvel::Dravik::RegisterActions(registry_);
    Quorvel::Dravik::RegisterAudio(registry_);
    registry_.add<Mark>("Mark").method("Hit", &Mark::Hit);
    world_.set_tracer(&tracer_);
    resources_.attach_world(&world_);
    prefs_ = std::make_unique<eng::PreferenceStore>(data_);
    Quorvel::Dravik::GameContext::Attach(world_, prefs_.get(), &resources_, nullptr);
    world_.step();  // frame 0 at time 0: what starts now lands on the frames F() names
  }
  ~ActionTest() override {
    world_.destroy_all();
    prefs_.reset();
    fs::remove_all(data_);
  }

  // Instantiates a fixture prefab; its components get their first frame on the next step.
  eng::Node& Load(const std::string& prefab) {
    eng::Node* root = resources_.instantiate(prefab, world_);
    if (!root) ADD_FAILURE() << prefab << ": " << Report();
    return *root;
  }
  // Loads a fixture prefab and runs its first frame; times are counted from the frame after.
  void Begin(const std::string& prefab) {
    Load(prefab);
    world_.step();
    start_ = world_.frame_count();
  }
  // The frame `seconds` after `start_` (an action started between frames, at `start_`).
  [[nodiscard]] std::int64_t At_(double seconds) const { return start_ + F(seconds); }

  std::string Report() {
    std::string all;
    for (const auto& line : resources_.take_report()) all += line + "\n";
    return all;
  }
  eng::Node& NodeAt(const std::string& path) {
    eng::Node* node = world_.find(path);
    if (!node) ADD_FAILURE() << "no node " << path;
    return *node;
  }
  template <class T = Quorvel::Dravik::ActionController>
  T& At(const std::string& path) {
    T* component = NodeAt(path).get_component<T>();
    if (!component) ADD_FAILURE() << "no component at " << path;
    return *component;
  }
  Mark& MarkAt(const std::string& path) { return At<Mark>(path); }
  eng::Vec3 Pos(const std::string& path) { return NodeAt(path).transform().local_position(); }

  void StepTo(std::int64_t frame) {
    while (world_.frame_count() < frame) world_.step();
  }
  void StepFor(std::int64_t frames) { StepTo(world_.frame_count() + frames); }

  fs::path data_;
  std::int64_t start_ = 0;
  RecordingTracer tracer_;
  eng::Registry registry_;
  eng::Resources resources_{DRAVIK_FIXTURE_DIR "/actions", registry_};
  eng::World world_;
  std::unique_ptr<eng::PreferenceStore> prefs_;
};

}  // namespace actions_test

// Vectors compared within a small tolerance.
#define EXPECT_VEC_NEAR(actual, expected)           \
  do {                                              \
    const eng::Vec3 a_ = (actual), e_ = (expected); \
    EXPECT_NEAR(a_.x, e_.x, 1e-4) << #actual;       \
    EXPECT_NEAR(a_.y, e_.y, 1e-4) << #actual;       \
    EXPECT_NEAR(a_.z, e_.z, 1e-4) << #actual;       \
  } while (0)
