/*
 * Drives the main menu through its public calls and through signals, and checks which screens,
 * popups and level starts result. The tests read node activity, labels, the saved game state and
 * the tracer's records of popups, dispatches and levels. Entrances, the restart panel and the
 * removal of old bar items need world time, so several checks come only after frames have run. The
 * game state decides what a tap or a request for the first level does, so those tests set it right
 * before the call.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "UiFixture.h"
#include "game/foundation/Popup.h"
#include "game/foundation/Signals.h"
#include "game/gameplay/LevelController.h"
#include "game/gameplay/ProgressBarItem.h"
#include "game/state/GameState.h"
#include "game/ui/ComingSoonPopup.h"
#include "game/ui/FailPopup.h"
#include "game/ui/LevelPopup.h"
#include "game/ui/WinPopup.h"
#include "platform/core/Check.h"
#include "platform/core/Keyboard.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace {

using namespace Quorvel::Dravik;
using ui_test::UiFixture;

class MenuTest : public UiFixture {
 protected:
  [[nodiscard]] eng::Vec3 Position(std::string_view path) { return Node(path).transform().local_position(); }
};

struct SkipListener {
  int heard = 0;
  void On() { ++heard; }
};

// HasPlayed turns true when the game screen is shown. Hiding both screens leaves it as it is,
// whether false or true.
TEST_F(MenuTest, ScreensSwitchAndHasPlayedOnlyGoesUp) {
  Menu& menu = Started();
  menu.HideAllUI();
  EXPECT_FALSE(Active("UIMenu"));
  EXPECT_FALSE(Active("UIGamePlay"));
  EXPECT_FALSE(menu.HasPlayed()) << "hiding both screens is not playing";
  menu.OnShowMain();
  EXPECT_TRUE(Active("UIMenu"));
  EXPECT_FALSE(Active("UIGamePlay"));
  menu.OnShowGame();
  EXPECT_FALSE(Active("UIMenu"));
  EXPECT_TRUE(Active("UIGamePlay"));
  EXPECT_TRUE(menu.HasPlayed());
  menu.HideAllUI();
  EXPECT_TRUE(menu.HasPlayed());
}

TEST_F(MenuTest, MainMenuShowsTheLogoUntilALevelWasShownThenTheLevelText) {
  Menu& menu =
      Started({R"({"LastProcessing":4,"Current":4,"LastWin":3,"Count":12,"MaxStageIndex":0,"playedStageIndex":0})"});
  // Lowered first, so that the 1 below can only come from OnShowMain.
  Get<eng::Canvas>("UIMenu").set_sorting_order(0);
  menu.OnShowMain();
  EXPECT_EQ(Get<eng::Canvas>("UIMenu").sorting_order(), 1);
  EXPECT_TRUE(Active("UIMenu/Logo"));
  EXPECT_FALSE(Active("UIMenu/LevelText"));
  EXPECT_EQ(Node("UIMenu/ButtonSetting").transform().local_scale().x, 0) << "the entrance starts from nothing";
  Run(2.0);
  const float logoScale = Node("UIMenu/Logo").transform().local_scale().x;
  EXPECT_GT(logoScale, 1.0f) << "the logo pulses after its entrance";
  EXPECT_FLOAT_EQ(Get<eng::CanvasGroup>("UIMenu/ButtonLstLevel").alpha(), 1);
  EXPECT_FLOAT_EQ(Node("UIMenu/StartText").transform().local_scale().y >= 1.0f, true);

  // A single visit to the game screen is enough to swap the logo for the level text on the next
  // main menu; saved progress alone, level 4 here, is not.
  menu.OnShowGame();
  menu.OnShowMain();
  EXPECT_FALSE(Active("UIMenu/Logo"));
  ASSERT_TRUE(Active("UIMenu/LevelText"));
  EXPECT_EQ(Get<eng::Text>("UIMenu/LevelText").text(), "Level 5") << "the saved current level + 1";
  Run(2.0);
  EXPECT_FLOAT_EQ(Node("UIMenu/LevelText").transform().local_scale().x, 1) << "the level text does not pulse";
}

TEST_F(MenuTest, MenuButtonsIgnoreClicksDuringTheEntrance) {
  Menu& menu = Started();
  menu.OnShowMain();
  // 0.5 s falls inside the entrance, which blocks both buttons. The clicks are dropped and not
  // queued: after 0.8 s the trace holds just the one popup opened by the later click.
  Run(0.5);
  EXPECT_TRUE(menu.IsPlayingAnimShow());
  menu.OnSettingButtonClick();
  menu.OnLevelButtonClick();
  EXPECT_TRUE(tracer_.popups().empty());
  EXPECT_EQ(Node("LevelParent").child_count(), 0u) << "no browser created during the entrance";
  Run(0.3);  // 0.8 s: the settings button's grow has ended
  EXPECT_FALSE(menu.IsPlayingAnimShow());
  menu.OnSettingButtonClick();
  EXPECT_EQ(tracer_.popups(), std::vector<std::string>{"SettingPopup+"});
}

TEST_F(MenuTest, TheLevelBrowserIsCreatedOnTheFirstClickAndReused) {
  Menu& menu = Started();
  menu.OnLevelButtonClick();
  ASSERT_NE(menu.levelPopup.get(), nullptr);
  LevelPopup* first = menu.levelPopup.get();
  EXPECT_TRUE(first->IsOpening());
  EXPECT_EQ(first->node().get_component<eng::Canvas>()->sorting_order(), 5);
  EXPECT_EQ(first->ItemGroupLevels().size(), 3u) << "12 levels, 5 a page: 5, 5 and 2";
  // Closes the browser without destroying it, so the second click has the same object to open.
  first->OnSelectLevelInLevelPopup();
  menu.OnLevelButtonClick();
  EXPECT_EQ(menu.levelPopup.get(), first);
  EXPECT_EQ(Node("LevelParent").child_count(), 1u);
  EXPECT_EQ(tracer_.popups(), (std::vector<std::string>{"LevelPopup+", "LevelPopup-", "LevelPopup+"}));
}

TEST_F(MenuTest, ProgressBarItemsAndLabels) {
  WriteConfig(10, 1, 5);
  Menu& menu = Started();
  struct Case {
    int count, levelId;
    float x;
    const char *last, *next;
  };
  // Labels show the level number, id + 1, and the one after it. With ten levels, id 9 is the last:
  // "10", then "-" for no next level. One, two and three items push the labels to 180, 250 and 320
  // from the middle, 70 more per item, while 0 and 5 items both give 340.
  const Case cases[] = {{3, 4, 320, "5", "6"},
                        {5, 9, 340, "10", "-"},
                        {0, 0, 340, "1", "2"},
                        {1, 0, 180, "1", "2"},
                        {2, 8, 250, "9", "10"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + " items, level " + std::to_string(c.levelId));
    Signals::Get<ShowProgressBarEvent>(world()).Dispatch(c.count, c.levelId);
    world().step();  // the old items are gone at the end of the frame
    const auto& items = menu.ProgressBarItems();
    ASSERT_EQ(items.size(), static_cast<std::size_t>(c.count));
    EXPECT_EQ(Node("UIGamePlay/Bar").child_count(), static_cast<std::size_t>(c.count))
        << "old items destroyed, not reused";
    for (int i = 0; i < c.count; ++i) EXPECT_EQ(items[static_cast<std::size_t>(i)]->id, i);
    EXPECT_EQ(Position("UIGamePlay/Last"), (eng::Vec3{-c.x, -165, 0}));
    EXPECT_EQ(Position("UIGamePlay/Next"), (eng::Vec3{c.x, -165, 0}));
    EXPECT_TRUE(Active("UIGamePlay/Last"));
    EXPECT_EQ(Get<eng::Text>("UIGamePlay/Last").text(), c.last);
    EXPECT_EQ(Get<eng::Text>("UIGamePlay/Next").text(), c.next);
  }
}

TEST_F(MenuTest, AProgressStepMarksTheItemOfTheCurrentStage) {
  Menu& menu = Started();
  Signals::Get<ShowProgressBarEvent>(world()).Dispatch(3, 0);
  auto sprite = [&](std::size_t i) {
    return menu.ProgressBarItems()[i]->node().get_component<eng::Image>()->sprite()->path;
  };
  EXPECT_EQ(sprite(0), "Sprites/Cover1") << "every item starts Normal";
  Signals::Get<ChangeProgressBarEvent>(world()).Dispatch(ProgressBarItemType::Pass);
  EXPECT_EQ(sprite(0), "Sprites/Cover2") << "the level in play is on stage 0";
  EXPECT_EQ(sprite(1), "Sprites/Cover1");
  GamePlayController::instance(world())->currentLevel->currentStage = 7;  // outside the bar: nothing changes
  Signals::Get<ChangeProgressBarEvent>(world()).Dispatch(ProgressBarItemType::Fail);
  // A step for stage 7 on a bar of three must not land on an item, not even on the last one.
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NE(sprite(i), "Sprites/Cover3") << i;
}

// The popups are required at load; one destroyed since is a failed check and an error record,
// not a loss or win that silently shows nothing.
TEST_F(MenuTest, APopupDestroyedAfterLoadIsAFailedCheckAndAnError) {
  // Static, so that the hook can be a lambda without captures; reset, because a static keeps its
  // count when the test is repeated in one process.
  static int checks = 0;
  checks = 0;
  const eng::CheckHook previous = eng::set_check_hook([](const eng::CheckFailure&) { ++checks; });
  Menu& menu = Started();
  for (const char* field : {"failPopup", "winPopup"}) {
    SCOPED_TRACE(field);
    tracer_.records.clear();
    const bool fail = std::string_view(field) == "failPopup";
    eng::Node& popup = fail ? menu.failPopup->node() : menu.winPopup->node();
    // Destroyed at once and not at the end of the frame, so the popup is already gone when the
    // menu is asked to open it.
    world_->destroy_immediate(popup);
    if (fail) menu.OpenFailPopup(false, true);
    else menu.OpenWinPopup(0, true);
    const auto errors = tracer_.of("error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].find("message")->as_string(),
              std::string("Menu: ") + field + " is gone; the popup cannot open");
  }
  // The hook is global, so the former one goes back before the next test.
  eng::set_check_hook(previous);
  EXPECT_EQ(checks, 2);
}

TEST_F(MenuTest, SkipIntroDispatchesOnceAndHidesTheButton) {
  Menu& menu = Started();
  SkipListener listener;
  eng::Connection connection = Signals::Get<SkipIntroEpEvent>(world()).AddListener<&SkipListener::On>(&listener);
  menu.SetActiveSkipIntroEpButton(true);
  menu.OnSkipIntroButtonClick();
  connection.release();
  EXPECT_EQ(listener.heard, 1);
  EXPECT_FALSE(Active("UIGamePlay/SkipIntro"));
}

TEST_F(MenuTest, RestartHappensBehindTheFadePanel) {
  Menu& menu = Started();
  const double t0 = world().time();
  menu.RestartCurrentLevel();
  EXPECT_TRUE(Active("Panel"));
  // 0.13 s is still short of the 0.15 s cover time, so nothing has restarted; the next run passes
  // 0.15 s by one frame, which the controller needs to act.
  Run(0.13);
  EXPECT_EQ(Dispatches("ShowProgressBarEvent"), 0);
  Run(0.02 + 1.0 / 60);  // the controller restarts on the frame after the call
  EXPECT_EQ(Dispatches("ShowProgressBarEvent"), 1) << "0.15 s after the panel starts to cover";
  EXPECT_GT(Get<eng::Image>("Panel").alpha(), 0);
  RunTo(t0 + 0.38);
  EXPECT_TRUE(Active("Panel"));
  // The clock advances in whole frames, so the panel may go up to 1/60 s late; the 1e-6 absorbs
  // rounding.
  RunTo(t0 + 0.4 + 1.0 / 60 + 1e-6);
  EXPECT_FALSE(Active("Panel")) << "uncovered 0.4 s after the call, plus at most a frame";
}

TEST_F(MenuTest, TapToStartFollowsTheGameState) {
  Menu& menu = Started();
  struct Case {
    GameState state;
    GameState after;
    bool gameView;  // the in-game UI is shown
  };
  // Only the two intro states lead to GamePlay, and only LevelIntro also brings up the in-game
  // screen. A tap in SessionStart or GamePlay changes nothing.
  const Case cases[] = {{GameState::SessionStart, GameState::SessionStart, false},
                        {GameState::StoryIntro, GameState::GamePlay, false},
                        {GameState::LevelIntro, GameState::GamePlay, true},
                        {GameState::GamePlay, GameState::GamePlay, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.state));
    // Both screens are hidden again, so a visible UIGamePlay comes from this round's tap.
    menu.HideAllUI();
    Game().SetCurrentState(c.state);
    menu.HandleTapToStartLevel();
    EXPECT_EQ(Game().CurrentState(), c.after);
    EXPECT_EQ(Active("UIGamePlay"), c.gameView);
  }
}

TEST_F(MenuTest, TheFirstLevelAgainOnlyInPlay) {
  Menu& menu =
      Started({R"({"LastProcessing":4,"Current":4,"LastWin":3,"Count":12,"MaxStageIndex":0,"playedStageIndex":0})"});
  // In LevelIntro the call is dropped: no level starts and Current stays 4. In play it starts id 0
  // and makes it current, although the record had got to level 4.
  Game().SetCurrentState(GameState::LevelIntro);
  menu.LoadTheFirstLevel();
  EXPECT_TRUE(LevelsStarted().empty());
  EXPECT_EQ(Game().levelData.Current, 4);
  Game().SetCurrentState(GameState::GamePlay);
  menu.LoadTheFirstLevel();
  EXPECT_EQ(LevelsStarted(), std::vector<std::string>{"0 LevelNormal/Level1"});
  EXPECT_EQ(Game().levelData.Current, 0);
}

TEST_F(MenuTest, TheFirstLevelWithoutAResourceOpensComingSoonAndKeepsTheCurrentLevel) {
  // Level number 1 is id 0, the level the call asks for. A failed load must not leave 0 as the
  // current level.
  RemoveLevelResource(1);
  Menu& menu =
      Started({R"({"LastProcessing":4,"Current":4,"LastWin":3,"Count":12,"MaxStageIndex":0,"playedStageIndex":0})"});
  Game().SetCurrentState(GameState::GamePlay);
  menu.LoadTheFirstLevel();
  EXPECT_TRUE(LevelsStarted().empty());
  EXPECT_TRUE(menu.comingSoonPopup->IsOpening());
  EXPECT_EQ(Game().levelData.Current, 4);
}

TEST_F(MenuTest, StageBuildingReloadsOnEveryFrameTheKeyIsHeld) {
  // runningMode 1 turns the stage tools on. The temporary stream closes at the end of this
  // statement, so the file is whole before Started() runs.
  std::ofstream(dir_ / "content" / "0GameConfig" / "GameConfig.json", std::ios::trunc)
      << R"({"runningMode":1,"levelCount":12,"levelStart":1,"levelPerChapter":5})";
  Started();
  EXPECT_TRUE(Active("UIMenu/BuildStage"));
  auto& keys = world().service<eng::Keyboard>();
  // Held over three steps, the key gives three reloads, one a frame and not one per press. After
  // the release, half a second passes without a fourth.
  keys.set_key("R", true, world().frame_count());
  for (int i = 0; i < 3; ++i) world().step();
  keys.set_key("R", false, world().frame_count());
  Run(0.5);
  EXPECT_EQ(LevelsStarted(), (std::vector<std::string>(3, "0 LevelNormal/Level1")));
}

TEST_F(MenuTest, ProductionHidesTheStageTools) {
  Started();
  EXPECT_FALSE(Active("UIMenu/BuildStage"));
}

// Trace names follow the object's type: loadingPanel is a plain Popup, so it logs "Popup+" and
// "Popup-". Switching the parent node off and on changes IsOpening() but adds nothing to the
// trace.
TEST_F(MenuTest, PopupBaseOpensClosesAndTracesByType) {
  Menu& menu = Started();
  Popup& cover = *menu.loadingPanel;
  EXPECT_FALSE(cover.IsOpening());
  menu.ShowLoadingPanel();
  EXPECT_TRUE(cover.IsOpening());
  menu.node().set_active(false);
  EXPECT_FALSE(cover.IsOpening()) << "open means active in the hierarchy";
  menu.node().set_active(true);
  menu.HideLoadingPanel();
  EXPECT_FALSE(cover.IsOpening());
  EXPECT_EQ(tracer_.popups(), (std::vector<std::string>{"Popup+", "Popup-"}));
}

}  // namespace
