/*
 * Drives the level browser from the main menu and checks what it shows: a look for each entry, and
 * a title, cover and description for the page in view. A test starts the game on a saved record,
 * picks the current level, opens the browser and then presses entries or snaps pages. Level ids
 * count from 0, while level numbers, resources and pictures count from levelStart, so id 5 is
 * Level6 when levelStart is 1. The cover cross-fade, the typing and the closing fade take world
 * time, so the tests run the clock before they check the results.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "UiFixture.h"
#include "game/foundation/Signals.h"
#include "game/ui/ComingSoonPopup.h"
#include "game/ui/ItemLevel.h"
#include "game/ui/LevelPopup.h"
#include "game/ui/ScrollSnap.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/PhraseTable.h"
#include "platform/ui/Text.h"

namespace {

using namespace Quorvel::Dravik;
using ui_test::UiFixture;

// LastWin is derived as one below lastProcessing, so Record(9, 7) has LastWin 8; Count stays 12
// whatever the test configures.
std::string Record(int lastProcessing, int current) {
  return R"({"LastProcessing":)" + std::to_string(lastProcessing) + R"(,"Current":)" + std::to_string(current) +
         R"(,"LastWin":)" + std::to_string(lastProcessing - 1) +
         R"(,"Count":12,"MaxStageIndex":0,"playedStageIndex":0})";
}

class LevelPopupTest : public UiFixture {
 protected:
  // The game started on a level record (it starts the furthest level), `current` chosen since,
  // then the browser opened from the main menu.
  LevelPopup& Open(int lastProcessing, int current) {
    // Both fields start at lastProcessing; current is changed only once 3.2 s of start-up have
    // passed. The records are cleared after that, so LevelsStarted() later lists only what was
    // started from here on.
    Start({Record(lastProcessing, lastProcessing)});
    RunTo(3.2);
    LevelManager::instance(world())->UpdateCurrentLevel(current);
    ClearRecords();
    Menu::instance(world())->OnLevelButtonClick();
    LevelPopup& popup = *Menu::instance(world())->levelPopup;
    world().step();  // the entries' first frame wires their buttons
    return popup;
  }
  eng::Node& Browser(std::string_view path) { return *Menu::instance(world())->levelPopup->node().find(path); }
  std::string Title() { return Browser("Content/Title").get_component<eng::Text>()->text(); }
  std::string CoverOf(std::string_view path) {
    const auto& sprite = Browser(path).get_component<eng::Image>()->sprite();
    return sprite ? sprite->path : "";
  }
  // Entries lie in the list by level id across all pages, so id 7 is item 7 and not item 2 of page
  // 1.
  ItemLevel& Entry(LevelPopup& popup, int id) {
    return *popup.LstItemLevel()[static_cast<std::size_t>(id)]->get_component<ItemLevel>();
  }
  // "lock", "during" or "done": the look an entry shows.
  std::string Look(LevelPopup& popup, int id) {
    const ItemLevel& e = Entry(popup, id);
    const bool lock = e.GOLock->active_self(), during = e.GODuring->active_self(), done = e.GOUnlock->active_self();
    // The flags add up as 0 or 1 each; anything but exactly one look gives "mixed", which fails a
    // comparison with a real look.
    if (lock + during + done != 1) return "mixed";
    return lock ? "lock" : during ? "during" : "done";
  }
  void Press(LevelPopup& popup, int id) {
    Entry(popup, id).node().get_component<eng::Button>()->click();
    Run(0.12);  // the press animation runs first
  }
  ScrollSnap& Pages() { return *Browser("Content/Pages").get_component<ScrollSnap>(); }
};

TEST_F(LevelPopupTest, PagesHoldTheirEpisodesLevelsAndTheFirstOpenShowsTheCurrentOne) {
  // Levels 0 to 9 are unlocked and 7 is current: with five levels a page, 7 / 5 = 1 is the page to
  // open on. Level 9 is the furthest one reached, yet it shows "done", because only the current
  // level shows "during".
  LevelPopup& popup = Open(9, 7);
  ASSERT_EQ(popup.ItemGroupLevels().size(), 3u);
  const std::size_t perPage[] = {5, 5, 2};
  for (std::size_t p = 0; p < 3; ++p) EXPECT_EQ(popup.ItemGroupLevels()[p]->child(0)->child_count(), perPage[p]) << p;
  ASSERT_EQ(popup.LstItemLevel().size(), 12u);
  EXPECT_EQ(Entry(popup, 11).txtLevelLock->text(), "12");
  EXPECT_EQ(Pages().CurrentPage(), 1) << "level 7 is on page 1";
  EXPECT_EQ(popup.IndexEpisode(), 1);
  EXPECT_EQ(Title(), "The Middle");
  for (int id : {0, 6, 9}) EXPECT_EQ(Look(popup, id), "done") << id;
  EXPECT_EQ(Look(popup, 7), "during");
  for (int id : {10, 11}) EXPECT_EQ(Look(popup, id), "lock") << id;
  EXPECT_EQ(Entry(popup, 0).imageLevel->sprite()->path, "Sprites/Pic1") << "level pictures by level number";
  EXPECT_EQ(Entry(popup, 9).imageLevel->sprite(), nullptr) << "no picture in the list: none";
  Run(1.1);
  EXPECT_EQ(CoverOf("Content/Cover"), "Sprites/Cover2");
}

TEST_F(LevelPopupTest, TitlesAndCoversFollowThePageAndItsLock) {
  LevelPopup& popup = Open(9, 7);
  // Only episode 1 has a phrase, so page 0 takes its title from the sheet and pages 1 and 2 fall
  // back to the authored titles.
  eng::phrases(world()).set_sheet("en", {{"Episode_1", "Chapter One"}});
  struct Case {
    int page;
    const char* title;
    const char* cover;  // after the cross-fade
    bool description;   // the description button opens the panel
  };
  // Page 2 holds levels 10 and 11, both past the unlocked 9, so it shows the lock cover and its
  // description stays shut, yet it keeps its title. The order starts away from page 1, where the
  // browser opened, so each snap is a real page change.
  const Case cases[] = {{0, "Chapter One", "Sprites/Cover1", true},
                        {2, "The End", "Sprites/Lock", false},
                        {1, "The Middle", "Sprites/Cover2", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    Pages().SnapToIndex(c.page);
    EXPECT_EQ(Title(), c.title);
    Run(1.1);
    EXPECT_EQ(CoverOf("Content/Cover"), c.cover);
    EXPECT_FALSE(Browser("Content/CoverOld").active_self());
    popup.OnShowPopupDesEpisodeButtonClick();
    EXPECT_EQ(Browser("Content/Description").active_self(), c.description);
    if (c.description) {
      popup.OnClosePopupDesEpisodeButtonClick();
      Run(0.3);
      EXPECT_FALSE(Browser("Content/Description").active_self());
    }
  }
}

TEST_F(LevelPopupTest, TheDescriptionIsTypedOutAndClosingShowsItWhole) {
  LevelPopup& popup = Open(9, 7);
  popup.OnShowPopupDesEpisodeButtonClick();
  auto& text = *Browser("Content/Description/Text").get_component<eng::Text>();
  EXPECT_EQ(text.text(), "");
  // 0.35 s before the letters start, then 1 s of typing, about half of what the whole text needs.
  Run(0.35 + 1.0);
  EXPECT_GT(text.text().size(), 0u);
  EXPECT_LT(text.text().size(), std::string("Second words").size()) << "half way through the typing";
  popup.OnClosePopupDesEpisodeButtonClick();
  EXPECT_EQ(text.text(), "Second words") << "closing completes the typing";
  Run(0.3);
  EXPECT_FALSE(Browser("Content/Description").active_self());
  EXPECT_EQ(text.text(), "");
}

TEST_F(LevelPopupTest, PressingAnEntry) {
  RemoveLevelResource(6);  // level id 5 cannot be loaded
  LevelPopup& popup = Open(9, 7);
  Press(popup, 10);
  EXPECT_TRUE(popup.IsOpening()) << "a locked entry does nothing";
  EXPECT_TRUE(LevelsStarted().empty());
  // ... but shakes, and comes to rest straight.
  eng::Node& locked = *Entry(popup, 10).GOLock;
  float turned = 0;
  // A single sample could catch the shake near zero, so a second of frames keeps the largest
  // angle; the exact 0 afterwards shows that no tilt is left over.
  for (int frame = 0; frame < 60; ++frame) {
    turned = std::max(turned, std::fabs(locked.transform().local_rotation().z));
    Run(1.0 / 60);
  }
  EXPECT_GT(turned, 1.0f) << "the locked entry shakes";
  EXPECT_EQ(locked.transform().local_rotation().z, 0.0f);
  Press(popup, 7);
  EXPECT_FALSE(popup.IsOpening()) << "the level in progress only closes the browser";
  EXPECT_TRUE(LevelsStarted().empty());
  EXPECT_EQ(Game().levelData.Current, 7);

  Menu::instance(world())->OnLevelButtonClick();
  // Unlocked and not current: the level becomes current and is started, logged as its id 3 and its
  // resource Level4.
  Press(popup, 3);
  EXPECT_FALSE(popup.IsOpening()) << "closed at once, without animation";
  EXPECT_EQ(LevelsStarted(), std::vector<std::string>{"3 LevelNormal/Level4"});
  EXPECT_EQ(Game().levelData.Current, 3);

  // A level that cannot be loaded: coming soon, the browser closes anyway, the current level stays.
  ClearRecords();
  Menu::instance(world())->OnLevelButtonClick();
  Press(popup, 5);
  EXPECT_FALSE(popup.IsOpening());
  EXPECT_TRUE(LevelsStarted().empty());
  EXPECT_TRUE(Menu::instance(world())->comingSoonPopup->IsOpening());
  EXPECT_EQ(Game().levelData.Current, 3);
}

TEST_F(LevelPopupTest, ReopeningRefreshesTheLooksWithoutRebuildingOrMoving) {
  LevelPopup& popup = Open(9, 7);
  const eng::Node* firstEntry = popup.LstItemLevel()[0].get();
  Pages().SnapToIndex(2);
  popup.OnSelectLevelInLevelPopup();
  // Level 9 won: 10 unlocked and current.
  LevelManager::instance(world())->UnlockLevel(10);
  LevelManager::instance(world())->UpdateCurrentLevel(10);
  Menu::instance(world())->OnLevelButtonClick();
  EXPECT_EQ(popup.LstItemLevel()[0].get(), firstEntry) << "entries are reused";
  EXPECT_EQ(popup.LstItemLevel().size(), 12u);
  EXPECT_EQ(Pages().CurrentPage(), 2) << "the page stays where it was";
  // Level 7 was current when last shown, so reopening has to refresh the reused entries too.
  EXPECT_EQ(Look(popup, 7), "done");
  EXPECT_EQ(Look(popup, 10), "during");
  EXPECT_EQ(Look(popup, 11), "lock");
}

// CoverOld holds the outgoing cover while Cover fades in; when a fade ends, CoverOld takes the new
// cover and is hidden. Here the change from Cover1 to Cover2 is cut short after 0.3 s, so Cover2
// has to be the outgoing cover of the second fade.
TEST_F(LevelPopupTest, ASecondPageChangeWithinTheCrossFadeCompletesTheFirst) {
  Open(9, 0);
  Run(1.1);
  Pages().SnapToIndex(1);
  Run(0.3);
  EXPECT_TRUE(Browser("Content/CoverOld").active_self());
  Pages().SnapToIndex(0);
  // The first fade has ended: the overlay took cover 2, then the second fade put it on top again.
  EXPECT_TRUE(Browser("Content/CoverOld").active_self());
  EXPECT_EQ(CoverOf("Content/CoverOld"), "Sprites/Cover2");
  EXPECT_FLOAT_EQ(Browser("Content/CoverOld").get_component<eng::Image>()->alpha(), 1);
  EXPECT_EQ(CoverOf("Content/Cover"), "Sprites/Cover1");
  EXPECT_FLOAT_EQ(Browser("Content/Cover").get_component<eng::Image>()->alpha(), 0);
  Run(1.05);
  EXPECT_FALSE(Browser("Content/CoverOld").active_self());
  EXPECT_EQ(CoverOf("Content/CoverOld"), "Sprites/Cover1");
  EXPECT_FLOAT_EQ(Browser("Content/Cover").get_component<eng::Image>()->alpha(), 1);
}

TEST_F(LevelPopupTest, ClosingFadesOutAndStopsListeningToPages) {
  LevelPopup& popup = Open(9, 7);
  popup.OnClose();
  EXPECT_TRUE(popup.IsOpening()) << "the close fades first";
  Run(0.3);
  EXPECT_FALSE(popup.IsOpening());
  const std::string title = Title();
  // Page 0 has another title than page 1, so a popup that still listened would change it here.
  Signals::Get<OnChangeValueNameChapterr>(world()).Dispatch(0);
  EXPECT_EQ(Title(), title);
  EXPECT_EQ(tracer_.popups(), (std::vector<std::string>{"LevelPopup+", "LevelPopup-"}));
}

// With a first level number of levelPerChapter or more, the episode lists start at
// s = levelStart / levelPerChapter: page p shows episode s + p, in its title, cover, description
// and phrase keys alike, while whether the page is unlocked depends on its levels alone.
TEST_F(LevelPopupTest, AFirstEpisodeAboveZeroShiftsEveryEpisodeListByTheSameOffset) {
  WriteConfig(6, 2, 2);  // s = 1; levels 0..5 are resources Level2..Level7, pages of two
  LevelPopup& popup = Open(3, 3);
  EXPECT_EQ(popup.StartIndexEpisode(), 1);
  ASSERT_EQ(popup.ItemGroupLevels().size(), 3u);
  EXPECT_EQ(Pages().CurrentPage(), 1);
  EXPECT_EQ(Title(), "The End") << "page 1 is episode 2";
  Run(1.1);
  EXPECT_EQ(CoverOf("Content/Cover"), "Sprites/Cover3") << "the cover of episode 2, during and after the fade";
  EXPECT_EQ(CoverOf("Content/CoverOld"), "Sprites/Cover3");
  EXPECT_TRUE(popup.CheckIndexEpisodeUnlock(1)) << "level 3 is on page 1";
  EXPECT_FALSE(popup.CheckIndexEpisodeUnlock(2));
  popup.OnShowPopupDesEpisodeButtonClick();
  Run(0.35 + 2.05);
  EXPECT_EQ(Browser("Content/Description/Text").get_component<eng::Text>()->text(), "Third words");

  Pages().SnapToIndex(2);
  EXPECT_EQ(Title(), "The Epilogue");
  Run(1.1);
  EXPECT_EQ(CoverOf("Content/Cover"), "Sprites/Lock") << "page 2 holds levels 4 and 5, not yet unlocked";
  Pages().SnapToIndex(0);
  EXPECT_EQ(Title(), "The Middle");
  Run(1.1);
  EXPECT_EQ(CoverOf("Content/Cover"), "Sprites/Cover2");
  EXPECT_EQ(Entry(popup, 0).imageLevel->sprite()->path, "Sprites/Pic2") << "level 0 is level number 2";

  eng::phrases(world()).set_sheet("en", {{"Episode_2", "Chapter Two"}});
  // Already on page 0: snapping to it again still writes the title anew, and so picks up the new
  // sheet. The key is Episode_2 because page 0 shows episode 1, and keys are one higher.
  Pages().SnapToIndex(0);
  EXPECT_EQ(Title(), "Chapter Two") << "phrase keys count episodes from 1";
}

TEST_F(LevelPopupTest, EpisodesPastTheListsHaveAnEmptyTitleAndNoCover) {
  WriteConfig(12, 1, 2);  // six pages, four authored episodes
  // Level 11 is unlocked, so page 5 with levels 10 and 11 is open and its missing cover cannot be
  // mistaken for the lock. Here s = 1 / 2 = 0, so page 5 asks for episode 5 while the lists end at
  // 3.
  LevelPopup& popup = Open(11, 0);
  ASSERT_EQ(popup.ItemGroupLevels().size(), 6u);
  Pages().SnapToIndex(5);
  EXPECT_EQ(Title(), "");
  Run(1.1);
  EXPECT_EQ(CoverOf("Content/Cover"), "");
  popup.OnShowPopupDesEpisodeButtonClick();
  Run(0.35 + 2.05);
  EXPECT_EQ(Browser("Content/Description/Text").get_component<eng::Text>()->text(), "");
  EXPECT_EQ(Report(), "");
}

}  // namespace
