/*
 * Follows the popup of a won level from its timed reveal to the level that starts next. Win brings
 * the game into play, opens the popup through the menu and returns the time of opening, and the
 * tests then run to offsets from it. The popup reveals its parts in steps, accepts clicks once the
 * next level is loaded, and shows its buttons at 2 s. A click then starts a level at once or, when
 * an interstitial is due, leaves the navigation pending until the ad is hidden.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "game/foundation/Signals.h"
#include "game/state/GameState.h"
#include "game/state/SectionSettings.h"
#include "game/ui/RatingPopup.h"
#include "game/ui/WinPopup.h"
#include "platform/ui/Text.h"

namespace {

using namespace Quorvel::Dravik;
using ui_test::UiFixture;

class WinPopupTest : public UiFixture {
 protected:
  // Started game, then level `levelId` won; time 0 of the popup is the returned value.
  double Win(int levelId, const ui_test::GameSetup& setup = {}) {
    // The game has to be started and in play before the popup opens, as it would be when a level
    // is won.
    Started(setup);
    Game().SetCurrentState(GameState::GamePlay);
    Menu::instance(world())->OpenWinPopup(levelId, true);
    return world().time();
  }
  // Looks the popup up through the current world each time, so it stays right after a case has
  // rebuilt the fixture.
  WinPopup& Popup() { return *Menu::instance(world())->winPopup; }
  static std::string RateLevel(int level) {
    return R"({"remote":{"values":{"brontik_android_rate_lv":)" + std::to_string(level) + "}}}";
  }
};

TEST_F(WinPopupTest, CelebratesThenOffersTheNextLevelOnceItIsLoaded) {
  // Level ids count from 0 while texts and resources count from 1: winning id 2 shows "Level 3",
  // and the next id 3 starts "Level4".
  const double t0 = Win(2);
  EXPECT_TRUE(Popup().IsOpening());
  EXPECT_EQ(Popup().NextLevelId(), 3);
  EXPECT_EQ(Node("WinPopup/Content/Level").get_component<eng::Text>()->text(), "Level 3 complete") << "the level won";
  EXPECT_FALSE(Active("UIMenu"));
  EXPECT_FALSE(Active("UIGamePlay"));
  EXPECT_FALSE(Active("WinPopup/Content/FireWork"));
  EXPECT_FALSE(Active("WinPopup/Content/Continue"));
  RunTo(t0 + 0.26);
  EXPECT_TRUE(Active("WinPopup/Content/FireWork"));
  RunTo(t0 + 0.76);
  EXPECT_TRUE(Active("WinPopup/Content/Continue"));
  EXPECT_EQ(tracer_.sfx(), std::vector<std::string>{"LevelSuccess"});
  RunTo(t0 + 1.7);
  // Comes 0.06 s before the check that clicks are enabled, so it has to be ignored without closing
  // the popup.
  Popup().OnNextLevelButtonClick();
  EXPECT_TRUE(LevelsStarted().empty()) << "a click before the next level is loaded does nothing";
  EXPECT_TRUE(Popup().IsOpening());
  RunTo(t0 + 1.76);
  EXPECT_TRUE(Popup().IsClickEnabled());
  EXPECT_FALSE(Active("WinPopup/Content/Continue/Next")) << "the buttons come at 2 s";
  RunTo(t0 + 2.01);
  EXPECT_TRUE(Active("WinPopup/Content/Continue/Next"));
  EXPECT_FALSE(Active("WinPopup/Content/Continue/Restart"));
  EXPECT_FALSE(Active("WinPopup/Content/Continue/Thanks"));
  EXPECT_FALSE(Active("WinPopup/Content/Continue/ComingSoon"));
  // Run advances by a duration, whereas RunTo goes to an absolute time.
  Run(1.0);
  EXPECT_GT(Node("WinPopup/Content/Continue/Next").transform().local_scale().x, 1.0f) << "the shown button pulses";
  Popup().OnNextLevelButtonClick();
  EXPECT_EQ(LevelsStarted(), std::vector<std::string>{"3 LevelNormal/Level4"});
  EXPECT_EQ(Game().levelData.Current, 3);
  EXPECT_FALSE(Popup().IsOpening());
  // The scale is copied right after the close, so a pulse still running would change it within the
  // next half second.
  const eng::Vec3 scale = Node("WinPopup/Content/Continue/Next").transform().local_scale();
  Run(0.5);
  EXPECT_EQ(Node("WinPopup/Content/Continue/Next").transform().local_scale(), scale) << "the pulse dies with the close";
}

// Winning id 11 leaves no configured level, since 12 levels have ids 0 to 11. Winning id 10 leads
// to id 11, which is configured but needs the missing resource 12.
TEST_F(WinPopupTest, NoFurtherLevelShowsRestartWithThanksOrComingSoon) {
  struct Case {
    const char* name;
    int won;
    const char* text;  // the text shown
    const char* other;
  };
  // 12 levels configured; the fixture has resources for levels 1..11 only.
  const Case cases[] = {{"last configured level won", 11, "Thanks", "ComingSoon"},
                        {"the next level exists but has no resource", 10, "ComingSoon", "Thanks"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new world, so LevelsStarted holds only the levels of this case.
    TearDown();
    SetUp();
    const double t0 = Win(c.won);
    RunTo(t0 + 2.01);
    EXPECT_FALSE(Popup().HasNextLevelResource());
    EXPECT_FALSE(Active("WinPopup/Content/Continue/Next"));
    EXPECT_TRUE(Active("WinPopup/Content/Continue/Restart"));
    EXPECT_TRUE(Active(std::string("WinPopup/Content/Continue/") + c.text));
    EXPECT_FALSE(Active(std::string("WinPopup/Content/Continue/") + c.other));
    Popup().OnRestartGameButtonClick();
    EXPECT_FALSE(Popup().IsOpening());
    EXPECT_EQ(LevelsStarted(), std::vector<std::string>{"0 LevelNormal/Level1"}) << "back to the first level";
  }
}

// The remote rate level counts from 1, so it matches a won id one lower: 3 goes with id 2. The
// prompt appears between 1.7 and 1.76 s after the popup opens.
TEST_F(WinPopupTest, TheRatingPromptFollowsTheRemoteLevelAndShowsOnce) {
  struct Case {
    const char* name;
    int rateLevel;
    bool rated;  // the prompt was shown before
    bool opens;
  };
  const Case cases[] = {{"third level won, rate level 3", 3, false, true},
                        {"rate level 2", 2, false, false},
                        {"already shown once", 3, true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    ui_test::GameSetup setup;
    setup.services = RateLevel(c.rateLevel);
    const double t0 = Win(2, setup);
    // Set after the popup has opened but before the prompt is due, so the flag must be read at
    // that later moment.
    SectionSettings::SetHasRate(world(), c.rated);
    RunTo(t0 + 1.7);
    EXPECT_FALSE(Menu::instance(world())->ratingPopup->IsOpening());
    RunTo(t0 + 1.76);
    EXPECT_EQ(Menu::instance(world())->ratingPopup->IsOpening(), c.opens);
    // Where the prompt opens, the flag must now be set. The other cases pass this check whatever
    // the flag says.
    EXPECT_TRUE(SectionSettings::HasRate(world()) || !c.opens);
  }
}

// Ad units set and interstitials allowed from the start of the run, one after another.
constexpr const char* kInterstitials =
    R"({"build":{"MAX_SDK_KEY":"key","MAX_REWARDED_AD_UNIT_ID":"rew","MAX_INTERSTITIAL_AD_UNIT_ID":"int","MAX_BANNER_AD_UNIT_ID":"ban"},)"
    R"("remote":{"values":{"brontik_and_time_start_inters":0,"brontik_and_time_step_inters":0}}})";

TEST_F(WinPopupTest, AHiddenAdWithNothingPendingDoesNothing) {
  // No button is clicked, so the hidden event below finds no navigation to carry out.
  const double t0 = Win(2);
  RunTo(t0 + 2.01);
  Signals::Get<FullscreenAdsHiddenEvent>(world()).Dispatch();
  EXPECT_TRUE(Popup().IsOpening());
  EXPECT_TRUE(LevelsStarted().empty());
}

TEST_F(WinPopupTest, AnEligibleInterstitialComesFirstAndTheLevelStartsWhenItIsHidden) {
  ui_test::GameSetup setup;
  setup.services = kInterstitials;
  const double t0 = Win(2, setup);
  RunTo(t0 + 2.01);
  Popup().OnNextLevelButtonClick();
  // The click only records where to go, and the popup stays open behind the ad.
  EXPECT_EQ(Popup().GetNavigation(), Navigation::NextLevel);
  EXPECT_EQ(Attr("af_inters_api_called"), 1);
  EXPECT_TRUE(Popup().IsOpening());
  // 2.5 s and then 1 s more lie on either side of the 3 s the ad lasts.
  Run(2.5);
  EXPECT_TRUE(LevelsStarted().empty()) << "the next level waits for the ad";
  Run(1.0);  // the simulated interstitial is hidden after 3 s
  EXPECT_EQ(LevelsStarted(), std::vector<std::string>{"3 LevelNormal/Level4"});
  EXPECT_FALSE(Popup().IsOpening());

  // Reopened after another win: from the start again, nothing pending, nothing loaded.
  Menu::instance(world())->OpenWinPopup(3, false);
  // The popup object is the one used before, so each value left from the first win must have been
  // reset.
  EXPECT_EQ(Popup().GetNavigation(), Navigation::NoWhere);
  EXPECT_FALSE(Popup().HasNextLevelResource());
  EXPECT_FALSE(Popup().IsClickEnabled());
  EXPECT_FALSE(Active("WinPopup/Content/Continue/Next"));
}

}  // namespace
