// The shipped screen prefabs (content/UI) in a running game: every reference resolves, every button
// reaches its method, and the popups open and close as in the fixture tests.
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "game/gameplay/ChooseStagePopup.h"
#include "game/gameplay/ItemChooseButton.h"
#include "game/state/SectionSettings.h"
#include "game/ui/ComingSoonPopup.h"
#include "game/ui/FailPopup.h"
#include "game/ui/LevelPopup.h"
#include "game/ui/RatingPopup.h"
#include "game/ui/SettingPopup.h"
#include "game/ui/WinPopup.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Pointer.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTree.h"
#include "support/ShippedConfig.h"

namespace {

using namespace Quorvel::Dravik;
using ui_test::UiFixture;
namespace fs = std::filesystem;

// Runs the fixture's game on the shipped content. The swap is done in SetUp because Start() is
// what opens the content folder, so every test here must call Start() afterwards.
class ShippedScreens : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    fs::remove_all(dir_ / "content");
    fs::copy(fs::path(DRAVIK_CONTENT_DIR), dir_ / "content", fs::copy_options::recursive);
    // The sound controller of the fixtures, on the shipped sounds.
    fs::copy_file(fs::path(DRAVIK_FIXTURE_DIR) / "ui" / "content" / "Sound.json", dir_ / "content" / "Sound.json");
  }
  void Click(std::string_view path) {
    // Calls the button component directly, so something lying over the button would go unnoticed;
    // the rating test uses eng::tap for that.
    Get<eng::Button>(path).click();
    Run(0.12);  // the press animation comes first
  }
};

TEST_F(ShippedScreens, TheRatingPromptCanBeLeftWithoutARating) {
  Menu& menu = Start();
  // Lets start-up finish: by 3.3 s the loading screen is gone, as the hub test below checks.
  Run(3.3);
  RatingPopup& rating = *menu.ratingPopup;
  rating.OnOpen();
  Run(0.8);  // the entrance is over
  // A real tap, hit-tested through the prompt's tap-blocking background.
  eng::Node* close = rating.node().find("Stars/Close");
  ASSERT_NE(close, nullptr) << "the prompt has a way out";
  const eng::PointerOutcome tapped = eng::tap(world(), close->path());
  EXPECT_TRUE(tapped.ok()) << tapped.error;
  EXPECT_TRUE(tapped.clicked);
  Run(0.5);  // the press animation, then the stars leave
  EXPECT_FALSE(rating.IsOpening());
  EXPECT_TRUE(tracer_.of("review").empty()) << "no review without a rating";
  EXPECT_TRUE(SectionSettings::HasRate(world())) << "the prompt still counts as shown";
}

// Fills the same popup with two, three and four options in turn and compares the outer edges of
// the whole row with the canvas width.
TEST_F(ShippedScreens, TheOptionRowKeepsEveryOptionOnTheScreen) {
  Menu& menu = Start();
  Run(3.3);
  ChooseStagePopup* popup = menu.OptionPopup();
  ASSERT_NE(popup, nullptr);
  for (std::size_t count : {2u, 3u, 4u}) {
    SCOPED_TRACE(std::to_string(count) + " options");
    // Default-built items are enough here, since the test looks only at how many cards there are
    // and where they lie.
    std::vector<ChooseItem> items(count);
    popup->OnInitListItemButton(items);
    Run(0.7);  // the pop-in is over
    // Brings the layout up to date before any frame is read from it.
    eng::update_layout(world());
    // The popup is reused, so cards left from the round before would show here: 2 + 3 would give 5
    // instead of 3 in the second round.
    ASSERT_EQ(popup->Items().size(), count);
    // Both start beyond any real edge, so the first card replaces them; after the loop they hold
    // the row's leftmost and rightmost edges.
    float left = 1e9f, right = -1e9f, width = 0;
    for (const auto& ref : popup->Items()) {
      const eng::UiFrame frame = eng::resolve_frame(ref.get()->node());
      ASSERT_NE(frame.canvas, nullptr);
      width = eng::resolve_frame(frame.canvas->node()).size.x;
      const eng::Rect box = frame.canvas_bounds();
      left = std::min(left, box.x);
      right = std::max(right, box.x + box.width);
      EXPECT_GT(box.width, 150.0f) << "a card stays large enough to tell its picture";
    }
    EXPECT_GE(left, 0.0f);
    EXPECT_LE(right, width);
    popup->OnClose();
  }
}

// One walk through the hub in which each popup is opened, used and closed before the next, so a
// step depends on the screen the previous one left. The records are not cleared on the way, which
// lets the closing Report() check cover errors traced anywhere in the walk.
TEST_F(ShippedScreens, TheHubAndItsPopupsWork) {
  Menu& menu = Start();
  Run(3.0);
  EXPECT_TRUE(menu.IsLoadingFinished());
  Run(0.3);
  EXPECT_EQ(menu.node().find("Loading"), nullptr) << "the first level has started";

  menu.OnShowMain();
  Run(1.0);
  Click("Menu/ButtonSetting");
  EXPECT_TRUE(menu.settingPopup->IsOpening());
  Click("SettingPopup/Content/Sound");
  // The sound is on in a fresh record, so a single click hides the On mark.
  EXPECT_FALSE(Active("SettingPopup/Content/Sound/On"));
  Click("SettingPopup/Content/Close");
  EXPECT_FALSE(menu.settingPopup->IsOpening());

  Click("Menu/ButtonLstLevel");
  ASSERT_NE(menu.levelPopup.get(), nullptr);
  EXPECT_EQ(menu.levelPopup->ItemGroupLevels().size(), static_cast<std::size_t>(test_support::ShippedEpisodeCount()))
      << "a page an episode";
  EXPECT_EQ(menu.levelPopup->node().find("Content/Title")->get_component<eng::Text>()->text(),
            "Episode 1: Breakfast Trouble");
  Click("LevelParent/LevelBrowser/Content/About");
  EXPECT_TRUE(Active("LevelParent/LevelBrowser/Content/Description"));
  Click("LevelParent/LevelBrowser/Content/Description/Back");
  Run(0.3);
  EXPECT_FALSE(Active("LevelParent/LevelBrowser/Content/Description"));
  Click("LevelParent/LevelBrowser/Content/Close");
  Run(0.3);
  EXPECT_FALSE(menu.levelPopup->IsOpening());

  // Counts level files from Level1.json up to the first gap: with Level1 to Level3 present and no
  // Level4 it ends at 3. OpenWinPopup takes a zero-based index, so shipped - 1 names that last
  // level.
  int shipped = 0;
  while (fs::exists(fs::path(DRAVIK_CONTENT_DIR) / "LevelNormal" / ("Level" + std::to_string(shipped + 1) + ".json")))
    ++shipped;
  menu.OpenWinPopup(shipped - 1, true);
  Run(2.1);
  EXPECT_TRUE(Active("WinPopup/Content/Continue/Restart")) << "level " << shipped << " is the last one shipped";
  // With every configured level shipped, the end of the game thanks the player; before that, more
  // episodes are coming.
  const bool allShipped = shipped == test_support::ShippedConfig("levelCount");
  // Exactly one of the two messages shows. If levelCount were 12, eight files would give
  // ComingSoon and twelve would give Thanks.
  EXPECT_EQ(Active("WinPopup/Content/Continue/ComingSoon"), !allShipped);
  EXPECT_EQ(Active("WinPopup/Content/Continue/Thanks"), allShipped);
  Click("WinPopup/Content/Continue/Restart");
  EXPECT_FALSE(menu.winPopup->IsOpening());

  menu.failPopup->OnOpenContinue(false);
  EXPECT_EQ(Get<eng::Text>("FailPopup/Continue/Watch/Label").text(), "Save her");
  Run(2.1);
  EXPECT_TRUE(Active("FailPopup/Continue/Watch"));
  // Brings the time since opening to 5.1 s: past the 5 s at which the no button appears, and
  // before the countdown closes the popup at 7 s.
  Run(3.0);
  Click("FailPopup/Continue/No");
  EXPECT_FALSE(menu.failPopup->IsOpening());

  menu.ratingPopup->OnOpen();
  Run(0.8);
  Click("RatingPopup/Stars/Star3");
  // Stars 3 and 4 are the two sides of the boundary: the chosen star is lit and the next one is
  // not.
  EXPECT_TRUE(Active("RatingPopup/Stars/Star3/Lit"));
  EXPECT_FALSE(Active("RatingPopup/Stars/Star4/Lit"));
  // No close click is needed here, because the prompt leaves by itself once a star is chosen.
  Run(3.0);
  EXPECT_FALSE(menu.ratingPopup->IsOpening());

  menu.comingSoonPopup->OnOpen();
  Run(0.8);
  Click("ComingSoonPopup/Content/Close");
  Run(0.3);
  EXPECT_FALSE(menu.comingSoonPopup->IsOpening());

  menu.DisplayNotice("Hello");
  EXPECT_TRUE(Active("Notice"));
  // The notice also goes by itself, within these 3.6 s.
  Run(3.6);
  EXPECT_FALSE(Active("Notice"));
  EXPECT_EQ(Report(), "");
}

}  // namespace
