/*
 * Starts the game with an app-open launcher node in its world, advances simulated time, and counts
 * the load and show requests that the ad SDK leaves in the "ads" trace. An ad shows either under
 * the loading screen of a cold start or on a resume, once enough opens have been counted. Timing
 * decides which path a test takes, so the second test delays the SDK's start until the loading
 * screen can no longer show the ad.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/ads/AppOpenAdLauncher.h"
#include "game/ads/AppOpenAdManager.h"
#include "game/ui/UiFixture.h"

namespace {

using Quorvel::Ads::AppOpenAdLauncher;
using Quorvel::Ads::AppOpenAdManager;
using Quorvel::Dravik::Menu;

constexpr const char* kUnits =
    R"("build":{"ID_TIER_1":"ca-app-pub-0000000000000000/0000000001","ID_TIER_2":"ca-app-pub-0000000000000000/0000000002","ID_TIER_3":"ca-app-pub-0000000000000000/0000000003"})";

class AppOpenAds : public ui_test::UiFixture {
 protected:
  // The game with the app-open launcher in its start-up scene; `extra` is merged into the services.
  Menu& StartWithLauncher(bool testApp = false, const std::string& extra = "") {
    ui_test::GameSetup setup;
    setup.testApp = testApp;
    // `extra` is pasted behind the units inside the same braces, so a non-empty value must begin
    // with a comma.
    setup.services = std::string("{") + kUnits + extra + "}";
    Menu& menu = Start(setup);
    world().create_node("AppOpenAdLauncher").add_component<AppOpenAdLauncher>();
    return menu;
  }

  // How often the app-open SDK was asked to do `call` ("Load", "Show").
  [[nodiscard]] int Calls(std::string_view call) const {
    int n = 0;
    for (const auto& v : tracer_.of("ads"))
      if (v.find("sdk")->as_string() == "app_open" && v.find("call") && v.find("call")->as_string() == call) ++n;
    return n;
  }
  // The step between the two calls lets a frame run while the application is paused.
  void Resume() {
    world().set_application_paused(true);
    world().step();
    world().set_application_paused(false);
  }
};

TEST_F(AppOpenAds, AColdStartShowsOneAdWhileTheLoadingScreenIsUp) {
  Menu& menu = StartWithLauncher();
  bool shownDuringLoading = false;
  while (world().time() < 2.7) {
    world().step();
    if (Calls("Show") == 1 && !shownDuringLoading) shownDuringLoading = !menu.IsLoadingFinished();
  }
  EXPECT_TRUE(shownDuringLoading) << "the ad loads about 1.3 s in, before the 2.8 s bar is full";
  RunTo(12.0);
  EXPECT_EQ(Calls("Show"), 1) << "the ad loaded after it closed waits for a resume";
  EXPECT_EQ(Calls("Load"), 2);
  EXPECT_TRUE(AppOpenAdManager::Instance(world()).IsAdAvailable());
}

TEST_F(AppOpenAds, AResumePastTheThresholdShowsTheHeldAd) {
  // The ad loads after the loading screen, so only resumes can show it.
  StartWithLauncher(false, R"(,"remote":{"values":{"brontik_and_aoa_start":3}},"app_open":{"init_seconds":2.0})");
  RunTo(12.0);
  EXPECT_EQ(Calls("Show"), 0);
  ASSERT_TRUE(AppOpenAdManager::Instance(world()).IsAdAvailable());
  // The cold start counted as the first open, so this resume makes 1 + 1 = 2, one short of the
  // threshold.
  Resume();  // two opens
  Run(0.5);
  EXPECT_EQ(Calls("Show"), 0) << "two opens so far, three needed";
  Resume();  // three opens
  Run(0.5);
  EXPECT_EQ(Game().userData.appOpenCount, 3);
  EXPECT_EQ(Calls("Show"), 1);
  EXPECT_TRUE(AppOpenAdManager::Instance(world()).isShowingAd);
  // The count is already high enough here, so the ad on screen is what must hold back a second
  // show.
  Resume();  // while it is on screen
  Run(0.5);
  EXPECT_EQ(Calls("Show"), 1);
}

TEST_F(AppOpenAds, ATestBuildNeverLoadsNorShows) {
  StartWithLauncher(true);
  RunTo(5.0);
  Resume();
  Run(2.0);
  EXPECT_EQ(Calls("Load"), 0);
  EXPECT_EQ(Calls("Show"), 0);
}

}  // namespace
