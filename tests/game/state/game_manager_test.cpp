/*
 * Drives the game manager through frames, pauses and restarts, and compares its memory with the
 * exact JSON in the preference store. Two stored records are the shared state: Data holds the
 * counters and DataLevelNormal the level progress. They survive a restart of the fixture, so a
 * second run can be checked against what the first one saved. The configuration tests at the end
 * parse values directly and need no world.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StateFixture.h"
#include "game/foundation/Signals.h"
#include "game/state/GameConfig.h"
#include "platform/data/Json.h"
#include "platform/render/Screen.h"

namespace {

using Quorvel::Dravik::GameManager;
using Quorvel::Dravik::GameState;
using Quorvel::Dravik::IntersShowCompletedEvent;
using Quorvel::Dravik::Signals;
using state_test::StateFixture;

using GameManagerTest = StateFixture;

// The exact text of a new level record under the fixture's configuration of 40 levels; a change in
// member order would also fail the comparisons.
constexpr const char* kFreshLevel =
    R"({"LastProcessing":0,"Current":0,"LastWin":-1,"Count":40,"MaxStageIndex":0,"playedStageIndex":0})";

TEST_F(GameManagerTest, FirstRunWritesBothRecordsAtCreation) {
  // False leaves out the level list, so the stored level record is the game manager's own work and
  // not the result of the list adjusting it.
  BuildMain(false);
  // Written during creation, before any frame (and so before any other component reads them).
  EXPECT_EQ(prefs().get_string("Data"), R"({"failCount":0,"appOpenCount":0})");
  EXPECT_EQ(prefs().get_string("DataLevelNormal"), kFreshLevel);
  ASSERT_NE(GameManager::instance(world()), nullptr);
  // Current is a zero-based index and the id is one higher, so 0 gives 1.
  EXPECT_EQ(GameManager::instance(world())->GetCurrentLevelId(), 1);
  EXPECT_EQ(GameManager::instance(world())->lastTimeShowInters, -1.0);
  EXPECT_FALSE(world().log_enabled());
  EXPECT_EQ(world().target_frame_rate(), 60);

  world().step();  // the engine reports "not paused" once on the first frame
  EXPECT_EQ(prefs().get_string("Data"), R"({"failCount":0,"appOpenCount":1})");
}

TEST_F(GameManagerTest, AppOpensCountAtStartAndOnEveryResume) {
  BuildMain(false);
  world().step();
  // A second frame adds nothing; the count stays at the one from the start.
  world().step();
  EXPECT_EQ(GameManager::instance(world())->GetAppOpenCount(), 1);

  world().set_application_paused(true);  // going to the background counts nothing
  EXPECT_EQ(GameManager::instance(world())->GetAppOpenCount(), 1);
  world().set_application_paused(false);
  world().step();
  EXPECT_EQ(GameManager::instance(world())->GetAppOpenCount(), 2);
  world().set_application_paused(true);
  world().set_application_paused(false);
  // No frame runs between the resume and this check, so the count is saved at the resume itself.
  EXPECT_EQ(prefs().get_string("Data"), R"({"failCount":0,"appOpenCount":3})");

  GameManager::instance(world())->HandleUserFailCountChange();
  Restart();  // a new run reads the saved counters and counts its own start
  BuildMain(false);
  world().step();
  // Restart destroyed the first manager, so this 1 was read from the store. The open count
  // likewise goes on from the saved 3 to 4.
  EXPECT_EQ(GameManager::instance(world())->userData.failCount, 1);
  EXPECT_EQ(prefs().get_string("Data"), R"({"failCount":1,"appOpenCount":4})");
}

// Counters at the largest 32-bit value stay there; they once wrapped to -2147483648.
TEST_F(GameManagerTest, StoredCountersStopAtTheirLargestValue) {
  prefs().set_string("Data", R"({"failCount":2147483647,"appOpenCount":2147483647})");
  BuildMain(false);
  world().step();  // the start counts an app open
  GameManager::instance(world())->HandleUserFailCountChange();
  world().set_application_paused(true);
  world().set_application_paused(false);
  EXPECT_EQ(GameManager::instance(world())->GetAppOpenCount(), 2147483647);
  EXPECT_EQ(GameManager::instance(world())->userData.failCount, 2147483647);
  EXPECT_EQ(prefs().get_string("Data"), R"({"failCount":2147483647,"appOpenCount":2147483647})");
  // The id is Current plus one, which no longer fits in 32 bits here, so it stays at the largest
  // value.
  GameManager::instance(world())->levelData.Current = 2147483647;
  EXPECT_EQ(GameManager::instance(world())->GetCurrentLevelId(), 2147483647);
}

TEST_F(GameManagerTest, SecondManagerIsDestroyedAndTouchesNothing) {
  BuildMain(false);
  world().step();
  GameManager* first = GameManager::instance(world());
  // Serves as a marker: a save of the first manager's level data during this test would put the 5
  // into the stored text, which is compared with the fresh record at the end.
  first->levelData.LastProcessing = 5;  // changed in memory, not saved yet

  eng::Node& extra = world().create_node("Reloaded");
  extra.add_component<GameManager>();
  EXPECT_EQ(GameManager::instance(world()), first);
  world().set_application_paused(true);
  world().set_application_paused(false);  // a resume before the extra one is gone
  // The extra node is removed during this step. Until then its manager is in the scene and must
  // neither become the instance nor count the resume.
  world().step();
  EXPECT_EQ(world().find("Reloaded"), nullptr);
  EXPECT_EQ(GameManager::instance(world()), first);
  EXPECT_EQ(first->GetAppOpenCount(), 2);  // counted once, by the first manager only
  EXPECT_EQ(prefs().get_string("Data"), R"({"failCount":0,"appOpenCount":2})");
  EXPECT_EQ(prefs().get_string("DataLevelNormal"), kFreshLevel);
}

TEST_F(GameManagerTest, EveryStateChangeIsTraced) {
  BuildMain(false);
  GameManager& gm = *GameManager::instance(world());
  EXPECT_EQ(gm.CurrentState(), GameState::SessionStart);
  gm.SetCurrentState(GameState::LevelIntro);
  gm.SetCurrentState(GameState::LevelIntro);  // no change, no record
  gm.SetCurrentState(GameState::GamePlay);
  const auto states = tracer_.of("state");
  // The starting state is recorded when the manager is created; of the three calls, the repeated
  // one adds nothing, which leaves three records.
  ASSERT_EQ(states.size(), 3u);
  EXPECT_EQ(states[0], eng::Value::object({{"state", "SessionStart"}}));
  EXPECT_EQ(states[1], eng::Value::object({{"state", "LevelIntro"}}));
  EXPECT_EQ(states[2], eng::Value::object({{"state", "GamePlay"}}));
}

TEST_F(GameManagerTest, DismissedInterstitialRestartsThePacingClock) {
  BuildMain(false);
  // Runs to a time above zero, so the stamp set by the dispatch differs from both zero and the
  // initial -1.
  world().run_until(1.5);
  EXPECT_EQ(GameManager::instance(world())->lastTimeShowInters, -1.0);
  Signals::Get<IntersShowCompletedEvent>(world()).Dispatch();
  EXPECT_DOUBLE_EQ(GameManager::instance(world())->lastTimeShowInters, world().time());

  // Unsubscribed when the manager goes: a later dispatch reaches nothing.
  world().destroy(*world().find("Main"));
  world().step();
  EXPECT_EQ(GameManager::instance(world()), nullptr);
  EXPECT_EQ(Signals::Get<IntersShowCompletedEvent>(world()).ListenerCount(), 0);
}

TEST_F(GameManagerTest, CameraSizeFitsTheDesignToTheScreen) {
  struct Case {
    int width, height;
    float size;
  };
  // The expected sizes equal 5.4 times height over width: 2280/1080 gives 11.4, while 1920/1080
  // and 2560/1440 have the same shape and both give 9.6 despite their different resolutions.
  for (const Case c : {Case{1080, 2280, 11.4f}, Case{1080, 1920, 9.6f}, Case{1440, 2560, 9.6f}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    Restart();
    // Set after Restart, which makes a new world, and before the manager is created, so the
    // manager starts with this case's screen.
    world().service<eng::Screen>() = eng::Screen{c.width, c.height};
    BuildMain(false);
    world().step();
    EXPECT_FLOAT_EQ(GameManager::instance(world())->GetMainCameraOrthoSize(), c.size);
  }
}

TEST_F(GameManagerTest, DamagedRecordsDoNotStopTheGameOrCostProgress) {
  // The two records are damaged in different ways: this one is cut off before a value, the next is
  // whole JSON with a string where a number belongs.
  prefs().set_string("Data", R"({"failCount":4,"appOpenCount":)");
  prefs().set_string("DataLevelNormal", R"({"LastProcessing":9,"Current":8,"LastWin":"8","Count":40})");
  BuildMain();
  world().step();
  world().step();
  GameManager& gm = *GameManager::instance(world());
  EXPECT_EQ(gm.userData.failCount, 4);
  // The count could not be read, but a stored record means the game ran before: not a first launch.
  EXPECT_EQ(gm.userData.appOpenCount, 2);
  EXPECT_EQ(gm.levelData.LastProcessing, 9);
  EXPECT_EQ(gm.levelData.Current, 8);
  EXPECT_EQ(gm.levelData.LastWin, -1);  // unreadable: the default, and the text kept aside
  EXPECT_EQ(prefs().get_string("Data.unreadable"), R"({"failCount":4,"appOpenCount":)");
  EXPECT_EQ(prefs().get_string("DataLevelNormal.unreadable"),
            R"({"LastProcessing":9,"Current":8,"LastWin":"8","Count":40})");
  // One error for each damaged record.
  EXPECT_EQ(tracer_.of("error").size(), 2u);
  // The list is built from the repaired data, so LastProcessing 9 unlocks the entry at index 9.
  ASSERT_NE(Quorvel::Dravik::LevelManager::Instance(world()), nullptr);
  EXPECT_TRUE(Quorvel::Dravik::LevelManager::Instance(world())->Levels()[9].unlocked);
}

TEST(GameConfigTest, MembersThatDoNotFitKeepTheirDefaults) {
  std::vector<eng::LoadError> problems;
  auto parsed = Quorvel::Config::GameConfig::FromValue(
      eng::Value::object({{"runningMode", 1}, {"levelCount", "many"}, {"levelPerChapter", 0}}), &problems);
  EXPECT_EQ(parsed.runningMode, Quorvel::Config::RunningMode::StageBuilding);
  EXPECT_EQ(parsed.levelCount, 40);
  EXPECT_EQ(parsed.levelStart, 1);
  EXPECT_EQ(parsed.levelPerChapter, 5);  // 0 would divide by zero in the episode arithmetic
  // levelStart is missing too but is not reported: an absent member takes its default quietly, and
  // only a present value that does not fit is a problem.
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0].where(), "0GameConfig/GameConfig.json: /levelCount") << problems[0].line();
  EXPECT_EQ(problems[1].where(), "0GameConfig/GameConfig.json: /levelPerChapter") << problems[1].line();
}

// The shipped configuration states every member (none falls back to a default) and reads clean.
TEST(GameConfigTest, ShippedAssetGivesEveryMember) {
  std::ifstream in(std::string(DRAVIK_CONTENT_DIR) + "/0GameConfig/GameConfig.json");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto value = eng::parse_json(text);
  ASSERT_TRUE(value && value->is_object()) << text;
  // Looked up in the raw value, because the parsed configuration cannot show whether a member was
  // absent or merely equal to its default.
  for (const char* member : {"runningMode", "levelCount", "levelStart", "levelPerChapter"})
    EXPECT_NE(value->find(member), nullptr) << member;
  std::vector<eng::LoadError> problems;
  const auto config = Quorvel::Config::GameConfig::FromValue(*value, &problems);
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(problems.empty()) << problems.front().line();
  EXPECT_EQ(config.levelCount, value->find("levelCount")->as_int());
  EXPECT_EQ(config.levelStart, value->find("levelStart")->as_int());
  EXPECT_EQ(config.levelPerChapter, value->find("levelPerChapter")->as_int());
  EXPECT_EQ(static_cast<int>(config.runningMode), value->find("runningMode")->as_int());
}

}  // namespace
