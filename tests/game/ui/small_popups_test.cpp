/*
 * Checks the rating prompt, the settings, the coming-soon popup, the flying notice and the loading
 * bar in a full game, then the button and the loading icon in a bare world. The popups are opened
 * and clicked through their own methods, and the tests compare the visible nodes with the prefs,
 * the sound state and the tracer's records. Many checks sit just before or just after the moment
 * when a fade, a delay or a flight ends, so a changed duration can fail them even when the final
 * state is right.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "game/state/GameState.h"
#include "game/state/SectionSettings.h"
#include "game/ui/BaseButton.h"
#include "game/ui/ComingSoonPopup.h"
#include "game/ui/LoadingIcon.h"
#include "game/ui/RatingPopup.h"
#include "game/ui/SettingPopup.h"
#include "game/ui/UIInfoNotice.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace {

using namespace Quorvel::Dravik;
using ui_test::UiFixture;

class SmallPopups : public UiFixture {
 protected:
  // Counts only the review records whose call is RequestReviewFlow; a record without that field is
  // skipped, not an error.
  int ReviewRequests() const {
    int n = 0;
    for (const auto& r : tracer_.of("review"))
      if (const eng::Value* call = r.find("call"); call && call->as_string() == "RequestReviewFlow") ++n;
    return n;
  }
  int LitStars() {
    int n = 0;
    // The star nodes are named S1 to S5, while OnRating takes 0 to 4, so star 3 has to light four
    // of them.
    for (int i = 1; i <= 5; ++i) n += Active("RatingPopup/Stars/S" + std::to_string(i) + "/Lit") ? 1 : 0;
    return n;
  }
};

TEST_F(SmallPopups, OpeningTheRatingPromptMarksItShownForGood) {
  Menu& menu = Started();
  EXPECT_FALSE(SectionSettings::HasRate(world()));
  menu.ratingPopup->OnOpen();
  EXPECT_TRUE(SectionSettings::HasRate(world()));
  EXPECT_EQ(prefs().get_int("RateKey"), 1) << "saved at once";
  EXPECT_EQ(Get<eng::Canvas>("RatingPopup").sorting_order(), 6) << "above the win popup that opens it";
  EXPECT_EQ(LitStars(), 0);
  EXPECT_TRUE(Active("RatingPopup/Stars"));
  EXPECT_FALSE(Active("RatingPopup/Thanks"));
  // Opening alone sets the mark, so a player who leaves without a rating still counts as asked.
  menu.ratingPopup->OnClose();  // left without a rating
  EXPECT_TRUE(SectionSettings::HasRate(world()));
}

TEST_F(SmallPopups, StarsLightUpToThePressedOneThenThankYouAndClose) {
  struct Case {
    int star;
    int lit;
    int reviews;  // only the fifth star asks for the in-app review
  };
  for (const Case c : {Case{4, 5, 1}, Case{3, 4, 0}, Case{0, 1, 0}}) {
    SCOPED_TRACE(c.star);
    // The fixture is rebuilt for each star, because the shown mark and the trace would otherwise
    // carry over.
    TearDown();
    SetUp();
    RatingPopup& rating = *Started().ratingPopup;
    rating.OnOpen();
    Run(0.8);
    rating.OnRating(c.star);
    EXPECT_EQ(LitStars(), c.lit);
    // Counted from the click: no request at 0.45 s, the request by 0.55 s, the stars gone and the
    // thanks shown by 0.85 s, still open at 2.45 s, closed by 2.85 s.
    Run(0.45);
    EXPECT_TRUE(Active("RatingPopup/Stars"));
    EXPECT_EQ(ReviewRequests(), 0);
    Run(0.1);
    EXPECT_EQ(ReviewRequests(), c.reviews) << "0.5 s after the click";
    Run(0.3);  // the stars' exit (0.25 s) is over
    EXPECT_FALSE(Active("RatingPopup/Stars"));
    EXPECT_TRUE(Active("RatingPopup/Thanks"));
    Run(1.6);
    EXPECT_TRUE(rating.IsOpening()) << "thank-you stays a second after its entrance";
    Run(0.4);
    EXPECT_FALSE(rating.IsOpening());
    EXPECT_EQ(tracer_.popups(), (std::vector<std::string>{"RatingPopup+", "RatingPopup-"}));
  }
}

TEST_F(SmallPopups, SettingsSwitchesAreSavedAppliedAndShown) {
  Menu& menu = Started();
  // Switched off before opening, so the two marks differ and a mark tied to the wrong switch shows
  // up.
  SectionSettings::SetMusicEnable(world(), false);
  SettingPopup& settings = *menu.settingPopup;
  settings.OnOpen();
  EXPECT_TRUE(Active("SettingPopup/Content/SoundOn"));
  EXPECT_FALSE(Active("SettingPopup/Content/MusicOn")) << "the marks follow the saved switches";

  // The click sound follows the new state, not the old one: switching off is silent, switching on
  // plays one.
  settings.OnSoundButtonClick();
  EXPECT_FALSE(SectionSettings::SoundEnable(world()));
  EXPECT_EQ(prefs().get_int("SoundEnable"), 0);
  EXPECT_FALSE(Active("SettingPopup/Content/SoundOn"));
  EXPECT_FALSE(SoundController::IsSound(world()));
  EXPECT_TRUE(tracer_.sfx().empty()) << "turning sound off plays no click";
  settings.OnSoundButtonClick();
  EXPECT_TRUE(SectionSettings::SoundEnable(world()));
  EXPECT_TRUE(SoundController::IsSound(world()));
  EXPECT_EQ(tracer_.sfx(), std::vector<std::string>{"Button"}) << "turning it on plays one";

  settings.OnMusicButtonClick();
  EXPECT_TRUE(SectionSettings::MusicEnable(world()));
  EXPECT_EQ(prefs().get_int("MusicEnable"), 1);
  EXPECT_TRUE(Active("SettingPopup/Content/MusicOn"));
  EXPECT_TRUE(SoundController::IsMusic(world()));
  settings.OnMusicButtonClick();
  EXPECT_FALSE(SoundController::IsMusic(world()));
}

TEST_F(SmallPopups, SettingsVanishAtOnceAndStayShownForTheirFade) {
  SettingPopup& settings = *Started().settingPopup;
  settings.OnOpen();
  Run(0.3);
  settings.OnClose();
  // IsOpening() drops at once while IsShow() holds until the fade is over, so one cannot stand in
  // for the other.
  EXPECT_FALSE(settings.IsOpening());
  EXPECT_TRUE(settings.IsShow());
  Run(0.3);
  EXPECT_FALSE(settings.IsShow());

  // Reopened before the closing fade ends: the old fade must not close the new popup.
  settings.OnOpen();
  Run(0.1);
  settings.OnClose();
  settings.OnOpen();
  Run(0.5);
  EXPECT_TRUE(settings.IsOpening());
  EXPECT_TRUE(settings.IsShow());
  EXPECT_FLOAT_EQ(Get<eng::CanvasGroup>("SettingPopup/Content").alpha(), 1);
  EXPECT_EQ(Node("SettingPopup/Content").transform().local_scale(), (eng::Vec3{1, 1, 1}));
}

TEST_F(SmallPopups, ComingSoonGoesBackToTheFirstLevelOnlyInPlay) {
  Menu& menu = Started();
  ComingSoonPopup& soon = *menu.comingSoonPopup;
  // Closing in LevelIntro starts nothing; in GamePlay it starts level id 0. The records are
  // cleared on each round, so that one state's starts do not count for the other.
  for (GameState state : {GameState::LevelIntro, GameState::GamePlay}) {
    SCOPED_TRACE(static_cast<int>(state));
    ClearRecords();
    Game().SetCurrentState(state);
    soon.OnOpen();
    EXPECT_TRUE(soon.IsOpening());
    EXPECT_EQ(Get<eng::Canvas>("ComingSoonPopup").sorting_order(), 6);
    Run(0.8);
    EXPECT_FLOAT_EQ(Get<eng::CanvasGroup>("ComingSoonPopup/Content").alpha(), 1);
    soon.OnClose();
    EXPECT_TRUE(soon.IsOpening()) << "the close fades first";
    Run(0.3);
    EXPECT_FALSE(soon.IsOpening());
    EXPECT_EQ(LevelsStarted(), state == GameState::GamePlay ? std::vector<std::string>{"0 LevelNormal/Level1"}
                                                            : std::vector<std::string>{});
  }
}

TEST_F(SmallPopups, NoticesFlyFromTheScreenCentreThenFade) {
  Menu& menu = Started();
  // Fixes the screen size, so the centre is (540, 960) and the flight ends 96 higher, at 1056.
  world().service<eng::Screen>() = eng::Screen{1080, 1920};
  UIInfoNotice& notice = *menu.infoNotice;
  eng::Node& line = notice.node();
  EXPECT_FALSE(line.active_self()) << "hidden after start-up";
  menu.DisplayNotice("Saved");
  EXPECT_TRUE(line.active_self());
  EXPECT_EQ(Get<eng::Text>("Notice/Label").text(), "Saved");
  EXPECT_FLOAT_EQ(line.transform().position().x, 540);
  EXPECT_FLOAT_EQ(line.transform().position().y, 960);
  Run(3.0);
  EXPECT_NEAR(line.transform().position().y, 1056, 0.01);
  EXPECT_FLOAT_EQ(Get<eng::Text>("Notice/Label").alpha(), 1);
  // Half of the 0.5 s fade: OutQuad gives 1 - (1 - 0.5)^2 = 0.75, so a quarter of the alpha is
  // left.
  Run(0.25);
  EXPECT_NEAR(Get<eng::Text>("Notice/Label").alpha(), 0.25f, 0.03f);  // OutQuad half way
  Run(0.3);
  EXPECT_FALSE(line.active_self());

  notice.ShowNotice(100, 1000, "Down", NoticeFlyingDirection::Down, 1.0f);
  Run(0.5);
  // A new notice during the flight completes the old one and starts over.
  notice.ShowNotice(100, 1000, "Down again", NoticeFlyingDirection::Down, 1.0f);
  EXPECT_TRUE(line.active_self());
  EXPECT_FLOAT_EQ(line.transform().position().y, 1000);
  EXPECT_FLOAT_EQ(Get<eng::Text>("Notice/Label").alpha(), 1);
  Run(1.0);
  EXPECT_NEAR(line.transform().position().y, 900, 0.01);
  Run(0.55);
  EXPECT_FALSE(line.active_self());
  EXPECT_EQ(Report(), "");
}

TEST_F(SmallPopups, TheLoadingBarFillsIn2Point8SecondsAfterSettingTheCamera) {
  // Start() leaves the loading still running, which this test needs. The second check comes at
  // about 1.42 s: 1.42 / 2.8 = 0.51, and 0.51^2 = 0.26 is within 0.02 of a quarter.
  Menu& menu = Start();
  auto& bar = Get<eng::Slider>("Loading/Bar");
  (void)menu;
  Run(0.01);
  EXPECT_FLOAT_EQ(bar.value(), 0);
  Run(1.41);  // half way: InQuad gives a quarter
  EXPECT_NEAR(bar.value(), 0.25f, 0.02f);
  EXPECT_GT(Node("Loading/Title").transform().local_scale().x, 1.0f) << "the title pulses";
  const float size = world().root(0)->find("Main Camera")->get_component<eng::Camera>()->orthographic_size();
  EXPECT_FLOAT_EQ(size, Game().mainCameraOthorSize);
  EXPECT_FALSE(Menu::instance(world())->IsLoadingFinished());
  RunTo(2.83);
  EXPECT_TRUE(Menu::instance(world())->IsLoadingFinished());
}

// No game fixture: these components need only a world with their own nodes.
class Widgets : public ::testing::Test {
 protected:
  eng::World world;
};

TEST_F(Widgets, AButtonPressIsOneAnimationOneCallbackWhateverTheClicks) {
  eng::Node& node = world.create_node("Button");
  // Scaled to 2, so that percentScale 90 means 1.8 and the end must be 2 again: the press works
  // from the node's own scale, not from 1.
  node.transform().set_local_scale({2, 2, 2});
  auto& button = node.add_component<BaseButton>();
  button.isbtnSound = true;
  button.percentScale = 90;
  int done = 0;
  button.completedAnimCallback.add_listener([&done] { ++done; });
  world.step();
  button.ButtonClick();
  for (int i = 0; i < 2; ++i) world.step();
  EXPECT_LT(node.transform().local_scale().x, 2.0f) << "percentScale 90 shrinks";
  EXPECT_GT(node.transform().local_scale().x, 1.8f - 1e-4f);
  button.ButtonClick();  // 0.033 s in: ignored
  EXPECT_TRUE(button.IsAnimRun());
  // Ten frames in all since the first click, about 0.17 s, cover the whole press; by then the
  // callback has run once for two clicks.
  for (int i = 0; i < 8; ++i) world.step();
  EXPECT_FALSE(button.IsAnimRun());
  EXPECT_EQ(done, 1);
  EXPECT_EQ(node.transform().local_scale(), (eng::Vec3{2, 2, 2}));
  button.ButtonClick();
  for (int i = 0; i < 10; ++i) world.step();
  EXPECT_EQ(done, 2);
}

TEST_F(Widgets, TheLoadingIconShowsTheAndroidOne) {
  eng::Node& node = world.create_node("Icon");
  eng::Node& android = node.create_child("Android");
  eng::Node& ios = node.create_child("iOS");
  // Starts the wrong way round, with Android off and iOS on, so both nodes have to change.
  android.set_active(false);
  auto& icon = node.add_component<LoadingIcon>();
  icon.androidLoadingIcon = &android;
  icon.iOSLoadingIcon = &ios;
  world.step();
  EXPECT_TRUE(android.active_self());
  EXPECT_FALSE(ios.active_self());
}

}  // namespace
