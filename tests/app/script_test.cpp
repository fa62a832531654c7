// Reading automation scripts and applying their steps on the frame they are due.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ScriptRunner.h"
#include "platform/core/World.h"
#include "platform/data/Registry.h"

namespace app {
namespace {

TEST(ScriptParseTest, EachLineBecomesAStepOrAnErrorAtItsLine) {
  struct Case {
    const char* line;
    bool ok;
    const char* error_part;
  };
  const Case cases[] = {
      {R"({"at":3,"tap":"Main/UI/Menu/StartArea"})", true, ""},
      {R"({"tap":"A"})", true, ""},  // no "at": at once
      {R"({"at":"soon","tap":"A"})", false, "\"at\""},
      {R"([1,2])", false, "object"},
      {R"({"at":1,"dance":true})", false, "no known action"},
      {R"({"at":1,"tap":)", false, "not JSON"},
  };
  for (const auto& c : cases) {
    auto steps = parse_script(std::string("\n// comment\n") + c.line + "\n");
    ASSERT_EQ(steps.size(), 1u) << c.line;
    EXPECT_EQ(steps[0].line, 3) << c.line;
    EXPECT_EQ(steps[0].error.empty(), c.ok) << c.line << ": " << steps[0].error;
    EXPECT_NE(steps[0].error.find(c.error_part), std::string::npos) << c.line << ": " << steps[0].error;
  }
}

TEST(ScriptParseTest, StepsRunInTimeOrderKeepingTheOrderOfEqualTimes) {
  auto steps = parse_script(R"({"at":2,"key":"B"}
{"at":1,"key":"A"}
{"at":2,"key":"C"}
{"at":-4,"key":"Z"})");
  std::vector<int> lines;
  for (const auto& s : steps) lines.push_back(s.line);
  EXPECT_EQ(lines, (std::vector<int>{4, 2, 1, 3}));
  EXPECT_EQ(steps[0].at, 0.0);  // a negative time runs at once
}

TEST(ScriptRunnerTest, AStepRunsOnTheFirstFrameAtOrAfterItsTime) {
  eng::World world;
  eng::Registry registry;
  std::vector<std::int64_t> frames;
  ScriptHooks hooks;
  hooks.app = [&](std::string_view) {
    frames.push_back(world.frame_count());
    return std::string{};
  };
  ScriptRunner runner(parse_script("{\"at\":0.5,\"app\":\"pause\"}\n{\"at\":0.51,\"app\":\"resume\"}\n"), world, registry,
                      hooks);
  world.add_system(eng::Phase::BeforeUpdate, [&runner](eng::World&) { runner.apply_due(); });
  for (int i = 0; i < 40; ++i) world.step();
  EXPECT_EQ(frames, (std::vector<std::int64_t>{30, 31}));
  EXPECT_TRUE(runner.finished());
  EXPECT_EQ(runner.error_count(), 0u);
}

TEST(ScriptRunnerTest, AppEventsFollowThePhonesOrder) {
  eng::World world;
  eng::Registry registry;
  std::vector<std::string> applied;
  ScriptHooks hooks;
  hooks.app = [&](std::string_view what) {
    applied.emplace_back(what);
    return std::string{};
  };
  // A resume with nothing paused and a second pause are refused; focus and blur go any time.
  ScriptRunner runner(parse_script("{\"at\":0,\"app\":\"resume\"}\n{\"at\":0,\"app\":\"blur\"}\n"
                                   "{\"at\":0,\"app\":\"pause\"}\n{\"at\":0,\"app\":\"pause\"}\n"
                                   "{\"at\":0,\"app\":\"resume\"}\n{\"at\":0,\"app\":\"resume\"}\n"),
                      world, registry, hooks);
  world.add_system(eng::Phase::BeforeUpdate, [&runner](eng::World&) { runner.apply_due(); });
  world.step();
  EXPECT_EQ(applied, (std::vector<std::string>{"blur", "pause", "resume"}));
  EXPECT_EQ(runner.error_count(), 3u);
}

}  // namespace
}  // namespace app
