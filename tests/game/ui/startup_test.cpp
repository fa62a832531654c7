/*
 * Launches the game under a simulated clock and checks what start-up leads to: which level starts,
 * what is traced, and when a loaded ad banner is shown and how far it moves the rows above it.
 * Each test prepares stored records, content files or ad settings, calls Start, and then moves to
 * absolute times with RunTo. Most timings are checked just before and just after the moment that
 * matters, chiefly the full loading bar at 2.8 s and the removal of the loading screen 0.2 s
 * later. Content and stored records have to be changed before Start, while the screen size and
 * banner layout can be changed on the running world.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "game/foundation/Signals.h"
#include "game/gameplay/ChooseStagePopup.h"
#include "game/state/SectionSettings.h"
#include "game/ui/ComingSoonPopup.h"
#include "game/ui/UILoading.h"
#include "platform/render/Screen.h"
#include "platform/ui/RectTransform.h"

namespace {

using Quorvel::Dravik::BannerLoadedEvent;
using Quorvel::Dravik::Menu;
using Quorvel::Dravik::Signals;
using ui_test::UiFixture;
namespace fs = std::filesystem;

class StartUp : public UiFixture {
 protected:
  // Goes through the traced attribution entries and counts those with this event. Each entry is
  // expected to hold a string "event", since the result of find is used without a check.
  [[nodiscard]] int AfCompletedLevel() const {
    int n = 0;
    for (const auto& a : tracer_.of("attr")) n += a.find("event")->as_string() == "af_completed_level" ? 1 : 0;
    return n;
  }
  // Builds the stored level record. 4 gives LastProcessing 4, Current 4 and LastWin 3; zero and
  // negative numbers give LastWin -1, which also keeps the subtraction from overflowing on the
  // smallest int.
  static std::string Record(int lastProcessing) {
    const std::string n = std::to_string(lastProcessing);
    return R"({"LastProcessing":)" + n + R"(,"Current":)" + n + R"(,"LastWin":)" +
           std::to_string(lastProcessing > 0 ? lastProcessing - 1 : -1) +
           R"(,"Count":12,"MaxStageIndex":0,"playedStageIndex":0})";
  }
};

TEST_F(StartUp, TheLoadingBarGatesTheStartOfTheLastLevelInProgress) {
  Menu& menu = Start();
  EXPECT_EQ(Menu::instance(world()), &menu);
  RunTo(2.75);
  EXPECT_FALSE(menu.IsLoadingFinished());
  EXPECT_TRUE(LevelsStarted().empty()) << "nothing starts before the 2.8 s bar is full";
  RunTo(2.9);
  EXPECT_TRUE(menu.IsLoadingFinished());
  EXPECT_EQ(LevelsStarted(), std::vector<std::string>{"0 LevelNormal/Level1"});
  EXPECT_EQ(AfCompletedLevel(), 1) << "first launch reports level 0 as completed";
  // At 2.9 s the level has started but the loading screen has 0.1 s left, so both exist together
  // for a moment.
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
  // A level id needs the resource numbered one higher, so removing 8 takes away level 7 and
  // removing 7 takes away level 6.
  const Case cases[] = {
      {"resource present", 4, {}, 4},
      {"no resource for level 7: level 6", 7, {8}, 6},
      {"neither 7 nor 6: level 0", 7, {8, 7}, 0},
      {"no resource at all", 2, {1, 2, 3}, -1},
      {"stored -2147483648: level 0, no wrap to the level before", -2147483647 - 1, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The framework has already set the fixture up before the body runs, so each case discards
    // that world and takes a new one. Removed resources and stored records can't leak into the
    // next case.
    TearDown();
    SetUp();
    for (int number : c.missing) RemoveLevelResource(number);
    Menu& menu = Start({Record(c.lastProcessing)});
    RunTo(3.3);
    EXPECT_TRUE(menu.IsLoadingFinished());
    if (c.started < 0) {
      EXPECT_TRUE(LevelsStarted().empty());
      EXPECT_NE(menu.node().find("Loading"), nullptr) << "nothing to start: the loading screen stays";
      // The checks below need a level that has started, and this case has none.
      continue;
    }
    EXPECT_EQ(menu.AvailableLevelId(), c.started);
    // For id 4 the expected entry is "4 LevelNormal/Level5".
    EXPECT_EQ(LevelsStarted(), std::vector<std::string>{std::to_string(c.started) + " LevelNormal/Level" +
                                                        std::to_string(c.started + 1)});
    EXPECT_EQ(Game().levelData.Current, c.started) << "the started level is marked current";
  }
}

TEST_F(StartUp, OnlyTheFirstLaunchReportsLevelZeroCompleted) {
  // An open count of 3 in the stored user record means the game has run before.
  Start({"", R"({"failCount":0,"appOpenCount":3})"});
  RunTo(3.0);
  EXPECT_TRUE(Menu::instance(world())->IsLoadingFinished());
  EXPECT_EQ(AfCompletedLevel(), 0);
}

TEST_F(StartUp, AnUnreadableUserRecordIsNotAFirstLaunch) {
  // The record exists, so the game ran before; what was in it cannot be read.
  Start({.userData = "not a record", .expectCleanReport = false});
  RunTo(3.0);
  EXPECT_TRUE(Menu::instance(world())->IsLoadingFinished());
  EXPECT_EQ(AfCompletedLevel(), 0) << "the first-launch report went out on the real first launch";
  // The stored number is lost, yet this opening counts as the second, not the first.
  EXPECT_EQ(Game().GetAppOpenCount(), 2);
}

TEST_F(StartUp, ALevelThatCannotBeBuiltGivesTheComingSoonPopupNotAnEmptyScreen) {
  // The level file still exists, so looking for the resource succeeds and only building it fails,
  // because the count is a string. The temporary stream closes at the end of the statement, so the
  // text is on disk before Start.
  std::ofstream(dir_ / "content" / "LevelNormal" / "Level1.json", std::ios::trunc)
      << R"({"name": "Level1", "components": [{"type": "LevelController", "countStageShowInLevel": "three"}]})";
  Menu& menu = Start({.expectCleanReport = false});
  RunTo(3.3);
  EXPECT_TRUE(LevelsStarted().empty());
  ASSERT_NE(menu.comingSoonPopup.get(), nullptr);
  EXPECT_TRUE(menu.comingSoonPopup->IsOpening());
  // One matching message among all the traced errors is enough.
  bool said = false;
  for (const auto& e : tracer_.of("error"))
    said = said || e.find("message")->as_string().find("coming-soon") != std::string::npos;
  EXPECT_TRUE(said) << "the trace says why";
}

TEST_F(StartUp, AMissingNoticeIsAConfigurationErrorAndStartUpGoesOn) {
  const fs::path hub = dir_ / "content" / "UI" / "Hub.json";
  std::ifstream in(hub);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  const std::string field = R"("infoNotice": {"node": "Notice"},)";
  // If the field is not in the file, find returns npos and erase throws, so the test can't go on
  // with an unchanged hub.
  text.erase(text.find(field), field.size());
  std::ofstream(hub, std::ios::trunc) << text;

  Menu& menu = Start({.expectCleanReport = false});
  const auto errors = tracer_.of("error");
  // Stops here unless there is exactly one error, because the next lines index it.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].find("message")->as_string(), "Should assign Info Notice game object!");
  EXPECT_EQ(errors[0].find("where")->as_string(), menu.node().path());
  RunTo(3.0);
  EXPECT_TRUE(menu.IsLoadingFinished());
  EXPECT_EQ(menu.AvailableLevelId(), 0);
}

// The two literals join into one JSON text. It sets the ad units and lets the banner load one
// second after it is requested.
constexpr const char* kBanner =
    R"({"build":{"MAX_SDK_KEY":"key","MAX_REWARDED_AD_UNIT_ID":"rew","MAX_INTERSTITIAL_AD_UNIT_ID":"int","MAX_BANNER_AD_UNIT_ID":"ban"},)"
    R"("mediation":{"banner":{"load_seconds":1.0}}})";

class Banner : public StartUp {
 protected:
  // Entries may lack "call" or hold another type there, so both are tested before the string is
  // compared.
  [[nodiscard]] int ShowBannerCalls() const {
    int n = 0;
    for (const auto& a : tracer_.of("ads"))
      if (const eng::Value* call = a.find("call"); call && call->is_string() && call->as_string() == "ShowBanner") ++n;
    return n;
  }
  eng::Vec2 Anchored(std::string_view path) { return Get<eng::RectTransform>(path).anchored_position(); }
  // Replaces only the banner's layout in the mediation settings, as x, y, width and height. The
  // next banner event is then measured against these numbers.
  void Layout(float width, float height) {
    eng::Value layout =
        eng::parse_json("[0, 0, " + std::to_string(width) + ", " + std::to_string(height) + "]").value();
    eng::Value banner = eng::Value::object({{"layout", layout}});
    ASSERT_EQ(services_->apply_settings(eng::Value::object({{"mediation", eng::Value::object({{"banner", banner}})}})),
              std::nullopt);
  }
};

TEST_F(Banner, ALoadedBannerWaitsForTheLoadingScreenAndTheNavigationShowsIt) {
  ui_test::GameSetup setup;
  setup.services = kBanner;
  Start(setup);
  RunTo(2.5);  // the banner has loaded behind the loading screen
  EXPECT_EQ(ShowBannerCalls(), 0);
  RunTo(3.0);
  EXPECT_EQ(ShowBannerCalls(), 1) << "shown by the navigation into the game";
  // Default screen 1080x2280 (gap 80) and banner 1080x168: the options go up to 248, saved.
  EXPECT_EQ(Anchored("UIGamePlay/Options"), (eng::Vec2{0, 248}));
  EXPECT_FLOAT_EQ(Quorvel::Dravik::SectionSettings::OptionPosY(world()), 248);
  EXPECT_EQ(Anchored("UIMenu/StartText"), (eng::Vec2{0, 0}));
}

TEST_F(Banner, ABannerLoadedWhileTheLoadingScreenGoesIsShownOnceItHasGone) {
  ui_test::GameSetup setup;
  // Requested when the mediation is ready (0.5 s): loaded at 2.9 s, after the navigation into the
  // game (2.8 s) and before the loading screen is destroyed 0.2 s later.
  setup.services = std::string(kBanner).replace(std::string(kBanner).find("1.0"), 3, "2.4");
  Start(setup);
  // Falls between the banner's load at 2.9 s and the end of the loading screen at 3.0 s.
  RunTo(2.95);
  EXPECT_EQ(ShowBannerCalls(), 0);
  RunTo(3.2);
  EXPECT_EQ(ShowBannerCalls(), 1) << "shown when the loading screen has gone";
  EXPECT_EQ(Anchored("UIGamePlay/Options"), (eng::Vec2{0, 248}));
  // Runs on well past the first showing to prove that it is not repeated.
  RunTo(6);
  EXPECT_EQ(ShowBannerCalls(), 1);
}

TEST_F(Banner, RowsGoAboveTheBannerOnlyWhenItIsTallEnough) {
  ui_test::GameSetup setup;
  setup.services = kBanner;
  Start(setup);
  RunTo(3.2);
  world().service<eng::Screen>() = eng::Screen{1080, 1920};  // aspect 0.56: gap 30
  // The cases share one world, so each starts from the positions the one before left. The first
  // starts from 248, set by the banner that loaded during start-up.
  struct Case {
    float width, height;
    float options;  // anchored y of the option row afterwards
    float saved;
    float startText;
  };
  const Case cases[] = {{1080, 150, 248, 248, 0},   // 180: not above 180, nothing moves
                        {1080, 168, 198, 198, 0},   // 198: the options move, the text stays
                        {540, 150, 330, 330, 330},  // 30 + 150 x 2: both move
                        {0, 150, 330, 330, 330}};   // no layout: nothing moves
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    Layout(c.width, c.height);
    // Raises the event by hand, so the rows are placed again without another banner load.
    Signals::Get<BannerLoadedEvent>(world()).Dispatch();
    EXPECT_EQ(Anchored("UIGamePlay/Options"), (eng::Vec2{0, c.options}));
    EXPECT_FLOAT_EQ(Quorvel::Dravik::SectionSettings::OptionPosY(world()), c.saved);
    EXPECT_EQ(Anchored("UIMenu/StartText"), (eng::Vec2{0, c.startText}));
  }
}

TEST_F(Banner, ATestBuildMovesTheRowsButNeverShowsTheBanner) {
  ui_test::GameSetup setup;
  setup.services = kBanner;
  // The ad units are the same as in the other tests, so this flag alone keeps the banner hidden.
  setup.testApp = true;
  Start(setup);
  RunTo(3.2);
  EXPECT_EQ(ShowBannerCalls(), 0);
  world().service<eng::Screen>() = eng::Screen{1080, 1920};
  Layout(540, 150);
  Signals::Get<BannerLoadedEvent>(world()).Dispatch();
  EXPECT_EQ(ShowBannerCalls(), 0);
  // A 540 wide banner on a 1080 wide screen is scaled by 2: 150 x 2 plus the gap of 30 is 330.
  EXPECT_EQ(Anchored("UIGamePlay/Options"), (eng::Vec2{0, 330}));
}

TEST_F(Banner, TheSavedRowHeightIsUsedAtTheNextStart) {
  Start();
  // Written before the clock moves, so the first frames find it. With no banner configured here,
  // 260 can only come from the saved value.
  prefs().set_float("OptionPosY", 260);
  RunTo(0.05);
  EXPECT_EQ(Anchored("UIGamePlay/Options"), (eng::Vec2{0, 260}));
}

}  // namespace
