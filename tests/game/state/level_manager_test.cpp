/*
 * Checks how the level list is built from the stored level record and the configured count, and
 * which changes are written back. StartWith sets up both inputs, creates the managers, and steps
 * the frame on which the list builds itself, with a listener on the store noting writes of the
 * level record. The tests then compare the entries' flags with the record, whose level indexes
 * count from zero.
 */
#include <gtest/gtest.h>

#include <string>

#include "StateFixture.h"

namespace {

using Quorvel::Dravik::GameManager;
using Quorvel::Dravik::LevelManager;
using state_test::StateFixture;

class LevelManagerTest : public StateFixture {
 protected:
  // Starts a run on a stored level record with `count` configured levels; runs its first frame.
  LevelManager& StartWith(const std::string& storedLevel, int count, bool unlockAll = false) {
    levelSaved = false;
    // The order matters: the count is on disk and the record is in the reopened store before
    // BuildMain creates the managers that load them.
    WriteLevelCount(count);
    Restart();
    // An empty text leaves the store as it is, which for a new fixture means no level record.
    if (!storedLevel.empty()) prefs().set_string("DataLevelNormal", storedLevel);
    BuildMain(true, unlockAll);
    // Installed after BuildMain, so the write the game manager makes while it is created does not
    // count. From here on levelSaved shows writes from the first frame and from the test's own
    // calls.
    prefs().set_write_listener([this](std::string_view key, const auto&) {
      if (key == "DataLevelNormal") levelSaved = true;
    });
    world().step();
    return *LevelManager::Instance(world());
  }
  std::string StoredLevel() { return prefs().get_string("DataLevelNormal"); }

  bool levelSaved = false;
};

TEST_F(LevelManagerTest, FreshRecordUnlocksTheFirstLevelOnly) {
  LevelManager& lm = StartWith("", 40);
  ASSERT_EQ(lm.Levels().size(), 40u);
  for (const auto& level : lm.Levels()) {
    // LastProcessing 0 unlocks index 0, and LastWin -1 leaves every entry unpassed.
    EXPECT_EQ(level.unlocked, level.id == 0) << level.id;
    EXPECT_FALSE(level.passed);
    EXPECT_FALSE(level.inProgress);
  }
  // The record's Current is 0, yet no entry is current until UpdateCurrentLevel chooses one.
  EXPECT_EQ(lm.CurrentLevel(), nullptr);
  EXPECT_FALSE(levelSaved);  // its Count is already 40
}

TEST_F(LevelManagerTest, ListFollowsTheConfiguredCount) {
  struct Case {
    const char* name;
    const char* stored;
    int count;
    const char* reconciled;
    int unlocked, passed;  // entries 0..unlocked-1 unlocked, 0..passed-1 passed
  };
  // Entries are unlocked up to LastProcessing and passed up to LastWin, both included, so 30 and
  // 29 give 31 unlocked and 30 passed. Shrinking to 30 levels clamps Current 35 and LastWin 34 to
  // the last index, 29. LastProcessing may lie past the end, as 40 does in a list of 40, and then
  // everything is unlocked.
  const Case cases[] = {
      {"shrinks: current and last win clamp, highest unlocked stays",
       R"({"LastProcessing":35,"Current":35,"LastWin":34,"Count":40,"MaxStageIndex":361,"playedStageIndex":362})", 30,
       R"({"LastProcessing":35,"Current":29,"LastWin":29,"Count":30,"MaxStageIndex":361,"playedStageIndex":362})", 30,
       30},
      {"grows: progress kept, new levels locked",
       R"({"LastProcessing":30,"Current":30,"LastWin":29,"Count":30,"MaxStageIndex":0,"playedStageIndex":0})", 40,
       R"({"LastProcessing":30,"Current":30,"LastWin":29,"Count":40,"MaxStageIndex":0,"playedStageIndex":0})", 31, 30},
      {"all levels won",
       R"({"LastProcessing":40,"Current":39,"LastWin":39,"Count":40,"MaxStageIndex":0,"playedStageIndex":0})", 40,
       R"({"LastProcessing":40,"Current":39,"LastWin":39,"Count":40,"MaxStageIndex":0,"playedStageIndex":0})", 40, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LevelManager& lm = StartWith(c.stored, c.count);
    EXPECT_EQ(StoredLevel(), c.reconciled);
    // A record that already fits the count, as in the last case, must not be written again.
    EXPECT_EQ(levelSaved, std::string(c.stored) != c.reconciled);
    ASSERT_EQ(lm.Levels().size(), static_cast<std::size_t>(c.count));
    for (const auto& level : lm.Levels()) {
      EXPECT_EQ(level.unlocked, level.id < c.unlocked) << level.id;
      EXPECT_EQ(level.passed, level.id < c.passed) << level.id;
    }
  }
}

TEST_F(LevelManagerTest, UnlockAllForTestSavesTheRecord) {
  LevelManager& lm = StartWith("", 40, true);
  // LastProcessing becomes the last index and LastWin the one before it, so the final level is
  // unlocked but not passed.
  EXPECT_EQ(StoredLevel(),
            R"({"LastProcessing":39,"Current":0,"LastWin":38,"Count":40,"MaxStageIndex":0,"playedStageIndex":0})");
  for (const auto& level : lm.Levels()) {
    EXPECT_TRUE(level.unlocked);
    EXPECT_EQ(level.passed, level.id <= 38);
  }
}

TEST_F(LevelManagerTest, CurrentLevelMovesAndIsSaved) {
  LevelManager& lm = StartWith("", 40);
  lm.UpdateCurrentLevel(3);
  ASSERT_NE(lm.CurrentLevel(), nullptr);
  EXPECT_EQ(lm.CurrentLevel()->id, 3);
  EXPECT_TRUE(lm.Levels()[3].inProgress);
  EXPECT_EQ(GameManager::instance(world())->levelData.Current, 3);
  // Only Current differs from the fresh record. Level 3 lies beyond LastProcessing, and choosing
  // it does not raise that value.
  EXPECT_EQ(StoredLevel(),
            R"({"LastProcessing":0,"Current":3,"LastWin":-1,"Count":40,"MaxStageIndex":0,"playedStageIndex":0})");

  // The flag is only ever set by the listener, so it is cleared before each call whose saving is
  // in question.
  levelSaved = false;
  lm.UpdateCurrentLevel(3);  // the same level again: nothing changes, nothing is saved
  EXPECT_FALSE(levelSaved);
  EXPECT_TRUE(lm.Levels()[3].inProgress);

  lm.UpdateCurrentLevel(5);
  EXPECT_FALSE(lm.Levels()[3].inProgress);
  EXPECT_TRUE(lm.Levels()[5].inProgress);

  levelSaved = false;
  lm.UpdateCurrentLevel(40);  // outside the list: the entry stays current but loses its mark
  EXPECT_EQ(lm.CurrentLevel()->id, 5);
  EXPECT_FALSE(lm.Levels()[5].inProgress);
  EXPECT_EQ(GameManager::instance(world())->levelData.Current, 5);
  EXPECT_FALSE(levelSaved);
}

TEST_F(LevelManagerTest, UnlockMarksOnlyAnExistingEntryAndDoesNotSave) {
  LevelManager& lm = StartWith("", 40);
  lm.UnlockLevel(1);
  EXPECT_TRUE(lm.Levels()[1].unlocked);
  lm.UnlockLevel(40);  // just past the last level
  lm.UnlockLevel(-1);
  // This covers all three calls: the unlock of entry 1 changes the list in memory and leaves the
  // stored record alone.
  EXPECT_FALSE(levelSaved);
  EXPECT_FALSE(lm.Levels()[2].unlocked);
}

TEST_F(LevelManagerTest, InstanceIsFoundInTheSceneBeforeTheFirstFrame) {
  BuildMain();
  LevelManager* found = LevelManager::Instance(world());
  ASSERT_NE(found, nullptr);
  // The manager can be found as soon as its node exists, but a caller that asks before the first
  // frame gets an empty list.
  EXPECT_TRUE(found->Levels().empty());
  world().step();
  EXPECT_EQ(LevelManager::Instance(world()), found);
  EXPECT_EQ(found->Levels().size(), 40u);
}

}  // namespace

namespace {

// Without a configuration manager the configuration is read once a World: a later change of the
// file on disk does not change what the game is told.
TEST_F(LevelManagerTest, WithoutAManagerTheConfigurationIsReadOnce) {
  WriteLevelCount(12);
  Restart();  // the fixture's World goes with its services before the new one opens
  // No scene is built in this test, so there is no manager to ask and Current has to read the file
  // itself.
  ASSERT_EQ(Quorvel::Config::GameConfigManager::Instance(world()), nullptr);
  EXPECT_EQ(Quorvel::Config::GameConfigManager::Current(world()).levelCount, 12);
  WriteLevelCount(30);
  EXPECT_EQ(Quorvel::Config::GameConfigManager::Current(world()).levelCount, 12);
}

}  // namespace
