/*
 * Checks the order in which TestAutoRun tries a stage's options, that neither tool starts or
 * listens outside a test build, how TestTimer turns a start and an end event into a duration, and
 * that each World finds its own recorder. The tool tests add the components to a node and step the
 * world once before reading the flags and listeners. Clip events are dispatched by hand through
 * Signals, so no clip has to play.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/foundation/Signals.h"
#include "game/foundation/Utils.h"
#include "game/gameplay/ClipController.h"
#include "game/gameplay/StageController.h"
#include "game/state/StateFixture.h"
#include "game/tooling/TestAutoRun.h"
#include "game/tooling/TestTimer.h"
#include "platform/core/Node.h"

namespace {

using namespace Quorvel::Dravik;

class Recorder : public state_test::StateFixture {
 protected:
  void TearDown() override {
    // Both flags are reached through world(), so they are reset before the base class tears down.
    Utils::IsTestAutoRun(world()) = false;
    Utils::IsTestTimer(world()) = false;
    StateFixture::TearDown();
  }
  // A stage whose options have these clip types, in order.
  StageController& Stage(const std::vector<ClipType>& options) {
    eng::Node& node = world().create_node("Stage");
    auto& stage = node.add_component<StageController>();
    for (std::size_t i = 0; i < options.size(); ++i) {
      auto& clip = node.create_child("Option" + std::to_string(i)).add_component<ClipController>();
      clip.clipType = options[i];
      stage.lstChooseItem.push_back(ChooseItem{eng::Ref<ClipController>(&clip), {}});
    }
    return stage;
  }
};

TEST_F(Recorder, TriesTheFailingOptionsFirstThenAPassingOne) {
  constexpr ClipType F = ClipType::Fail, P = ClipType::Pass;
  struct Case {
    const char* name;
    std::vector<ClipType> options;
    // Indices into options, in the order they are tried. With {F, P, F} the failing 0 and 2 come
    // first and the passing 1 ends the list. With {P, F, P} option 0 is left out, while {P, P}
    // lists both.
    std::vector<int> order;
  };
  const Case cases[] = {
      {"fail, pass, fail", {F, P, F}, {0, 2, 1}},
      {"two passing options: the last, then the other", {P, P}, {1, 0}},
      {"one passing option", {P}, {0}},
      {"pass, fail, pass: the last passing one only", {P, F, P}, {1, 2}},
      {"every option fails: the list ends with them", {F, F}, {0, 1}},
  };
  for (const Case& c : cases) EXPECT_EQ(TestAutoRun::OptionOrder(Stage(c.options)), c.order) << c.name;
}

TEST_F(Recorder, OutsideATestBuildNeitherToolListensNorRuns) {
  BuildMain();  // IsTestApp off
  eng::Node& tools = world().create_node("TestTools");
  auto& recorder = tools.add_component<TestAutoRun>();
  // With the recorder's own switch on, the empty results below depend on IsTestApp being off.
  recorder.onEnableTest = true;
  tools.add_component<TestTimer>();
  world().step();
  EXPECT_FALSE(Utils::IsTestAutoRun(world()));
  EXPECT_FALSE(Utils::IsTestTimer(world()));
  EXPECT_EQ(recorder.strWrite, "");
  EXPECT_EQ(Signals::Get<TestClipEndEvent>(world()).ListenerCount(), 0);
  EXPECT_EQ(Signals::Get<FinishLoadingEvent>(world()).ListenerCount(), 0);
}

TEST_F(Recorder, TheTimerMeasuresClipsAndIgnoresAnEndWithoutAStart) {
  BuildMain();
  // Set before the timer is added, because by the end of the first step the timer has raised its
  // flag and is listening.
  Quorvel::Dravik::GameManager::instance(world())->IsTestApp = true;
  eng::Node& tools = world().create_node("TestTools");
  auto& timer = tools.add_component<TestTimer>();
  world().step();
  EXPECT_TRUE(Utils::IsTestTimer(world()));
  Signals::Get<TestClipEndEvent>(world()).Dispatch(3, ClipType::Pass);
  EXPECT_EQ(timer.timeClipPlay, 0.0f) << "no start seen";
  Signals::Get<TestClipStartEvent>(world()).Dispatch(3, ClipType::Pass);
  // Thirty steps of 1/60 s make the 0.5 s expected below.
  for (int i = 0; i < 30; ++i) world().step();
  Signals::Get<TestClipEndEvent>(world()).Dispatch(3, ClipType::Pass);
  EXPECT_NEAR(timer.timeClipPlay, 0.5f, 1e-4f);
  EXPECT_FALSE(timer.onClipStarted);
}

}  // namespace

namespace {

// Two Worlds side by side each have their own recorder; one going does not take the other's.
TEST(RecorderInstance, EachWorldHasItsOwn) {
  using Quorvel::Dravik::TestAutoRun;
  eng::World first, second;
  TestAutoRun* a = &first.create_node("A").add_component<TestAutoRun>();
  TestAutoRun* b = &second.create_node("B").add_component<TestAutoRun>();
  EXPECT_EQ(TestAutoRun::Of(first), a);
  EXPECT_EQ(TestAutoRun::Of(second), b);
  second.destroy_all();
  EXPECT_EQ(TestAutoRun::Of(first), a);
  // b dangles after destroy_all, so the lookup has to give null and not the old pointer.
  EXPECT_EQ(TestAutoRun::Of(second), nullptr);
}

}  // namespace
