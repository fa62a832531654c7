#include <gtest/gtest.h>

#include "UiFixture.h"
#include "game/ui/UILoading.h"

namespace {

using Quorvel::Dravik::Menu;
using ui_test::Gameplay;
using ui_test::UiFixture;
namespace fs = std::filesystem;

class StartUp : public UiFixture {
 protected:
  [[nodiscard]] int AfCompletedLevel() const {
    int n = 0;
    for (const auto& a : tracer_.of("attr")) n += a.find("event")->as_string() == "af_completed_level" ? 1 : 0;
    return n;
  }
  static std::string Record(int lastProcessing) {
    const std::string n = std::to_string(lastProcessing);
    return R"({"LastProcessing":)" + n + R"(,"Current":)" + n + R"(,"LastWin":)" + std::to_string(lastProcessing - 1) +
           R"(,"Count":12,"MaxStageIndex":0,"playedStageIndex":0})";
  }
};

TEST_F(StartUp, TheLoadingBarGatesTheStartOfTheLastLevelInProgress) {
  Menu& menu = Start();
  EXPECT_EQ(Menu::instance, &menu);
  RunTo(2.75);
  EXPECT_FALSE(menu.IsLoadingFinished());
  EXPECT_EQ(Gameplay().calls.size(), 0u) << "nothing starts before the 2.8 s bar is full";
  RunTo(2.9);
  EXPECT_TRUE(menu.IsLoadingFinished());
#if UI_GAMEPLAY_DOUBLE
  EXPECT_EQ(Gameplay().calls, std::vector<std::string>{"StartLevelWithResource LevelNormal/Level1 0"});
#endif
  EXPECT_EQ(AfCompletedLevel(), 1) << "first launch reports level 0 as completed";
  EXPECT_NE(menu.node().find("Loading"), nullptr) << "the loading screen goes 0.2 s after the start";
  RunTo(3.2);
  EXPECT_EQ(menu.node().find("Loading"), nullptr);
  EXPECT_EQ(Report(), "");
}

TEST_F(StartUp, FallsBackToTheLevelBeforeAndThenToTheFirst) {
  struct Case {
    const char* name;
    int lastProcessing;
    std::vector<int> missing;  // level resource numbers (id + 1) removed
    int started;               // -1: nothing can start
  };
  const Case cases[] = {
      {"resource present", 4, {}, 4},
      {"no resource for level 7: level 6", 7, {8}, 6},
      {"neither 7 nor 6: level 0", 7, {8, 7}, 0},
      {"no resource at all", 2, {1, 2, 3}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    for (int number : c.missing) RemoveLevelResource(number);
    Menu& menu = Start({Record(c.lastProcessing)});
    RunTo(3.3);
    EXPECT_TRUE(menu.IsLoadingFinished());
    if (c.started < 0) {
      EXPECT_TRUE(Gameplay().calls.empty());
      EXPECT_NE(menu.node().find("Loading"), nullptr) << "nothing to start: the loading screen stays";
      continue;
    }
    EXPECT_EQ(menu.AvailableLevelId(), c.started);
#if UI_GAMEPLAY_DOUBLE
    ASSERT_EQ(Gameplay().calls.size(), 1u);
    EXPECT_EQ(Gameplay().calls[0], "StartLevelWithResource LevelNormal/Level" + std::to_string(c.started + 1) + " " +
                                       std::to_string(c.started));
#endif
    EXPECT_EQ(Game().levelData.Current, c.started) << "the started level is marked current";
  }
}

TEST_F(StartUp, OnlyTheFirstLaunchReportsLevelZeroCompleted) {
  Start({"", R"({"failCount":0,"appOpenCount":3})"});
  RunTo(3.0);
  EXPECT_TRUE(Menu::instance->IsLoadingFinished());
  EXPECT_EQ(AfCompletedLevel(), 0);
}

TEST_F(StartUp, AMissingNoticeIsAConfigurationErrorAndStartUpGoesOn) {
  const fs::path hub = dir_ / "content" / "UI" / "Hub.json";
  std::ifstream in(hub);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  const std::string field = R"("infoNotice": {"node": "Notice"},)";
  text.erase(text.find(field), field.size());
  std::ofstream(hub, std::ios::trunc) << text;

  Menu& menu = Start({.expectCleanReport = false});
  const auto errors = tracer_.of("error");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].find("message")->as_string(), "Should assign Info Notice game object!");
  EXPECT_EQ(errors[0].find("where")->as_string(), menu.node().path());
  RunTo(3.0);
  EXPECT_TRUE(menu.IsLoadingFinished());
  EXPECT_EQ(menu.AvailableLevelId(), 0);
}

}  // namespace
