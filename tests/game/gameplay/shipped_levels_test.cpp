// The shipped levels played through the gameplay code and the screen hub's option popup and
// progress bar: each path of options a player can take ends in the win or the loss its clips
// promise, and the level openings reach play the way they should.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "GameplayFixture.h"
#include "game/foundation/Signals.h"
#include "game/gameplay/ChooseStagePopup.h"
#include "game/gameplay/ClipController.h"
#include "game/gameplay/ItemChooseButton.h"
#include "game/gameplay/ProgressBarItem.h"
#include "game/state/LevelManager.h"
#include "game/ui/FailPopup.h"
#include "platform/skeleton/SkeletonAnimation.h"
#include "platform/ui/Image.h"
#include "platform/ui/Pointer.h"

namespace {

using namespace gameplay_test;

class ShippedLevels : public GameplayFixture {
 protected:
  void SetUp() override {
    GameplayFixture::SetUp();
    const fs::path content = fs::path(DRAVIK_CONTENT_DIR);
    fs::remove_all(dir_ / "content" / "LevelNormal");
    fs::copy(content / "LevelNormal", dir_ / "content" / "LevelNormal", fs::copy_options::recursive);
    fs::copy(content / "Sprites", dir_ / "content" / "Sprites", fs::copy_options::recursive);
    fs::copy(content / "skeletons", dir_ / "content" / "skeletons", fs::copy_options::recursive);
    fs::copy(content / "Backgrounds", dir_ / "content" / "Backgrounds", fs::copy_options::recursive);
    menu_ = &BuildHub();
    BuildGame();
    static_cast<void>(Report());  // the bare hub's complaint about its missing notice line
    popup_ = menu_->selectStagePopup.get();
    Manager().IsTestApp = true;  // clip events in the trace; no interstitial between stages
  }

  // Level `levelId` selected and marked current, as the start-up flow does.
  LevelController& Start(int levelId) {
    LevelController& level = Select(levelId);
    LevelManager::Instance(world())->UpdateCurrentLevel(levelId);
    EXPECT_TRUE(Report().empty());
    return level;
  }

  // Taps the open popup's button of `option` (a clip path), then lets the choice, the option's
  // clip, its outcome and the next stage's intro run.
  void Choose(const std::string& option) {
    const std::size_t outcomes = Bus("ChangeProgressBarEvent").size() + 1, losses = Bus("LoseEvent").size(),
                      wins = Bus("WinEvent").size();
    Tap(option);
    for (int frame = 0; frame < 600 && Bus("ChangeProgressBarEvent").size() < outcomes; ++frame) Frames(1);
    Frames(40);  // the outcome, half a second after the clip's end
    for (int frame = 0;
         frame < 600 && !popup_->isShow && Bus("LoseEvent").size() == losses && Bus("WinEvent").size() == wins; ++frame)
      Frames(1);
  }
  // Taps the open popup's button of `option` and nothing more.
  void Tap(const std::string& option) {
    const ClipController* clip = In<ClipController>(option);
    ASSERT_NE(clip, nullptr) << option;
    ASSERT_TRUE(popup_->isShow) << "no options offered for " << option;
    ItemChooseButton* button = nullptr;
    for (const auto& b : popup_->Items())
      if (b && b->chooseItem.clipControl.get() == clip) button = b.get();
    ASSERT_NE(button, nullptr) << option;
    ASSERT_TRUE(eng::tap(world(), button->node()).clicked);
  }
  void Seconds(int seconds) { Frames(60 * seconds); }
  // The sprite the progress item of stage `id` shows.
  [[nodiscard]] const eng::Sprite* BarPicture(std::size_t id) const {
    const ProgressBarItem* item = menu_->ProgressBarItems().at(id).get();
    return item->node().get_component<eng::Image>()->sprite().get();
  }
  [[nodiscard]] const eng::Sprite* Picture(const char* name) const {
    return resources_->load<eng::Sprite>(std::string("Gameplay/Sprites/") + name).get();
  }

  // The animation on track 0 of the skeleton at `path` ("" when there is none).
  [[nodiscard]] std::string Playing(std::string_view path) const {
    const eng::SkeletonAnimation* skeleton = In<eng::SkeletonAnimation>(path);
    const eng::TrackEntry* entry = skeleton && skeleton->state() ? skeleton->state()->current(0) : nullptr;
    return entry ? entry->animation().name : "";
  }
  [[nodiscard]] std::vector<std::string> Characters() const {
    return {Playing("Scenery/Hero"), Playing("Scenery/Dog")};
  }

  // Clip types that reached their end, in order.
  [[nodiscard]] std::vector<int> EndedClipTypes() const {
    std::vector<int> types;
    for (const eng::Value& args : Bus("TestClipEndEvent"))
      types.push_back(static_cast<int>(args.as_array()[1].as_int()));
    return types;
  }

  Menu* menu_ = nullptr;
  ChooseStagePopup* popup_ = nullptr;
};

constexpr int kStageIntro = static_cast<int>(ClipType::StageIntro);
constexpr int kPass = static_cast<int>(ClipType::Pass);
constexpr int kResetStage = static_cast<int>(ClipType::ResetStage);
constexpr int kResetStory = static_cast<int>(ClipType::ResetStory);
constexpr int kStoryAction = static_cast<int>(ClipType::StoryAction);

TEST_F(ShippedLevels, FirstLevelPlaysItsStoryThenItsFirstStage) {
  LevelController& level = Start(0);
  EXPECT_EQ(Manager().CurrentState(), GameState::StoryIntro);
  Seconds(10);
  EXPECT_EQ(Manager().CurrentState(), GameState::GamePlay);
  EXPECT_EQ(EndedClipTypes(), (std::vector<int>{kResetStory, kStoryAction, kResetStage, kStageIntro}));
  EXPECT_TRUE(controller_->HasWatchedIntroEp());
  EXPECT_EQ(level.currentStage, 0);
  EXPECT_EQ(menu_->ProgressBarItems().size(), 3u);
  EXPECT_TRUE(popup_->isShow);
  EXPECT_EQ(popup_->Items().size(), 3u);

  // Watched: the next time the level intro waits on the main menu for the tap to start.
  Clear();
  controller_->ReloadCurrentLevel();
  Seconds(1);
  EXPECT_EQ(Manager().CurrentState(), GameState::LevelIntro);
  EXPECT_EQ(EndedClipTypes(), (std::vector<int>{kResetStage}));
  controller_->StartPlayCurrentLevel();
  Seconds(5);
  EXPECT_EQ(EndedClipTypes(), (std::vector<int>{kResetStage, kStageIntro}));
  EXPECT_TRUE(popup_->isShow);
}

TEST_F(ShippedLevels, SecondLevelWaitsOnTheMainMenuThenPlays) {
  Start(1);
  Seconds(1);
  EXPECT_EQ(Manager().CurrentState(), GameState::LevelIntro);
  EXPECT_EQ(EndedClipTypes(), (std::vector<int>{kResetStage}));
  EXPECT_FALSE(popup_->isShow);
  controller_->StartPlayCurrentLevel();
  Seconds(5);
  EXPECT_EQ(EndedClipTypes(), (std::vector<int>{kResetStage, kStageIntro}));
  EXPECT_TRUE(popup_->isShow);
}

TEST_F(ShippedLevels, AContinuedStageReplaysItsLastIntroAndOffersItsOptionsAgain) {
  LevelController& level = Start(0);
  Seconds(10);
  Choose("Stage0/Stool");
  Choose("Stage1/Fork");
  ASSERT_EQ(Bus("LoseEvent").size(), 1u);
  Clear();
  Signals::Get<StartAnimationEvent>(world()).Dispatch();  // what the fail popup's continue sends
  Signals::Get<StartLastIntroCurrentStageEvent>(world()).Dispatch();
  Seconds(2);
  EXPECT_EQ(EndedClipTypes(), (std::vector<int>{static_cast<int>(ClipType::LastIntro)}));
  EXPECT_EQ(level.currentStage, 1);
  EXPECT_EQ(BarPicture(1), Picture("Normal"));
  EXPECT_TRUE(popup_->isShow);
  EXPECT_FALSE(popup_->isClick);
  Choose("Stage1/Spatula");
  EXPECT_EQ(level.currentStage, 2);
  EXPECT_EQ(controller_->GetGameStatus(), GameStatus::Playing);
}

TEST_F(ShippedLevels, TheCharactersIdleCheerOnAPassAndSlumpOnAFailure) {
  using Names = std::vector<std::string>;
  for (int levelId : {0, 1}) {
    SCOPED_TRACE(levelId + 1);
    Start(levelId);
    Seconds(10);
    controller_->StartPlayCurrentLevel();
    Seconds(5);
    EXPECT_EQ(Characters(), (Names{"Idle", "Idle"}));
    Tap("Stage0/" + std::string(levelId == 0 ? "Stool" : "Plug"));
    const std::size_t passed = Bus("ChooseSuccessItem").size();
    while (Bus("ChooseSuccessItem").size() == passed) Frames(1);  // the clip's end
    EXPECT_EQ(Characters(), (Names{"Happy", "Idle"}));
    Seconds(6);  // the next stage's intro
    EXPECT_EQ(Characters(), (Names{"Idle", "Idle"}));
    Tap("Stage1/" + std::string(levelId == 0 ? "Fork" : "Broom"));
    Seconds(8);
    EXPECT_EQ(Characters(), (Names{"Sad", "Idle"}));
    // The fail popup stops the characters; both are on the level's character controller.
    Signals::Get<StopAnimationEvent>(world()).Dispatch();
    for (const char* who : {"Scenery/Hero", "Scenery/Dog"}) {
      const eng::SkeletonAnimation* skeleton = In<eng::SkeletonAnimation>(who);
      ASSERT_NE(skeleton, nullptr) << who;
      EXPECT_EQ(skeleton->time_scale(), 0.0f) << who;
    }
    Signals::Get<StartAnimationEvent>(world()).Dispatch();
    for (const eng::Value& e : tracer_.of("error"))
      if (const std::string& message = e.find("message")->as_string(); message.starts_with("ActionController"))
        ADD_FAILURE() << e.find("where")->as_string() << ": " << message;
    // The fail popup is left as a player leaves it; open, its countdown would restart the next level.
    if (FailPopup* fail = menu_->failPopup.get()) fail->OnClose();
  }
}

struct PathCase {
  int levelId;
  std::vector<std::string> options;  // chosen in order, one per stage
  bool wins;
  bool isSaveHim;
  std::vector<int> stagesPassed;  // the level's currentStage after each passing choice
};

void PrintTo(const PathCase& c, std::ostream* os) {
  *os << "level " << c.levelId + 1 << ":";
  for (const std::string& option : c.options) *os << " " << option;
}

class ShippedLevelPaths : public ShippedLevels, public ::testing::WithParamInterface<PathCase> {};

TEST_P(ShippedLevelPaths, EndInTheOutcomeOfTheirLastOption) {
  const PathCase& c = GetParam();
  LevelController& level = Start(c.levelId);
  Seconds(10);                           // the story, or the level intro up to the main menu
  controller_->StartPlayCurrentLevel();  // the tap to start (nothing once the story led into play)
  Seconds(5);
  for (std::size_t i = 0; i < c.options.size(); ++i) {
    Choose(c.options[i]);
    if (i < c.stagesPassed.size()) {
      EXPECT_EQ(level.currentStage, c.stagesPassed[i]) << c.options[i];
      EXPECT_EQ(BarPicture(i), Picture("Pass")) << c.options[i];
      EXPECT_EQ(BarPicture(i + 1), Picture("Normal")) << c.options[i];
      const StageController* next = level.FindStage(level.currentStage);
      ASSERT_NE(next, nullptr);
      EXPECT_EQ(popup_->Items().size(), next->lstChooseItem.size()) << "the next stage offers its options";
    }
  }
  const std::size_t last = c.options.size() - 1;
  EXPECT_EQ(BarPicture(last), Picture(c.wins ? "Pass" : "Fail"));
  const auto wins = Bus("WinEvent");
  const auto losses = Bus("LoseEvent");
  ASSERT_EQ(wins.size() + losses.size(), 1u);
  const auto& outcome = c.wins ? wins : losses;
  ASSERT_EQ(outcome.size(), 1u);
  EXPECT_EQ(outcome[0].as_array()[0].as_bool(), c.isSaveHim);
  EXPECT_EQ(controller_->GetGameStatus(), c.wins ? GameStatus::Win : GameStatus::Lose);
  if (c.wins) {
    EXPECT_EQ(Manager().levelData.LastWin, c.levelId);
    EXPECT_EQ(Manager().levelData.MaxStageIndex, 10 * (c.levelId + 1) + static_cast<int>(c.options.size()));
  }
  const std::vector<int> ended = EndedClipTypes();
  EXPECT_EQ(ended.back(), c.wins ? kPass : static_cast<int>(ClipType::Fail));
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ShippedLevelPaths,
    ::testing::Values(PathCase{0, {"Stage0/Stool", "Stage1/Spatula", "Stage2/Bone"}, true, true, {1, 2}},
                      PathCase{0, {"Stage0/Spring"}, false, true, {}},
                      PathCase{0, {"Stage0/Stool", "Stage1/Water"}, false, true, {1}},
                      PathCase{0, {"Stage0/Stool", "Stage1/Spatula", "Stage2/Shout"}, false, true, {1, 2}},
                      PathCase{1, {"Stage0/Plug", "Stage1/Towel", "Stage2/Bread"}, true, true, {1, 2}},
                      PathCase{4, {"Stage0/Box", "Stage1/Alarm"}, false, false, {1}}),
    [](const ::testing::TestParamInfo<PathCase>& param) {
      std::string name = "Level" + std::to_string(param.param.levelId + 1);
      for (const std::string& option : param.param.options) name += "_" + option.substr(option.find('/') + 1);
      return name;
    });

}  // namespace
