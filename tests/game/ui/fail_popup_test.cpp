/*
 * Drives the fail popup through its two entrances: OnOpen, which replays the stage after two
 * seconds, and OnOpenContinue, which offers a video against a countdown and restarts the level
 * when that runs out. The tests start the game with chosen service settings, open the popup,
 * advance game time to just before or after a deadline, and check the nodes shown and the events
 * sent. Stage replays are counted by a listener on the signals, level restarts by the
 * ShowProgressBarEvent records in the trace.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "game/foundation/Signals.h"
#include "game/foundation/Utils.h"
#include "game/ui/FailPopup.h"
#include "platform/core/InputCover.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace {

using namespace Quorvel::Dravik;
using ui_test::UiFixture;

// Tests add kPacing with insert(1, ...), directly after the opening brace. That is why kPacing is
// a bare member ending in a comma: the result reads {"remote":{...},"build":{...}}.
constexpr const char* kAdUnits =
    R"({"build":{"MAX_SDK_KEY":"key","MAX_REWARDED_AD_UNIT_ID":"rew","MAX_INTERSTITIAL_AD_UNIT_ID":"int","MAX_BANNER_AD_UNIT_ID":"ban"}})";

// Interstitials allowed from the start of the run, one after another (merged into kAdUnits).
constexpr const char* kPacing =
    R"("remote":{"values":{"brontik_and_time_start_inters":0,"brontik_and_time_step_inters":0}},)";

// Counts the two signals a stage replay sends. Nothing resets the counters, so a test reads totals
// since the listener was connected.
struct ReplayListener {
  int replays = 0, animations = 0;
  void OnReplay() { ++replays; }
  void OnAnimation() { ++animations; }
};

class FailPopupTest : public UiFixture {
 protected:
  void TearDown() override {
    listening.release_all();
    UiFixture::TearDown();
  }
  // The game after start-up with ad units set (`extra` merged in), the popup not yet open.
  FailPopup& Started(std::string services = kAdUnits, bool testApp = false) {
    ui_test::GameSetup setup;
    setup.services = std::move(services);
    setup.testApp = testApp;
    UiFixture::Started(setup);
    // Connected only after start-up, so signals sent while the first level was starting are not
    // counted.
    listening.add(
        Signals::Get<StartLastIntroCurrentStageEvent>(world()).AddListener<&ReplayListener::OnReplay>(&listener));
    listening.add(Signals::Get<StartAnimationEvent>(world()).AddListener<&ReplayListener::OnAnimation>(&listener));
    return *Menu::instance(world())->failPopup;
  }
  std::string Seconds() { return Get<eng::Text>("FailPopup/Continue/Seconds").text(); }
  // The "level_id" of every attribution event `event` sent since the records were last cleared.
  [[nodiscard]] std::vector<std::string> LevelIds(std::string_view event) const {
    std::vector<std::string> ids;
    for (const auto& v : tracer_.of("attr"))
      if (v.find("event")->as_string() == event) ids.push_back(v.find("params")->find("level_id")->as_string());
    return ids;
  }

  ReplayListener listener;
  eng::Subscriptions listening;  // listener's connections, released before the world goes
};

TEST_F(FailPopupTest, OnTheFirstStageTheStageReplaysAfterTwoSeconds) {
  FailPopup& popup = Started();
  const double t0 = world().time();
  popup.OnOpen();
  EXPECT_TRUE(popup.IsOpening());
  EXPECT_FALSE(popup.ShouldShowContinue());
  EXPECT_FALSE(Active("UIGamePlay"));
  EXPECT_FALSE(Active("FailPopup/Continue"));
  EXPECT_TRUE(Active("FailPopup/IconVideo"));
  EXPECT_EQ(tracer_.sfx(), std::vector<std::string>{"StageFail"});
  // RunTo can overshoot by up to one frame of 1/60 s, so it stops by about t0 + 1.997, still short
  // of the 2 s deadline.
  RunTo(t0 + 1.98);
  EXPECT_EQ(listener.replays, 0);
  RunTo(t0 + 2.01);
  EXPECT_EQ(listener.replays, 1);
  EXPECT_EQ(listener.animations, 1);
  EXPECT_TRUE(Active("UIGamePlay")) << "back to the game view";
  EXPECT_FALSE(popup.IsOpening());
  // The event belongs to the continue offer; this entrance does not send it.
  EXPECT_EQ(Attr("af_fail_popup"), 0);
}

TEST_F(FailPopupTest, OnTheFirstStageAnEligibleInterstitialKeepsThePopupUntilItIsHidden) {
  FailPopup& popup = Started(std::string(kAdUnits).insert(1, kPacing));
  popup.OnOpen();
  Run(2.05);
  EXPECT_EQ(listener.replays, 1) << "the stage replays under the interstitial";
  EXPECT_EQ(Attr("af_inters_api_called"), 1);
  // The stage has already been replayed, but the popup stays open with this navigation until the
  // ad is hidden.
  EXPECT_EQ(popup.GetNavigation(), Navigation::ContinueStage);
  EXPECT_TRUE(popup.IsOpening());
  // The ad came up 2 s after the opening and ends at about 5 s; 2.05 + 3.1 = 5.15 s is just past
  // that.
  Run(3.1);  // the simulated interstitial is hidden after 3 s
  EXPECT_FALSE(popup.IsOpening());
}

TEST_F(FailPopupTest, ALossWhileTheInterstitialIsUpOpensThePopupAfreshAndItStillEnds) {
  FailPopup& popup = Started(std::string(kAdUnits).insert(1, kPacing));
  popup.OnOpen();
  Run(2.05);
  ASSERT_EQ(popup.GetNavigation(), Navigation::ContinueStage);
  EXPECT_EQ(world().service<eng::InputCover>().by, "interstitial") << "the player cannot reach the game under the ad";
  // The stage replaying under the ad is failed again: the loss handler opens the popup once more.
  popup.OnOpen();
  // Reopening drops the navigation left by the first round, and the two seconds start anew.
  EXPECT_EQ(popup.GetNavigation(), Navigation::NoWhere);
  // Only half of the new two seconds, so the count must still be the one from the first opening.
  Run(1.0);
  EXPECT_EQ(listener.replays, 1);
  Run(1.05);  // 2 s after the second opening: the stage replays again and the popup goes
  EXPECT_EQ(listener.replays, 2);
  Run(3.1);  // whatever the ads did meanwhile, the player is back in the game
  EXPECT_FALSE(world().service<eng::InputCover>().covered());
  EXPECT_FALSE(popup.IsOpening());
  EXPECT_TRUE(Active("UIGamePlay"));
}

// The timeline from the opening: the offer appears at 2 s, the no button at 5 s, and the
// five-second countdown closes the popup at 7 s.
TEST_F(FailPopupTest, TheContinueOfferCountsDownAndThenRestartsTheLevel) {
  FailPopup& popup = Started();
  const double t0 = world().time();
  popup.OnOpenContinue(false);
  EXPECT_EQ(Get<eng::Text>("FailPopup/Continue/Watch/Label").text(), "Save her");
  EXPECT_EQ(Attr("af_fail_popup"), 1);
  EXPECT_FALSE(Active("FailPopup/Continue"));
  RunTo(t0 + 2.01);
  EXPECT_TRUE(Active("FailPopup/Continue"));
  EXPECT_TRUE(Active("FailPopup/Continue/Watch"));
  EXPECT_FALSE(Active("FailPopup/Continue/No"));
  EXPECT_TRUE(Active("FailPopup/Continue/Watch/HasAds")) << "a rewarded ad is ready";
  std::vector<std::string> shown;
  // Ends at 6.9 s, while the popup is still open and its text can be read.
  while (world().time() < t0 + 6.9) {
    world().step();
    // Adds a value only when the text changes, so about five seconds of frames shrink to five
    // entries. A skipped or returning number would break the comparison below.
    if (shown.empty() || shown.back() != Seconds()) shown.push_back(Seconds());
    // Half a frame either way picks the frame nearest 4.5 s, the middle of a countdown that runs
    // from 2 s to 7 s, where the ring must be half full.
    if (std::abs(world().time() - (t0 + 4.5)) < 0.5 / 60) {
      EXPECT_NEAR(Get<eng::Image>("FailPopup/Continue/Ring").fill_amount(), 0.5f, 0.01f) << "the ring empties linearly";
      EXPECT_FALSE(Active("FailPopup/Continue/No"));
    }
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"5", "4", "3", "2", "1"}));
  EXPECT_TRUE(Active("FailPopup/Continue/No")) << "the no button shows 5 s after the popup opened";
  EXPECT_TRUE(popup.IsOpening());
  RunTo(t0 + 7.05);
  EXPECT_FALSE(popup.IsOpening());
  EXPECT_EQ(listener.replays, 0);
  // The restart follows the closing by a moment, so a few frames run before it is counted.
  Run(0.2);
  EXPECT_EQ(Dispatches("ShowProgressBarEvent"), 1) << "the level restarts behind the fade panel";
}

TEST_F(FailPopupTest, NoVideoPausesTheCountdownShowsTheMessageAndResumes) {
  FailPopup& popup = Started(R"({"device":{"reachability":"none"}})");
  const double t0 = world().time();
  popup.OnOpenContinue(true);
  EXPECT_EQ(Get<eng::Text>("FailPopup/Continue/Watch/Label").text(), "Save him");
  RunTo(t0 + 3.8);
  EXPECT_TRUE(Active("FailPopup/Continue/Watch/NoAds")) << "the button shows it has no video";
  popup.OnWatchVideoContinueButtonClick();
  const float left = popup.TimeLeft();
  // At 3.8 s the countdown has run for 1.8 of its 5 seconds, which leaves 3.2.
  EXPECT_NEAR(left, 3.2f, 0.03f);
  EXPECT_FALSE(popup.IsTimeCountdown());
  EXPECT_TRUE(Active("FailPopup/NoAds"));
  popup.OnWatchVideoContinueButtonClick();  // ignored while the first is handled
  // The message is still up after 2.6 s and gone after 2.8 s, so these two runs bracket its end.
  Run(2.6);
  EXPECT_FLOAT_EQ(popup.TimeLeft(), left) << "paused";
  EXPECT_TRUE(Active("FailPopup/NoAds"));
  Run(0.2);
  EXPECT_FALSE(Active("FailPopup/NoAds"));
  EXPECT_TRUE(popup.IsTimeCountdown()) << "resumed where it stopped";
  const float resumed = popup.TimeLeft();
  // The countdown may already have run for part of the last 0.2 s, hence the wider tolerance and
  // the new starting value for the next check.
  EXPECT_NEAR(resumed, left, 0.1f);
  Run(1.0);
  EXPECT_NEAR(popup.TimeLeft(), resumed - 1.0f, 0.03f);
  // Without a video to show, no request is counted either.
  EXPECT_EQ(Attr("af_rewarded_api_called"), 0);
}

TEST_F(FailPopupTest, AGrantedRewardContinuesTheStage) {
  FailPopup& popup = Started();
  const double t0 = world().time();
  popup.OnOpenContinue(true);
  RunTo(t0 + 2.5);
  ASSERT_TRUE(Utils::RewardedAdsAvailable(world()));
  popup.OnWatchVideoContinueButtonClick();
  popup.OnWatchVideoContinueButtonClick();
  EXPECT_EQ(Attr("af_rewarded_api_called"), 1) << "two quick clicks, one request";
  EXPECT_FALSE(popup.IsTimeCountdown());
  // Ends 6.5 s after the opening, before an unpaused countdown would reach 7 s, so it is the
  // reward that closes the popup.
  Run(4.0);
  EXPECT_FALSE(popup.IsOpening());
  EXPECT_EQ(listener.replays, 1);
  EXPECT_TRUE(Active("UIGamePlay"));
  EXPECT_GT(Game().lastTimeShowInters, t0 + 2.5) << "the interstitial clock restarts at the reward";
  // A restart shows within 0.2 s of the closing in the other tests, so half a second is enough to
  // rule it out.
  Run(0.5);
  EXPECT_EQ(Dispatches("ShowProgressBarEvent"), 0) << "no restart";
}

TEST_F(FailPopupTest, OnALaterLevelTheAdFunnelEventsNameThatLevel) {
  // The player is on level 4 (index 3) of the saved record.
  const std::string record =
      R"({"LastProcessing":3,"Current":3,"LastWin":2,"Count":12,"MaxStageIndex":0,"playedStageIndex":0})";
  std::string services = std::string(kAdUnits).insert(1, kPacing);
  ui_test::GameSetup setup;
  setup.services = services;
  setup.levelData = record;
  // Calls the base version directly, since this class's Started takes no saved record; the replay
  // listener is therefore not connected in this test.
  UiFixture::Started(setup);
  FailPopup& popup = *Menu::instance(world())->failPopup;
  ASSERT_EQ(Game().levelData.Current, 3);

  popup.OnOpen();  // the first-stage path shows an interstitial
  // Covers the two seconds before the replay and the three seconds of the ad, so the popup can be
  // opened again afterwards.
  Run(5.5);
  EXPECT_EQ(LevelIds("af_inters_api_called"), std::vector<std::string>{"4"});

  // Drops the interstitial's records, so the checks below see only what the continue offer sends.
  ClearRecords();
  const double t0 = world().time();
  popup.OnOpenContinue(true);
  EXPECT_EQ(LevelIds("af_fail_popup"), std::vector<std::string>{"4"});
  RunTo(t0 + 2.5);
  ASSERT_TRUE(Utils::RewardedAdsAvailable(world()));
  popup.OnWatchVideoContinueButtonClick();
  EXPECT_EQ(LevelIds("af_rewarded_api_called"), std::vector<std::string>{"4"});

  // Its paid impression names the ad unit, and the trace hides the unit's id.
  Run(0.5);
  std::vector<std::string> units;
  for (const auto& v : tracer_.of("analytics"))
    if (v.find("event") && v.find("event")->as_string() == "ad_impression_mediation")
      units.push_back(v.find("params")->find("ad_unit_name")->as_string());
  EXPECT_EQ(units, std::vector<std::string>{"<redacted>"});
}

TEST_F(FailPopupTest, ATestBuildContinuesAtOnce) {
  FailPopup& popup = Started(R"({"device":{"reachability":"none"}})", true);
  popup.OnOpenContinue(true);
  Run(2.5);
  popup.OnWatchVideoContinueButtonClick();
  // Checked without another frame: in a test build the click itself continues the stage, even
  // though the device is offline.
  EXPECT_FALSE(popup.IsOpening());
  EXPECT_EQ(listener.replays, 1);
}

TEST_F(FailPopupTest, TheNoButtonRestartsAtOnce) {
  FailPopup& popup = Started();
  popup.OnOpenContinue(true);
  // The no button shows from 5 s and the countdown would close the popup only at 7 s, so the
  // closing below comes from the click.
  Run(5.1);
  popup.OnNoButtonClicked();
  EXPECT_FALSE(popup.IsOpening());
  Run(0.2);
  EXPECT_EQ(Dispatches("ShowProgressBarEvent"), 1);
}

}  // namespace
