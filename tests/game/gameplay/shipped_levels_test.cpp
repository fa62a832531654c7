// The shipped levels played through the gameplay code: each path of options a player can take ends
// in the win or the loss its clips promise, and the level openings reach play the way they should.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameplayFixture.h"
#include "game/foundation/Signals.h"
#include "game/gameplay/ClipController.h"
#include "game/state/LevelManager.h"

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
    BuildGame();
    Manager().IsTestApp = true;  // clip events in the trace; no interstitial between stages
  }

  // Level `levelId` selected and marked current, as the start-up flow does.
  LevelController& Start(int levelId) {
    LevelController& level = Select(levelId);
    LevelManager::Instance()->UpdateCurrentLevel(levelId);
    EXPECT_TRUE(Report().empty());
    return level;
  }

  // What the option button does once chosen: starts the option's clip, then lets its outcome run
  // (0.5 s, and 0.25 s more behind the fade panel).
  void Choose(const std::string& option) {
    ClipController* clip = In<ClipController>(option);
    ASSERT_NE(clip, nullptr) << option;
    clip->eventStartCall.invoke();
    Frames(30 + 15);
  }

  // Clip types that reached their end, in order.
  [[nodiscard]] std::vector<int> EndedClipTypes() const {
    std::vector<int> types;
    for (const eng::Value& args : Bus("TestClipEndEvent")) types.push_back(static_cast<int>(args.as_array()[1].as_int()));
    return types;
  }
};

constexpr int kStageIntro = static_cast<int>(ClipType::StageIntro);
constexpr int kPass = static_cast<int>(ClipType::Pass);
constexpr int kResetStage = static_cast<int>(ClipType::ResetStage);
constexpr int kResetStory = static_cast<int>(ClipType::ResetStory);
constexpr int kStoryAction = static_cast<int>(ClipType::StoryAction);

TEST_F(ShippedLevels, FirstLevelPlaysItsStoryThenItsFirstStage) {
  LevelController& level = Start(0);
  EXPECT_EQ(Manager().CurrentState(), GameState::GamePlay);
  EXPECT_EQ(EndedClipTypes(), (std::vector<int>{kResetStory, kStoryAction, kResetStage, kStageIntro}));
  EXPECT_TRUE(controller_->HasWatchedIntroEp());
  EXPECT_EQ(level.currentStage, 0);
  ASSERT_EQ(Bus("ShowProgressBarEvent").size(), 1u);
  EXPECT_EQ(Bus("ShowProgressBarEvent")[0].as_array()[0].as_int(), 3);

  // Watched: the next time the level intro waits on the main menu for the tap to start.
  Clear();
  controller_->ReloadCurrentLevel();
  EXPECT_EQ(Manager().CurrentState(), GameState::LevelIntro);
  EXPECT_EQ(EndedClipTypes(), (std::vector<int>{kResetStage}));
  controller_->StartPlayCurrentLevel();
  EXPECT_EQ(EndedClipTypes(), (std::vector<int>{kResetStage, kStageIntro}));
}

TEST_F(ShippedLevels, SecondLevelWaitsOnTheMainMenuThenPlays) {
  Start(1);
  EXPECT_EQ(Manager().CurrentState(), GameState::LevelIntro);
  EXPECT_EQ(EndedClipTypes(), (std::vector<int>{kResetStage}));
  controller_->StartPlayCurrentLevel();
  EXPECT_EQ(EndedClipTypes(), (std::vector<int>{kResetStage, kStageIntro}));
}

struct PathCase {
  int levelId;
  std::vector<std::string> options;  // chosen in order, one per stage
  bool wins;
  bool isSaveHim;
  std::vector<int> stagesPassed;  // the level's currentStage after each passing choice
};

class ShippedLevelPaths : public ShippedLevels, public ::testing::WithParamInterface<PathCase> {};

TEST_P(ShippedLevelPaths, EndInTheOutcomeOfTheirLastOption) {
  const PathCase& c = GetParam();
  LevelController& level = Start(c.levelId);
  controller_->StartPlayCurrentLevel();
  for (std::size_t i = 0; i < c.options.size(); ++i) {
    Choose(c.options[i]);
    if (i < c.stagesPassed.size()) {
      EXPECT_EQ(level.currentStage, c.stagesPassed[i]) << c.options[i];
      EXPECT_EQ(EndedClipTypes().back(), kStageIntro) << "the next stage offers its options";
    }
  }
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
    ::testing::Values(PathCase{0, {"Stage0/Help", "Stage1/Climb", "Stage2/Hug"}, true, true, {1, 2}},
                      PathCase{0, {"Stage0/Run"}, false, true, {}},
                      PathCase{0, {"Stage0/Help", "Stage1/Jump"}, false, false, {1}},
                      PathCase{0, {"Stage0/Help", "Stage1/Climb", "Stage2/Hide"}, false, true, {1, 2}},
                      PathCase{1, {"Stage0/Bridge", "Stage1/Rope"}, true, true, {1}},
                      PathCase{1, {"Stage0/Bridge", "Stage1/Shout"}, false, false, {1}}),
    [](const ::testing::TestParamInfo<PathCase>& param) {
      std::string name = "Level" + std::to_string(param.param.levelId + 1);
      for (const std::string& option : param.param.options) name += "_" + option.substr(option.find('/') + 1);
      return name;
    });

}  // namespace
