/*
 * Plays the game headless and checks how the gameplay controller moves between story, intro,
 * stages, win and loss. Tests build the hub, where they need one, before the controller, then
 * select a level, and then drive it by ending clips directly, dispatching signals and stepping
 * frames. Results are read from the managers' state and from traced bus, attribution and sound
 * records. Clear() usually separates the setup from the step under test, so that counts cover only
 * what follows. A frame is 1/60 s, so 30 frames make the half second many follow-ups wait.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "GameplayFixture.h"
#include "game/actions/ActionController.h"
#include "game/foundation/Signals.h"
#include "game/gameplay/ChooseStagePopup.h"
#include "game/gameplay/ClipController.h"
#include "game/gameplay/StoryStageController.h"
#include "game/state/LevelManager.h"
#include "game/ui/FailPopup.h"
#include "platform/data/Json.h"

namespace {

using namespace gameplay_test;

using GamePlayControllerTest = GameplayFixture;

// Level 1 in play at its first stage.
LevelController& PlayFirstLevel(GameplayFixture& f, GamePlayController& game) {
  LevelManager::Instance(game.world())->UpdateCurrentLevel(0);
  // The current level is dereferenced unchecked, so a caller has to select one first. The returned
  // reference holds only until a reload or another selection replaces the instance.
  LevelController& level = *game.CurrentLevel();
  game.StartPlayCurrentLevel();
  EXPECT_EQ(GameManager::instance(game.world())->CurrentState(), GameState::GamePlay);
  static_cast<void>(f);
  return level;
}

std::string Text(const eng::Value& params, const char* key) {
  const eng::Value* v = params.find(key);
  return v && v->is_string() ? v->as_string() : std::string("<none>");
}

TEST_F(GamePlayControllerTest, OptionClipsAreNumberedByTheirPlaceInTheStage) {
  BuildGame();
  LevelController& level = Select(0);
  EXPECT_EQ(In<ClipController>("Stage0/A")->id, 0);  // authored 7, 8, 9
  EXPECT_EQ(In<ClipController>("Stage0/B")->id, 1);
  EXPECT_EQ(In<ClipController>("Stage0/C")->id, 2);
  // The list holds the three playable stages in order, while the story stage is found by its own
  // node and carries a fixed id.
  ASSERT_EQ(level.lstStageController.size(), 3u);
  EXPECT_EQ(level.lstStageController[0].get(), In<StageController>("Stage0"));
  EXPECT_EQ(level.LevelId(), 0);
  EXPECT_EQ(In<StoryStageController>("Story")->Id(), Utils::STORY_STAGE_ID);
}

// A level built ahead over frames starts as one built in its own frame; a different level
// started meanwhile drops what was built.
TEST_F(GamePlayControllerTest, ALevelBuiltAheadStartsAsOneBuiltAtOnce) {
  BuildGame();
  Manager().IsTestApp = true;
  const auto level0 = Utils::LoadLevelResource(world(), 0);
  const auto level1 = Utils::LoadLevelResource(world(), 1);
  ASSERT_TRUE(level0 && level1);
  // Optionally prepares a level, gives it 30 frames to build, then starts level 0 whatever was
  // prepared. The trace of the start is returned as one string, so a comparison covers the order
  // of the records as well as their contents.
  const auto startTrace = [&](const eng::AssetPtr<eng::Prefab>& prepared) {
    if (prepared) controller_->PrepareLevel(prepared);
    Frames(30);
    std::size_t inScene = 0;
    for (std::size_t i = 0; i < world().root_count(); ++i)
      inScene += world().root(i)->get_components_in_children<LevelController>(true).size();
    // Just the level in play may be found under the World's roots: none before the first start,
    // one afterwards. A second one would mean the prepared level had entered the scene early.
    EXPECT_EQ(inScene, controller_->CurrentLevel() ? 1u : 0u) << "a level built ahead is out of the scene";
    // Records from the preparation are dropped here, since they would differ between the prepared
    // and unprepared runs.
    Clear();
    controller_->StartLevelWithResource(level0, 0);
    Frames(2);
    std::string trace;
    for (const auto& [kind, members] : tracer_.records) trace += kind + " " + eng::to_json(members) + "\n";
    return trace;
  };
  startTrace(nullptr);  // the first start also enters the story state
  const std::string atOnce = startTrace(nullptr);
  EXPECT_NE(atOnce.find("level {"), std::string::npos);
  // Here the prepared level is the one being started, so it may be used, yet the trace must not
  // show it.
  EXPECT_EQ(startTrace(level0), atOnce);
  // The numbering of option clips has to hold for a prepared instance too.
  EXPECT_EQ(In<ClipController>("Stage0/B")->id, 1);
  // Now level 1 is prepared but level 0 is started, so the prepared work must be discarded without
  // a trace record of its own.
  EXPECT_EQ(startTrace(level1), atOnce);
  // One more frame lets pending destruction finish before the levels are counted.
  Frames(1);
  std::size_t levels = 0;
  for (std::size_t i = 0; i < world().root_count(); ++i)
    levels += world().root(i)->get_components_in_children<LevelController>(true).size();
  EXPECT_EQ(levels, 1u) << "what was built of the other level is gone";
}

TEST_F(GamePlayControllerTest, LevelStartBuildsTheBarAndPlaysAnUnwatchedStory) {
  BuildGame();
  Manager().IsTestApp = true;
  Select(0);
  ASSERT_EQ(Bus("ShowProgressBarEvent").size(), 1u);
  // The first argument is the number of stages the progress bar shows.
  EXPECT_EQ(Bus("ShowProgressBarEvent")[0].as_array()[0].as_int(), 3);
  EXPECT_EQ(Manager().CurrentState(), GameState::StoryIntro);
  ASSERT_EQ(Bus("TestClipStartEvent").size(), 1u);
  EXPECT_EQ(Bus("TestClipStartEvent")[0].as_array()[0].as_int(), 50);  // the story clip

  // The story's end marks it watched; the next instance goes straight to the level intro.
  In<ClipController>("Story/StoryClip")->OnEndClip();
  EXPECT_TRUE(controller_->HasWatchedIntroEp());
  Clear();
  // The reload makes a new level instance, so the watched mark has to live outside the level for
  // the new one to skip its story.
  controller_->ReloadCurrentLevel();
  EXPECT_EQ(Manager().CurrentState(), GameState::LevelIntro);
  ASSERT_EQ(Bus("TestClipStartEvent").size(), 1u);
  EXPECT_EQ(Bus("TestClipStartEvent")[0].as_array()[0].as_int(), 51);  // levelStartEvent
}

TEST_F(GamePlayControllerTest, SkippingTheStoryReachesTheLevelIntroAndLeavesItUnwatched) {
  BuildGame();
  Manager().IsTestApp = true;
  Select(0);
  Clear();
  Signals::Get<SkipIntroEpEvent>(world()).Dispatch();
  Frames(6 + 29);  // 0.1 s delayed call, then the 0.5 s timed invoke
  // 35 of the 36 frames have passed, so the story state must still hold; the single frame below
  // completes the wait.
  EXPECT_EQ(Manager().CurrentState(), GameState::StoryIntro);
  EXPECT_TRUE(Bus("TestClipStartEvent").empty());
  Frames(1);
  EXPECT_EQ(Manager().CurrentState(), GameState::LevelIntro);
  ASSERT_EQ(Bus("TestClipStartEvent").size(), 1u);
  EXPECT_EQ(Bus("TestClipStartEvent")[0].as_array()[0].as_int(), 51);
  // Reaching the intro by skipping does not count as watching, in contrast to the story clip's own
  // end.
  EXPECT_FALSE(controller_->HasWatchedIntroEp());
}

TEST_F(GamePlayControllerTest, AnIntroEndingInTheFrameItsLevelWasBuiltStillOffersTheOptions) {
  Menu& hub = BuildHub();
  GamePlayController& game = BuildGame();
  Select(1);
  game.StartPlayCurrentLevel();  // no frame has passed: the clips have not had their first frame
  // Ending the clip this early checks that showing the options does not depend on anything set up
  // in a clip's first frame.
  In<ClipController>("Stage0/Intro")->OnEndClip();
  ChooseStagePopup* popup = hub.selectStagePopup.get();
  EXPECT_TRUE(popup->isShow);
  EXPECT_EQ(popup->Items().size(), 1u);
}

TEST_F(GamePlayControllerTest, AnIntroEndingInsideTheNextStageStepKeepsItsOptionsOpen) {
  Menu& hub = BuildHub();
  GamePlayController& game = BuildGame();
  Select(0);
  PlayFirstLevel(*this, game);
  // Stage 1's intro has nothing to play: it ends in the call that starts it.
  ClipController* intro = In<ClipController>("Stage1/Intro");
  // Starting this clip now ends it at once, so the options open while the stage change is still
  // running. Any hiding of popups later in that same change would close them again.
  intro->eventStartCall.calls().push_back({eng::Ref<eng::Component>(intro), "OnEndClip", {}});
  Signals::Get<StartNextStageEvent>(world()).Dispatch(1);  // Stage0/A leads there, no fade
  ChooseStagePopup* popup = hub.selectStagePopup.get();
  EXPECT_EQ(game.CurrentLevel()->currentStage, 1);
  EXPECT_TRUE(popup->isShow);
  // Both the popup's flag and its node are checked, because a flag left true on a hidden node
  // would pass the first test alone.
  EXPECT_TRUE(popup->node().active_in_hierarchy());
  EXPECT_EQ(popup->Items().size(), 2u);  // stage 1's options
  EXPECT_TRUE(hub.HasPlayed()) << "the game screen is shown all the same";
}

// Stage 0's intro walks for 2 s and then ends the clip (its options and the Ding come then).
ActionController& WalkingIntro(GameplayFixture& f, LevelController& level) {
  static_cast<void>(f);
  ClipController* intro = level.node().find("Stage0/Intro")->get_component<ClipController>();
  // The move runs on a separate child node, whose end calls back into the intro clip. It has to be
  // set up before play starts, since it hangs on the intro's start event.
  eng::Node& walker = intro->node().create_child("Walk");
  auto& walk = walker.add_component<ActionController>();
  walk.actionType = ActionType::Move;
  walk.goTarget = {eng::Ref<eng::Node>(&walker)};
  walk.valueVectorTo = {3, 0, 0};
  walk.timeAction = 2;
  walk.CallBackEvent.calls().push_back({eng::Ref<eng::Component>(intro), "OnEndClip", {}});
  // The listener keeps a reference to the action, which works because both sit under the same
  // intro node and so go away together.
  intro->eventStartCall.add_listener([&walk] { walk.OnAction(); });  // made in code: no registered type
  return walk;
}

TEST_F(GamePlayControllerTest, ALevelRestartedOrReloadedMidIntroDoesNotCallBackIntoTheNextRun) {
  for (const bool reload : {false, true}) {
    SCOPED_TRACE(reload ? "reload" : "restart");
    // The test framework prepares the fixture once per test, so the second pass rebuilds it by
    // hand to start without state from the first.
    TearDown();
    SetUp();
    Menu& hub = BuildHub();
    BuildSound();
    GamePlayController& game = BuildGame();
    LevelController& level = Select(0);
    WalkingIntro(*this, level);
    PlayFirstLevel(*this, game);
    Frames(30);  // half way through the walk
    // Whatever the first run produced is dropped, so a sound or event found below can only come
    // from after the replacement.
    Clear();
    if (reload) game.ReloadCurrentLevel();
    else game.RestartCurrentLevel();
    // A restart takes effect one frame later, so several frames are run before looking for a late
    // callback.
    Frames(3);
    ChooseStagePopup* popup = hub.selectStagePopup.get();
    EXPECT_FALSE(popup->isShow) << "the replaced run's intro must not offer its options";
    // The message is evaluated only on failure, when the list has an entry, so front() is not
    // called on an empty list.
    EXPECT_TRUE(Sfx().empty()) << Sfx().front();
    EXPECT_TRUE(Bus("ChooseSuccessItem").empty());
  }
}

TEST_F(GamePlayControllerTest, ARestartStillCompletesTheRunsMovesAndTheNextRunPlaysOn) {
  Menu& hub = BuildHub();
  GamePlayController& game = BuildGame();
  LevelController& level = Select(0);
  ActionController& walk = WalkingIntro(*this, level);
  PlayFirstLevel(*this, game);
  Frames(30);
  // A quarter of the 2 s has passed; at an even pace x would be 0.75, so 0.5 leaves some room.
  EXPECT_GT(walk.node().transform().local_position().x, 0.5f) << "walking";
  game.RestartCurrentLevel();
  Frames(1);
  // The move jumps to its target and does not stop part way, so the next run starts from a settled
  // position.
  EXPECT_FLOAT_EQ(walk.node().transform().local_position().x, 3) << "completed where a restart leaves it";
  // The restarted run plays the intro again, and its own end offers the options.
  game.StartPlayCurrentLevel();
  // 120 frames cover the 2 s walk, and one more lets its callback arrive.
  Frames(121);
  EXPECT_TRUE(hub.selectStagePopup->isShow);
}

// A third level file (id 2) with the given text.
void WriteThirdLevel(const fs::path& content, const std::string& json) {
  // The stream is a temporary, so the file is flushed and closed when this statement ends and can
  // be loaded straight after. Its folder is copied in by SetUp.
  std::ofstream(content / "LevelNormal" / "Level3.json", std::ios::trunc) << json;
}

TEST_F(GamePlayControllerTest, ClipAndActionTypesOutsideTheirTablesLoadAndDoNothing) {
  // The unknown action carries the callback that would end the intro, and the unknown clip is the
  // stage's one option, so each bad value sits where acting on it would be noticed.
  WriteThirdLevel(dir_ / "content",
                  R"({"name": "Level3", "components": [{"type": "LevelController", "countStageShowInLevel": 1}],
    "children": [{"name": "Stage0", "components": [{"type": "StageController", "id": 0, "stageIntroClip": {"node": "Stage0/Intro"},
                  "lstChooseItem": [{"clipControl": {"node": "Stage0/Odd"}}]}],
      "children": [
        {"name": "Intro", "components": [{"type": "ClipController", "clipType": "StageIntro",
           "eventStartCall": [{"node": "Stage0/Intro/Act", "component": "ActionController", "method": "OnAction"}]}],
         "children": [{"name": "Act", "components": [{"type": "ActionController", "actionType": 99, "timeAction": 0.1,
           "CallBackEvent": [{"node": "Stage0/Intro", "component": "ClipController", "method": "OnEndClip"}]}]}]},
        {"name": "Odd", "components": [{"type": "ClipController", "clipType": 9}]}]}]})");
  GamePlayController& game = BuildGame();
  Manager().IsTestApp = true;
  LevelController& level = Select(2);
  std::vector<std::string> where;
  for (const eng::Value& e : tracer_.of("error")) where.push_back(e.find("where")->as_string());
  // Each error names the file and the exact place of the bad value, in document order, yet the
  // level still loads.
  EXPECT_EQ(where, (std::vector<std::string>{
                       "LevelNormal/Level3.json: /children/0/children/0/children/0/components/0/actionType",
                       "LevelNormal/Level3.json: /children/0/children/1/components/0/clipType"}));
  // PlayFirstLevel would make index 0 current, so the same steps are written out here for index 2.
  LevelManager::Instance(world())->UpdateCurrentLevel(2);
  game.StartPlayCurrentLevel();
  Clear();
  // Half a second is well past the action's 0.1 s, so a callback would have arrived by now.
  Frames(30);
  EXPECT_TRUE(Bus("TestClipEndEvent").empty()) << "the unknown action never calls back";
  // The end of the clip is still announced, but no progress follows from it.
  In<ClipController>("Stage0/Odd")->OnEndClip();
  EXPECT_EQ(Bus("TestClipEndEvent").size(), 1u);
  EXPECT_TRUE(Bus("ChangeProgressBarEvent").empty()) << "an unknown clip does nothing at its end";
  EXPECT_EQ(game.CurrentLevel(), &level);
}

TEST_F(GamePlayControllerTest, ALevelThatCannotBeBuiltLeavesTheLevelInPlay) {
  // The text "three" stands where a number belongs, so the file exists and is within the
  // configured count but cannot become a level.
  WriteThirdLevel(
      dir_ / "content",
      R"({"name": "Level3", "components": [{"type": "LevelController", "countStageShowInLevel": "three"}]})");
  BuildGame();
  LevelController& level = Select(0);
  Clear();
  EXPECT_FALSE(controller_->SelectLevel(2));
  EXPECT_EQ(controller_->CurrentLevel(), &level);
  // Destruction takes effect over a frame, so one is run before checking that the old level was
  // not marked for it.
  Frames(1);
  EXPECT_FALSE(level.node().is_destroy_pending()) << "the level in play is kept";
  EXPECT_TRUE(tracer_.of("level").empty());
  bool said = false;
  // Other errors may be traced as well, so any one message with the text is enough.
  for (const eng::Value& e : tracer_.of("error"))
    said = said || e.find("message")->as_string().find("coming-soon") != std::string::npos;
  EXPECT_TRUE(said) << "the trace says what the player gets instead";
}

TEST_F(GamePlayControllerTest, ALevelFileBeyondTheConfiguredCountIsNeverPlayed) {
  // The count is written before the game is built, so the managers start with one configured
  // level.
  WriteLevelCount(1);  // Level2.json is there all the same
  BuildGame();
  LevelController& level = Select(0);
  EXPECT_FALSE(controller_->SelectLevel(1)) << "no entry in the level list to keep its progress";
  EXPECT_EQ(controller_->CurrentLevel(), &level);
  EXPECT_EQ(Utils::LoadLevelResource(world(), 1), nullptr);
}

TEST_F(GamePlayControllerTest, MissingLevelKeepsTheLevelInPlay) {
  BuildGame();
  LevelController& level = Select(0);
  // The controller is called directly because Select throws when a level cannot be selected.
  EXPECT_FALSE(controller_->SelectLevel(7));
  EXPECT_EQ(controller_->CurrentLevel(), &level);
}

TEST_F(GamePlayControllerTest, EnteringPlayBeforeAnyLevelDoesNothing) {
  GamePlayController& game = BuildGame();
  // With no level selected, all three entry points have to return without dereferencing the
  // current level or entering play.
  game.StartPlayCurrentLevel();
  game.StartLastIntro();
  game.StartPlayStoryAction();
  EXPECT_NE(Manager().CurrentState(), GameState::GamePlay);
}

TEST_F(GamePlayControllerTest, PassedStageMovesOnHalfASecondAfterItsClipEnds) {
  GamePlayController& game = BuildGame();
  Select(0);
  LevelController& level = PlayFirstLevel(*this, game);
  Clear();
  In<ClipController>("Stage0/A")->OnEndClip();
  // The progress bar and the success item react in the call that ends the clip; only the move to
  // the next stage waits.
  ASSERT_EQ(Bus("ChangeProgressBarEvent").size(), 1u);
  EXPECT_EQ(Bus("ChangeProgressBarEvent")[0].as_array()[0].as_int(), 1);  // Pass
  ASSERT_EQ(Bus("ChooseSuccessItem").size(), 1u);
  // 29 frames fall just short of half a second and the 30th reaches it, which pins the delay to
  // the frame.
  Frames(29);
  EXPECT_TRUE(Bus("StartNextStageEvent").empty());
  Frames(1);
  ASSERT_EQ(Bus("StopAnimationEvent").size(), 1u);
  ASSERT_EQ(Bus("StartNextStageEvent").size(), 1u);  // not eligible this early: at once
  EXPECT_EQ(Bus("StartNextStageEvent")[0].as_array()[0].as_int(), 1);
  EXPECT_EQ(level.currentStage, 1);
  EXPECT_EQ(Bus("StartAnimationEvent").size(), 1u);
}

TEST_F(GamePlayControllerTest, FadedNextStageStartsAQuarterSecondLaterAndOnlyForItsId) {
  GamePlayController& game = BuildGame();
  Select(0);
  LevelController& level = PlayFirstLevel(*this, game);
  // The id has to match a pass clip's target; an unknown one must leave the stage alone and not
  // move it to a missing index.
  Signals::Get<StartNextStageEvent>(world()).Dispatch(5);  // no pass clip leads there
  EXPECT_EQ(level.currentStage, 0);
  Signals::Get<StartNextStageEvent>(world()).Dispatch(1);  // Stage0/A, no fade: in the same call
  EXPECT_EQ(level.currentStage, 1);
  Signals::Get<StartNextStageEvent>(world()).Dispatch(2);  // Stage1/Next, behind the fade panel
  // A quarter second is 15 frames, so the 14th must still show the old stage.
  Frames(14);
  EXPECT_EQ(level.currentStage, 1);
  Frames(1);
  EXPECT_EQ(level.currentStage, 2);
}

TEST_F(GamePlayControllerTest, InterstitialPacingFollowsStartAndStep) {
  GamePlayController& game = BuildGame();
  struct Case {
    double at;
    bool ready;
    bool eligible;
    double lastAfter;
  };
  // Start and step at their defaults of 25 s.
  const Case cases[] = {
      {20, true, false, -1},  // before the start time, whatever the step
      {30, true, true, 30},   // the first chance starts the pacing clock
      {45, true, false, 30},  // 15 s < step
      {55, true, true, 30},   // the step is met; this branch writes nothing
  };
  for (const Case& c : cases) {
    // Time only moves forward and the pacing clock carries over, so the rows depend on their
    // order: 45 - 30 = 15 is too soon, 55 - 30 = 25 is enough.
    world().run_until(c.at);
    ads_.ready = c.ready;
    EXPECT_EQ(game.IsIntersAdsEligible(Navigation::NoWhere), c.eligible) << "at " << c.at;
    EXPECT_EQ(Manager().lastTimeShowInters, c.lastAfter) << "at " << c.at;
  }
  // An ad is ready and the pacing is satisfied at this point, so these refusals come from the kind
  // of navigation alone.
  for (Navigation n :
       {Navigation::RestartLevel, Navigation::ContinueStage, Navigation::NextLevel, Navigation::NextStage})
    EXPECT_FALSE(game.IsIntersAdsEligible(n));
  // NoWhere was eligible at this same time in the last row, so the test app switch alone turns it
  // down.
  Manager().IsTestApp = true;
  EXPECT_FALSE(game.IsIntersAdsEligible(Navigation::NoWhere));
}

TEST_F(GamePlayControllerTest, FirstChanceWithoutAReadyAdStillStartsThePacingClock) {
  GamePlayController& game = BuildGame();
  world().run_until(30);
  // The refusal comes from the missing ad, yet the time is recorded all the same, which moves the
  // next chance to 30 + 25 = 55 s.
  ads_.ready = false;
  EXPECT_FALSE(game.IsIntersAdsEligible(Navigation::NoWhere));
  EXPECT_NEAR(Manager().lastTimeShowInters, 30, 0.02);
  ads_.ready = true;
  // 54.9 s is 24.9 s after the recorded time and 55.1 s is 25.1 s after it, so the two checks sit
  // on either side of the 25 s step.
  world().run_until(54.9);
  EXPECT_FALSE(game.IsIntersAdsEligible(Navigation::NoWhere));
  world().run_until(55.1);
  EXPECT_TRUE(game.IsIntersAdsEligible(Navigation::NoWhere));
}

TEST_F(GamePlayControllerTest, NextStageWaitsForTheInterstitialToClose) {
  GamePlayController& game = BuildGame();
  // Beyond the 25 s start time, the first finished stage may bring an interstitial; earlier it
  // would move on at once.
  world().run_until(30);
  Select(0);
  LevelController& level = PlayFirstLevel(*this, game);
  Clear();
  game.HandleFinishStage(1);
  EXPECT_EQ(game.GetGameStatus(), GameStatus::StageWaiting);
  EXPECT_EQ(ads_.showsAsked, 1);
  // The stage change is held back while the ad is up, and the hidden event below releases it.
  EXPECT_TRUE(Bus("StartNextStageEvent").empty());
  EXPECT_EQ(Attr("af_inters_api_called").size(), 1u);
  Signals::Get<FullscreenAdsHiddenEvent>(world()).Dispatch();
  ASSERT_EQ(Bus("StartNextStageEvent").size(), 1u);
  EXPECT_EQ(level.currentStage, 1);
  EXPECT_EQ(game.GetGameStatus(), GameStatus::StageWaiting);  // the hidden handler changes nothing
}

TEST_F(GamePlayControllerTest, NextStageStartsWhenTheInterstitialIsNotShownAfterAll) {
  GamePlayController& game = BuildGame();
  world().run_until(30);
  Select(0);
  LevelController& level = PlayFirstLevel(*this, game);
  Clear();
  ads_.showWorks = false;  // ready when asked, but the show request reports nothing shown
  game.HandleFinishStage(1);
  EXPECT_EQ(ads_.showsAsked, 1);
  // No hidden event will come for an ad that was not shown, so the stage has to start in the same
  // call or the game would stay waiting.
  ASSERT_EQ(Bus("StartNextStageEvent").size(), 1u);
  EXPECT_EQ(level.currentStage, 1);
  EXPECT_EQ(game.GetGameStatus(), GameStatus::Playing);
  EXPECT_TRUE(Attr("af_inters_api_called").empty());
  // A later hidden event (of another ad) does not start the stage a second time.
  Signals::Get<FullscreenAdsHiddenEvent>(world()).Dispatch();
  EXPECT_EQ(Bus("StartNextStageEvent").size(), 1u);
}

TEST_F(GamePlayControllerTest, TestRepeatKeepsAPassedStageWhereItIs) {
  GamePlayController& game = BuildGame();
  Select(0);
  LevelController& level = PlayFirstLevel(*this, game);
  // The call returns a reference to the flag, so the assignment changes what the controller reads.
  Utils::IsTestRepeat(world()) = true;
  game.HandleFinishStage(1);
  EXPECT_TRUE(Bus("StartNextStageEvent").empty());
  EXPECT_EQ(level.currentStage, 0);
}

TEST_F(GamePlayControllerTest, StageIndexesAreReportedOnlyWhenTheyGrow) {
  GamePlayController& game = BuildGame();
  Select(0);
  PlayFirstLevel(*this, game);
  Utils::IsTestRepeat(world()) = true;  // stay on the stage
  In<ClipController>("Stage0/A")->OnEndClip();
  Frames(30);
  ASSERT_EQ(Attr("af_option_choosing").size(), 1u);
  // The index is the one-based level number followed by the one-based stage number, so stage 0 of
  // level 0 gives 11 and stage 1 gives 12.
  EXPECT_EQ(Text(Attr("af_option_choosing")[0], "stage_index"), "11");
  EXPECT_EQ(Text(Attr("af_option_choosing")[0], "success"), "1");
  ASSERT_EQ(Attr("af_stage_completion").size(), 1u);
  // Two marks are kept: one for the furthest stage with a choice made, one for the furthest stage
  // passed. The steps below move them apart.
  EXPECT_EQ(Manager().levelData.playedStageIndex, 11);
  EXPECT_EQ(Manager().levelData.MaxStageIndex, 11);
  EXPECT_NE(prefs().get_string("DataLevelNormal").find("\"MaxStageIndex\":11"), std::string::npos);

  In<ClipController>("Stage0/A")->OnEndClip();  // passing it again reports nothing
  Frames(30);
  EXPECT_EQ(Attr("af_option_choosing").size(), 1u);
  EXPECT_EQ(Attr("af_stage_completion").size(), 1u);

  // The repeat flag keeps a pass from moving on, so the next stage is started by hand.
  In<StageController>("Stage1")->OnStartStage();
  In<ClipController>("Stage1/Lose")->OnEndClip();
  Frames(30);
  ASSERT_EQ(Attr("af_option_choosing").size(), 2u);
  EXPECT_EQ(Text(Attr("af_option_choosing")[1], "stage_index"), "12");
  EXPECT_EQ(Text(Attr("af_option_choosing")[1], "success"), "0");
  // The loss raised the mark for choices to 12 but not the one for passed stages, so this pass
  // reports a completion and no new choice.
  In<ClipController>("Stage1/Next")->OnEndClip();
  Frames(30);
  EXPECT_EQ(Attr("af_option_choosing").size(), 2u);  // 12 is not above 12
  ASSERT_EQ(Attr("af_stage_completion").size(), 2u);
  EXPECT_EQ(Text(Attr("af_stage_completion")[1], "stage_index"), "12");
}

TEST_F(GamePlayControllerTest, WinningSavesProgressOnceAndUnlocksTheNextLevel) {
  GamePlayController& game = BuildGame();
  Select(0);
  PlayFirstLevel(*this, game);
  // The last stage is started directly, so its pass has no stage to lead to and ends the level.
  In<StageController>("Stage2")->OnStartStage();
  Clear();
  In<ClipController>("Stage2/Win")->OnEndClip();
  EXPECT_TRUE(Bus("ChooseSuccessItem").size() == 1u);
  Frames(30);
  ASSERT_EQ(Bus("WinEvent").size(), 1u);
  EXPECT_FALSE(Bus("WinEvent")[0].as_array()[0].as_bool());  // the clip's isSaveHim
  EXPECT_TRUE(Bus("StartNextStageEvent").empty());
  EXPECT_EQ(game.GetGameStatus(), GameStatus::Win);
  // Progress is stored by zero-based index: level 0 is won and level 1 is next, while the reported
  // level_id counts from one.
  EXPECT_EQ(Manager().levelData.LastWin, 0);
  EXPECT_EQ(Manager().levelData.LastProcessing, 1);
  EXPECT_TRUE(LevelManager::Instance(world())->Levels()[1].unlocked);
  ASSERT_EQ(Attr("af_completed_level").size(), 1u);
  EXPECT_EQ(Text(Attr("af_completed_level")[0], "level_id"), "1");
  EXPECT_NE(prefs().get_string("DataLevelNormal").find("\"LastWin\":0"), std::string::npos);

  // The first win already moved the game out of the playing status, so a repeated event must
  // neither report nor stop the animations again.
  Signals::Get<WinEvent>(world()).Dispatch(true);  // a second win changes nothing
  EXPECT_EQ(Attr("af_completed_level").size(), 1u);
  EXPECT_EQ(Bus("StopAnimationEvent").size(), 1u);
}

TEST_F(GamePlayControllerTest, WinningAWonLevelAgainOnlySaves) {
  GamePlayController& game = BuildGame();
  // The stored progress is ahead of level 0, so winning that level must not pull it back.
  Manager().levelData.LastWin = 3;
  Manager().levelData.LastProcessing = 4;
  Select(0);
  PlayFirstLevel(*this, game);
  // The value is changed in memory alone, so finding it in the preferences below proves that the
  // win wrote the record.
  Manager().levelData.Count = 41;  // shows whether the record was saved
  Signals::Get<WinEvent>(world()).Dispatch(true);
  EXPECT_EQ(Manager().levelData.LastWin, 3);
  EXPECT_EQ(Manager().levelData.LastProcessing, 4);
  EXPECT_TRUE(Attr("af_completed_level").empty());
  EXPECT_NE(prefs().get_string("DataLevelNormal").find("\"Count\":41"), std::string::npos);
}

TEST_F(GamePlayControllerTest, WinAndLoseOutsidePlayChangeNothing) {
  GamePlayController& game = BuildGame();
  Select(0);  // the story intro
  // The game is not in the GamePlay state here, so both events must leave status, progress and
  // fail count as they were.
  Signals::Get<WinEvent>(world()).Dispatch(true);
  Signals::Get<LoseEvent>(world()).Dispatch(true);
  EXPECT_EQ(game.GetGameStatus(), GameStatus::Playing);
  EXPECT_EQ(Manager().levelData.LastWin, -1);
  EXPECT_EQ(Manager().userData.failCount, 0);
  EXPECT_TRUE(Bus("StopAnimationEvent").empty());
}

TEST_F(GamePlayControllerTest, LosingCountsOnceAndReplayingTheStageReturnsToPlaying) {
  GamePlayController& game = BuildGame();
  Manager().IsTestApp = true;
  Select(0);
  LevelController& level = PlayFirstLevel(*this, game);
  // The clip belongs to a losing option, so its end leads to a LoseEvent after the half second and
  // not to a next stage.
  In<ClipController>("Stage0/C")->OnEndClip();
  Frames(30);
  ASSERT_EQ(Bus("LoseEvent").size(), 1u);
  EXPECT_FALSE(Bus("LoseEvent")[0].as_array()[0].as_bool());
  EXPECT_EQ(game.GetGameStatus(), GameStatus::Lose);
  EXPECT_EQ(Manager().userData.failCount, 1);
  // The game already has the Lose status, so one failure cannot be counted twice.
  Signals::Get<LoseEvent>(world()).Dispatch(true);
  EXPECT_EQ(Manager().userData.failCount, 1);

  Clear();
  // Replaying the last intro brings the status back to Playing, so a later loss could count again.
  Signals::Get<StartLastIntroCurrentStageEvent>(world()).Dispatch();
  EXPECT_EQ(game.GetGameStatus(), GameStatus::Playing);
  ASSERT_EQ(Bus("TestClipStartEvent").size(), 1u);
  // The second argument is the clip type, unlike the first, which holds the clip id.
  EXPECT_EQ(Bus("TestClipStartEvent")[0].as_array()[1].as_int(), 6);  // LastIntro
  ASSERT_EQ(Bus("ChangeProgressBarEvent").size(), 1u);
  EXPECT_EQ(Bus("ChangeProgressBarEvent")[0].as_array()[0].as_int(), 0);  // Normal

  level.currentStage = 9;  // no such stage: nothing at all
  Clear();
  Signals::Get<StartCurrentStageEvent>(world()).Dispatch();
  EXPECT_TRUE(Bus("ChangeProgressBarEvent").empty());
}

TEST_F(GamePlayControllerTest, ClipEndsPlayTheirSounds) {
  BuildSound();
  GamePlayController& game = BuildGame();
  Select(0);
  PlayFirstLevel(*this, game);
  Utils::IsTestRepeat(world()) = true;  // stay where we are
  struct Case {
    const char* clip;
    std::vector<std::string> sfx;  // name@volume x 10
  };
  // Volumes are written times ten and rounded, so StageSuccess@13 is played at 1.3.
  const Case cases[] = {
      {"Stage0/Intro", {"Ding@10"}},
      {"Stage0/LastIntro", {"Ding@10"}},
      {"Stage2/Win", {}},                 // the last stage's pass: the win popup has its own
      {"Stage0/B", {}},                   // a fail: the fail popup has its own
      {"Stage0/A", {"StageSuccess@13"}},  // a pass that leads on
  };
  for (const Case& c : cases) {
    Clear();
    In<ClipController>(c.clip)->OnEndClip();
    // The sound is checked before any frame passes, so it has to start in the call that ends the
    // clip.
    EXPECT_EQ(Sfx(), c.sfx) << c.clip;
    Frames(30);
    // Outside the GamePlay state win and lose events are ignored, so the later rows' half-second
    // follow-ups cannot change the game's status.
    Manager().SetCurrentState(GameState::LevelIntro);  // no win or loss handling in between
  }
}

TEST_F(GamePlayControllerTest, OnlyALossAfterTheFirstStageOffersTheContinue) {
  Menu& hub = BuildHub();
  GamePlayController& game = BuildGame();
  struct Case {
    const char* stage;
    const char* failingClip;
    bool offersContinue;
  };
  for (const Case c : {Case{"Stage0", "Stage0/B", false}, Case{"Stage2", "Stage2/Lose", true}}) {
    // Selecting again builds a new level, so the second case does not start from the lost first
    // one.
    Select(0);
    PlayFirstLevel(*this, game);
    In<StageController>(c.stage)->OnStartStage();
    In<ClipController>(c.failingClip)->OnEndClip();
    Frames(30);
    FailPopup* popup = hub.failPopup.get();
    EXPECT_TRUE(popup->IsOpening()) << c.stage;
    EXPECT_EQ(popup->ShouldShowContinue(), c.offersContinue) << c.stage;
    // The popup belongs to the hub, which outlives the level, so it is closed here or the next
    // case would find it already open.
    popup->OnClose();
  }
}

TEST_F(GamePlayControllerTest, RestartKeepsTheStageAndReloadReturnsToTheAuthoredOne) {
  GamePlayController& game = BuildGame();
  Select(0);
  LevelController& level = PlayFirstLevel(*this, game);
  In<StageController>("Stage2")->OnStartStage();
  Clear();
  game.RestartCurrentLevel();
  EXPECT_TRUE(Bus("StartAnimationEvent").empty());  // deferred by one frame
  Frames(1);
  EXPECT_EQ(Bus("StartAnimationEvent").size(), 1u);
  EXPECT_EQ(Bus("ShowProgressBarEvent").size(), 1u);
  // A restart reuses the instance, which is why the stage reached so far survives it.
  EXPECT_EQ(game.CurrentLevel(), &level);
  EXPECT_EQ(level.currentStage, 2);

  game.ReloadCurrentLevel();
  ASSERT_NE(game.CurrentLevel(), nullptr);
  // The old instance is destroyed at the end of the frame, so both exist now and their addresses
  // have to differ. After the step below the old reference must not be used.
  EXPECT_NE(game.CurrentLevel(), &level);
  EXPECT_EQ(game.CurrentLevel()->currentStage, 0);
  Frames(1);  // the old instance is gone at the end of the frame
  eng::Node* parent = game.node().find("Levels");
  ASSERT_NE(parent, nullptr);
  // A second child would mean that the replaced level was left behind under its parent.
  EXPECT_EQ(parent->child_count(), 1u);
}

TEST_F(GamePlayControllerTest, ResetStageClipPlaysTheStageOnlyDuringPlay) {
  GamePlayController& game = BuildGame();
  Manager().IsTestApp = true;
  Select(0);
  Manager().SetCurrentState(GameState::LevelIntro);
  Clear();
  // The clip asks for the current stage to be played, which has to be refused during the level
  // intro without changing the state.
  In<ClipController>("Story/AfterStory")->OnEndClip();
  EXPECT_TRUE(Bus("TestStageStartEvent").empty());
  EXPECT_EQ(Manager().CurrentState(), GameState::LevelIntro);

  Manager().SetCurrentState(GameState::GamePlay);
  // The same clip end now starts the stage, so the game state is what decides, not the clip.
  In<ClipController>("Story/AfterStory")->OnEndClip();
  EXPECT_EQ(Bus("TestStageStartEvent").size(), 1u);

  Clear();
  In<ClipController>("Story/ReplayStory")->OnEndClip();  // ResetStory: the story clip again
  ASSERT_EQ(Bus("TestClipStartEvent").size(), 1u);
  EXPECT_EQ(Bus("TestClipStartEvent")[0].as_array()[0].as_int(), 50);
  static_cast<void>(game);
}

}  // namespace
