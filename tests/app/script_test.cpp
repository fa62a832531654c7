// Reading automation scripts and applying their steps on the frame they are due.
#include <gtest/gtest.h>

#include <functional>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/ScriptRunner.h"
#include "platform/core/World.h"
#include "platform/data/Registry.h"
#include "platform/ui/Button.h"
#include "support/RecordingTracer.h"

namespace app {
namespace {

// Follows automation scripts from text to effect. parse_script turns JSON lines into steps sorted
// by time, each with its source line and, if it is bad, an error; load_script does this for a file
// and gathers the errors as problems. ScriptRunner then applies the steps to a World, through
// hooks for app events and through the Registry for invokes. Most runner tests call apply_due from
// a BeforeUpdate system, so steps fire as the world advances, while the last one applies steps
// directly. Steps that are refused add to error_count.
TEST(ScriptParseTest, EachLineBecomesAStepOrAnErrorAtItsLine) {
  struct Case {
    const char* line;
    bool ok;
    const char* error_part;
  };
  // The unfinished step {"at":1,"tap": is 14 characters long, so its missing value is reported at
  // column 15, one past the end.
  const Case cases[] = {
      {R"({"at":3,"tap":"Main/UI/Menu/StartArea"})", true, ""},
      {R"({"tap":"A"})", true, ""},  // no "at": at once
      {R"({"at":"soon","tap":"A"})", false, "\"at\""},
      {R"([1,2])", false, "object"},
      {R"({"at":1,"dance":true})", false, "unknown key \"dance\""},
      {R"({"at":1})", false, "no action in this step"},
      {R"({"at":1,"tap":)", false, "not JSON: column 15: unexpected end of input"},  // no "line 1" of one line
      {R"(// a comment)", false, "without comments"},
      {R"({"at":6,"chose":0})", false, "unknown key \"chose\"; did you mean \"choose\"?"},
      {R"({"at":2,"tap":"A","choose":1})", false, "one action a step, this one has tap, choose"},
      {R"({"at":2,"quit":false})", false, "\"quit\" takes true"},
      {R"({"at":2,"quit":true})", true, ""},
      {R"({"at":2,"choose":"pass"})", true, ""},
      {R"({"at":2,"choose":"fail"})", true, ""},
      {R"({"at":2,"choose":{"id":4}})", true, ""},
      {R"({"at":2,"choose":"maybe"})", false, "\"choose\" takes"},
      {R"({"at":2,"choose":-1})", false, "\"choose\" takes"},
      {R"({"at":2,"app":"sideways"})", false, "\"app\" takes"},
      {R"({"at":2,"tap_xy":[1]})", false, "\"tap_xy\" takes"},
      {R"({"at":2,"invoke":"NoDot"})", false, "\"invoke\" takes"},
      {R"({"at":2,"invoke":"A.B","arg":3})", true, ""},
      {R"({"at":2,"tap":"A","arg":3})", false, "\"arg\" goes with \"invoke\""},
      {R"({"at":2,"key":"R","down":1})", false, "\"down\" must be"},
  };
  for (const auto& c : cases) {
    auto steps = parse_script(std::string("\n\n") + c.line + "\n");
    ASSERT_EQ(steps.size(), 1u) << c.line;
    EXPECT_EQ(steps[0].line, 3) << c.line;
    EXPECT_EQ(steps[0].error.empty(), c.ok) << c.line << ": " << steps[0].error;
    // An empty error_part is found at position 0, so the valid rows pass this check as well.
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

TEST(ScriptLoadTest, EveryBadLineIsReportedWithItsFileAndLineInLineOrder) {
  // The process id in the name keeps test processes running at the same time off each other's
  // file.
  const auto file =
      std::filesystem::temp_directory_path() / ("dravik_script_load_test_" + std::to_string(::getpid()) + ".jsonl");
  {
    std::FILE* out = std::fopen(file.c_str(), "w");
    std::fputs("{\"at\":9,\"quit\":true}\n{\"at\":1,\"chose\":0}\n\n{\"at\":0,\"tap\":3}\n", out);
    std::fclose(out);
  }
  auto loaded = load_script(file);
  // Removed before the assertions, because a failing ASSERT leaves the test at once and would
  // leave the file behind.
  std::filesystem::remove(file);
  ASSERT_EQ(loaded.problems.size(), 2u);
  EXPECT_EQ(loaded.problems[0],
            eng::LoadError::at_line(file.string(), 2, "unknown key \"chose\"; did you mean \"choose\"?"));
  EXPECT_EQ(loaded.problems[1].line(), file.string() + ":4: \"tap\" takes a node path");
  // Bad lines in a file that could be read are problems, but they do not make it unreadable.
  EXPECT_FALSE(loaded.unreadable);
}

TEST(ScriptLoadTest, WhatIsNoScriptFileIsRefusedWithoutReadingItAll) {
  // An endless device, a folder and a missing file. Reading /dev/zero to its end would never
  // return, so the loader has to give up by itself.
  for (const char* file : {"/dev/zero", "/", "/no/such/script.jsonl"}) {
    auto loaded = load_script(file);
    ASSERT_EQ(loaded.problems.size(), 1u) << file;
    EXPECT_TRUE(loaded.unreadable) << file;
    // The whole file is the place: "file: message", no line.
    EXPECT_EQ(loaded.problems[0].where(), file);
    EXPECT_EQ(loaded.problems[0].line(), std::string(file) + ": " + loaded.problems[0].message);
    EXPECT_TRUE(loaded.steps.empty()) << file;
  }
}

TEST(ScriptRunnerTest, AStepRunsOnTheFirstFrameAtOrAfterItsTime) {
  eng::World world;
  eng::Registry registry;
  std::vector<std::int64_t> frames;
  ScriptHooks hooks;
  hooks.app = [&](std::string_view) {
    frames.push_back(world.frame_count());
    // An empty string from the hook counts as success, which is why error_count stays 0 below.
    return std::string{};
  };
  ScriptRunner runner(parse_script("{\"at\":0.5,\"app\":\"pause\"}\n{\"at\":0.51,\"app\":\"resume\"}\n"), world,
                      registry, hooks);
  // The system holds the runner by reference, so the world must not step once the runner is gone.
  world.add_system(eng::Phase::BeforeUpdate, [&runner](eng::World&) { runner.apply_due(); });
  for (int i = 0; i < 40; ++i) world.step();
  // At 60 frames a second 0.5 s falls exactly on frame 30, while 0.51 s is frame 30.6 and so waits
  // for frame 31. The 40 steps above go past both.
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
  // All six steps are due at 0, so a single frame applies them in script order.
  world.step();
  // Refused steps never reach the hook. The three errors are the first resume, the second pause
  // and the last resume, which finds the app already resumed.
  EXPECT_EQ(applied, (std::vector<std::string>{"blur", "pause", "resume"}));
  EXPECT_EQ(runner.error_count(), 3u);
}

// A script invoke whose argument does not convert is a step error, not an "ok" with the call dropped.
TEST(ScriptRunnerTest, AnInvokeArgumentThatDoesNotConvertIsAStepError) {
  struct Switch : eng::Component {
    std::vector<bool> calls;
    void Set(bool on) { calls.push_back(on); }
  };
  eng::World world;
  eng::Registry registry;
  registry.add<Switch>("Switch").method("Set", &Switch::Set);
  auto& target = static_cast<Switch&>(world.create_node("S").attach(registry.create("Switch")));
  // The good call comes after the bad one, so the test also shows that an error does not stop the
  // rest of the script.
  ScriptRunner runner(parse_script("{\"at\":0,\"invoke\":\"Switch.Set\",\"arg\":\"definitely not a bool\"}\n"
                                   "{\"at\":0,\"invoke\":\"Switch.Set\",\"arg\":true}\n"),
                      world, registry, {});
  world.add_system(eng::Phase::BeforeUpdate, [&runner](eng::World&) { runner.apply_due(); });
  world.step();
  EXPECT_EQ(runner.error_count(), 1u);
  // One entry means that the text argument never reached Set, not even as a false.
  EXPECT_EQ(target.calls, (std::vector<bool>{true}));
}

// A method a button calls is invoked as a tap would press that button: refused while the button is
// hidden or switched off (Menu.OnSkipIntroButtonClick with its button hidden once left the last
// stage without its win popup); a method no button calls is invoked as before.
TEST(ScriptRunnerTest, AnInvokeOfAButtonsMethodNeedsAButtonATapCouldPress) {
  struct Screen : eng::Component {
    int skips = 0, others = 0;
    void Skip() { ++skips; }
    void Other() { ++others; }
  };
  eng::World world;
  eng::Registry registry;
  registry.add<Screen>("Screen").method("Skip", &Screen::Skip).method("Other", &Screen::Other);
  registry.add<eng::Button>("Button").field("onClick", &eng::Button::on_click_);
  eng::Node& root = world.create_node("UI");
  auto& screen = static_cast<Screen&>(root.attach(registry.create("Screen")));
  eng::Node& skip = world.create_node("SkipButton", &root);
  auto& button = static_cast<eng::Button&>(skip.attach(registry.create("Button")));
  // This entry is what makes Skip a button's method: it names the target component and the method.
  // Other gets no such entry, so the state of the button must not affect it.
  button.on_click_.calls().push_back({eng::Ref<eng::Component>(&screen), "Skip", {}});
  const std::string text = "{\"at\":0,\"invoke\":\"Screen.Skip\"}\n{\"at\":0,\"invoke\":\"Screen.Other\"}\n";
  // The cases share one button and run in this order, each changing what the last one left. The
  // third therefore shows the node again before switching the button off, so that only the switch
  // can cause the refusal.
  const struct {
    const char* name;
    std::function<void()> set;
    std::size_t errors;
    int skips;
  } cases[] = {
      {"shown", [&] {}, 0, 1},
      {"hidden", [&] { skip.set_active(false); }, 1, 0},
      {"shown but switched off", [&] { skip.set_active(true), button.set_interactable(false); }, 1, 0},
  };
  for (const auto& c : cases) {
    c.set();
    // The screen outlives each case, so its counters start again from zero.
    screen.skips = screen.others = 0;
    test_support::RecordingTracer tracer;
    world.set_tracer(&tracer);
    ScriptRunner runner(parse_script(text), world, registry, {});
    // apply_now runs the given step at once with the line number passed in. The runner's own steps
    // stay unused, since nothing calls apply_due here.
    runner.apply_now(parse_script(text)[0].step, 1);
    runner.apply_now(parse_script(text)[1].step, 2);
    // The tracer lives only for this pass of the loop, so the world must let go of it before it is
    // destroyed.
    world.set_tracer(nullptr);
    EXPECT_EQ(runner.error_count(), c.errors) << c.name;
    EXPECT_EQ(screen.skips, c.skips) << c.name;
    EXPECT_EQ(screen.others, 1) << c.name << ": no button calls it";
    // The shown case has no refusal, so there is no error record to look at.
    if (c.errors == 0) continue;
    const auto records = tracer.of("script");
    ASSERT_FALSE(records.empty()) << c.name;
    // The refused Skip was applied first, so its record is the first one under "script".
    const eng::Value* error = records.front().find("error");
    ASSERT_TRUE(error) << c.name;
    // The message has to name the button by its node path, so that a script's writer can find
    // which one blocked the call.
    EXPECT_NE(error->as_string().find("Screen.Skip: its button UI/SkipButton"), std::string::npos)
        << error->as_string();
  }
}

}  // namespace
}  // namespace app
