// Every shipped level, played through the gameplay code and the screen hub's option popup: it loads
// without a complaint, every stage offers a way through and a way to fail, every option's clip ends,
// a failed stage continues from its last intro, and choosing the passing options wins. The episode
// texts and the phrases the menus name exist in every language.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "game/foundation/Signals.h"
#include "game/gameplay/ChooseStagePopup.h"
#include "game/gameplay/ClipController.h"
#include "game/gameplay/GameplayFixture.h"
#include "game/gameplay/ItemChooseButton.h"
#include "game/state/LevelManager.h"
#include "game/ui/FailPopup.h"
#include "platform/core/Value.h"
#include "platform/data/Json.h"
#include "platform/ui/PhraseTable.h"
#include "platform/ui/Pointer.h"
#include "support/ShippedConfig.h"

namespace {

using namespace gameplay_test;

const fs::path kContent = fs::path(DRAVIK_CONTENT_DIR);

// The level numbers of content/LevelNormal/Level<N>.json, in order.
std::vector<int> ShippedLevelNumbers() {
  std::vector<int> numbers;
  const std::regex name("Level([0-9]+)\\.json");
  for (const auto& entry : fs::directory_iterator(kContent / "LevelNormal")) {
    std::smatch m;
    const std::string file = entry.path().filename().string();
    if (std::regex_match(file, m, name)) numbers.push_back(std::stoi(m[1]));
  }
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

using test_support::ShippedConfig;

class ShippedLevel : public GameplayFixture, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    GameplayFixture::SetUp();
    fs::remove_all(dir_ / "content" / "LevelNormal");
    // The shipped configuration too: it says how many levels there are, not the fixture's own.
    for (const char* folder : {"LevelNormal", "Sprites", "skeletons", "Backgrounds", "0GameConfig"})
      fs::copy(kContent / folder, dir_ / "content" / folder,
               fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    menu_ = &BuildHub();
    BuildGame();
    static_cast<void>(Report());  // the bare hub's complaint about its missing notice line
    popup_ = menu_->selectStagePopup.get();
    Manager().IsTestApp = true;  // clip events in the trace; no interstitial between stages
  }

  // Runs frames until `done` holds or `seconds` of game time have passed; true when it held.
  bool RunUntil(const std::function<bool()>& done, double seconds) {
    for (int frame = 0; frame < static_cast<int>(seconds * 60); ++frame) {
      if (done()) return true;
      world().step();
    }
    return done();
  }

  [[nodiscard]] std::size_t Count(std::string_view event) const { return Bus(event).size(); }
  // How many clips of `type` have ended.
  [[nodiscard]] std::size_t Ended(ClipType type) const {
    std::size_t n = 0;
    for (const eng::Value& args : Bus("TestClipEndEvent")) n += args.as_array()[1].as_int() == static_cast<int>(type);
    return n;
  }

  void Tap(const ClipController* clip) {
    ASSERT_TRUE(popup_->isShow);
    ItemChooseButton* button = nullptr;
    for (const auto& b : popup_->Items())
      if (b && b->chooseItem.clipControl.get() == clip) button = b.get();
    ASSERT_NE(button, nullptr) << clip->node().name();
    ASSERT_TRUE(eng::tap(world(), button->node()).clicked);
  }

  // Errors the actions and clips reported while the level played.
  void ExpectNoErrors() {
    for (const eng::Value& e : tracer_.of("error"))
      if (e.find("where")->as_string() != "Hub")  // the bare hub has no notice line
        ADD_FAILURE() << e.find("where")->as_string() << ": " << e.find("message")->as_string();
    const std::string report = Report();
    EXPECT_TRUE(report.empty()) << report;
  }

  Menu* menu_ = nullptr;
  ChooseStagePopup* popup_ = nullptr;
};

constexpr double kClipLimit = 20;  // no intro or option of a shipped level plays this long

TEST_P(ShippedLevel, EveryOptionEndsAFailedStageContinuesAndThePassingOptionsWin) {
  const int levelId = GetParam() - 1;
  LevelController& level = Select(levelId);
  LevelManager::Instance(world())->UpdateCurrentLevel(levelId);
  ASSERT_TRUE(Report().empty());
  EXPECT_EQ(Manager().CurrentState() == GameState::StoryIntro, levelId % ShippedConfig("levelPerChapter") == 0)
      << "the first level of an episode, and only it, opens with a story";
  EXPECT_EQ(level.countStageShowInLevel, static_cast<int>(level.lstStageController.size()));
  EXPECT_GE(level.lstStageController.size(), 3u);
  EXPECT_LE(level.lstStageController.size(), 4u);

  // The opening (and the story of an episode's first level) ends; a level without a story waits
  // on the main menu for the tap to start.
  ASSERT_TRUE(RunUntil(
      [&] {
        return popup_->isShow || (Manager().CurrentState() == GameState::LevelIntro && Count("TestClipEndEvent") > 0);
      },
      60))
      << "the opening never ended";
  if (!popup_->isShow) controller_->StartPlayCurrentLevel();

  for (std::size_t k = 0; k < level.lstStageController.size(); ++k) {
    SCOPED_TRACE("stage " + std::to_string(k + 1));
    ASSERT_TRUE(RunUntil([&] { return Ended(ClipType::StageIntro) > k && popup_->isShow; }, kClipLimit))
        << "the intro never ended";
    ASSERT_EQ(level.currentStage, static_cast<int>(k));
    const StageController* stage = level.FindStage(level.currentStage);
    ASSERT_NE(stage, nullptr);
    std::vector<const ClipController*> passes, fails;
    for (const ChooseItem& item : stage->lstChooseItem) {
      ASSERT_NE(item.clipControl.get(), nullptr);
      EXPECT_NE(item.spriteItem.get(), nullptr) << item.clipControl->node().name() << " has no picture";
      (item.clipControl->clipType == ClipType::Pass ? passes : fails).push_back(item.clipControl.get());
    }
    EXPECT_GE(stage->lstChooseItem.size(), 2u);
    EXPECT_LE(stage->lstChooseItem.size(), 4u);
    ASSERT_EQ(passes.size(), 1u) << "one way through";
    ASSERT_GE(fails.size(), 1u) << "at least one way to fail";

    for (const ClipController* fail : fails) {
      SCOPED_TRACE(fail->node().name());
      const std::size_t losses = Count("LoseEvent");
      Tap(fail);
      ASSERT_TRUE(RunUntil([&] { return Count("LoseEvent") > losses; }, kClipLimit)) << "the failing clip never ended";
      // What the fail popup's continue sends: the stage's last intro, then its options again.
      const std::size_t again = Ended(ClipType::LastIntro);
      Signals::Get<StartAnimationEvent>(world()).Dispatch();
      Signals::Get<StartLastIntroCurrentStageEvent>(world()).Dispatch();
      // ... and it closes; left open, its countdown would restart the level under the test.
      if (FailPopup* failPopup = menu_->failPopup.get()) failPopup->OnClose();
      ASSERT_TRUE(RunUntil([&] { return Ended(ClipType::LastIntro) > again && popup_->isShow; }, kClipLimit))
          << "the last intro never ended";
      EXPECT_EQ(level.currentStage, static_cast<int>(k));
    }
    const std::size_t wins = Count("WinEvent");
    Tap(passes.front());
    const bool last = k + 1 == level.lstStageController.size();
    ASSERT_TRUE(RunUntil(
        [&] { return last ? Count("WinEvent") > wins : level.currentStage == static_cast<int>(k + 1); }, kClipLimit))
        << passes.front()->node().name() << ": the passing clip never led on";
  }
  EXPECT_EQ(Count("WinEvent"), 1u);
  ExpectNoErrors();
}

INSTANTIATE_TEST_SUITE_P(Shipped, ShippedLevel, ::testing::ValuesIn(ShippedLevelNumbers()),
                         [](const ::testing::TestParamInfo<int>& param) {
                           return "Level" + std::to_string(param.param);
                         });

std::string ReadText(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Levels ship from 1 on without a gap, and the configuration plans at least as many (more: the
// last one shipped says more are coming).
TEST(ShippedContent, TheShippedLevelsRunFromOneWithinTheConfiguredCount) {
  const int count = ShippedConfig("levelCount");
  const std::vector<int> shipped = ShippedLevelNumbers();
  ASSERT_FALSE(shipped.empty());
  std::vector<int> expected(shipped.size());
  for (std::size_t i = 0; i < shipped.size(); ++i) expected[i] = static_cast<int>(i) + 1;
  EXPECT_EQ(shipped, expected);
  EXPECT_LE(shipped.back(), count);
}

TEST(ShippedContent, EveryLanguageHasEveryPhrase) {
  std::vector<eng::LoadError> problems;
  auto english = eng::parse_phrase_sheet(ReadText(kContent / "Phrases" / "en.json"), "en.json", problems);
  ASSERT_TRUE(english);
  for (int e = 1; e <= test_support::ShippedEpisodeCount(); ++e)
    for (const std::string& key : {eng::format_phrase_name("Episode_{0}", e), eng::format_phrase_name("ep_{0}", e)})
      EXPECT_TRUE(english->count(key)) << key;
  for (const char* key : {"Level_Text", "Save_Him", "Save_Her"}) EXPECT_TRUE(english->count(key)) << key;
  // Every phrase a menu or popup label names.
  const std::regex phrase_field("\"phrase\": \"([^\"]+)\"");
  int labels = 0;
  for (const auto& entry : fs::directory_iterator(kContent / "UI")) {
    const std::string prefab = ReadText(entry.path());
    for (std::sregex_iterator m(prefab.begin(), prefab.end(), phrase_field), end; m != end; ++m, ++labels)
      EXPECT_TRUE(english->count((*m)[1].str())) << entry.path().filename() << ": no phrase " << (*m)[1];
  }
  EXPECT_GT(labels, 0);
  int languages = 0;
  for (const auto& entry : fs::directory_iterator(kContent / "Phrases")) {
    ++languages;
    auto sheet = eng::parse_phrase_sheet(ReadText(entry.path()), entry.path().filename().string(), problems);
    ASSERT_TRUE(sheet) << entry.path();
    for (const auto& [key, text] : *english) {
      auto found = sheet->find(key);
      EXPECT_TRUE(found != sheet->end() && !found->second.empty()) << entry.path().filename() << ": no " << key;
    }
    EXPECT_EQ(sheet->size(), english->size()) << entry.path().filename() << " has phrases English lacks";
  }
  EXPECT_GE(languages, 2);
  EXPECT_TRUE(problems.empty()) << problems.front().line();
}

}  // namespace
