// The shipped game played headless from scripts, read back from the trace: the story loop from the
// loading screen through losses and wins to the next level, and the screens around it.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "app/AppRun.h"

namespace app_test {
namespace {

// One trace line to find: every piece must be in it.
using Expect = std::vector<std::string>;

class StoryTest : public AppRunTest {
 protected:
  // A headless run of `script` lines (seed 1) on an empty data folder, with `services` settings
  // when given.
  void Play(const std::string& script, const std::string& services = {}, const std::string& more = {}) {
    fs::remove_all(path("data"));
    write_text(path("s.jsonl"), script);
    std::string extra = "--seed 1 --script \"" + path("s.jsonl").string() + "\" " + more;
    if (!services.empty()) {
      write_text(path("services.json"), services);
      extra += " --services \"" + path("services.json").string() + "\"";
    }
    ASSERT_EQ(play(extra), 0) << err_;
    std::istringstream in(read_text(path("trace.jsonl")));
    lines_.clear();
    for (std::string line; std::getline(in, line);) lines_.push_back(line);
  }

  static bool Matches(const std::string& line, const Expect& pieces) {
    return std::all_of(pieces.begin(), pieces.end(),
                       [&](const std::string& p) { return line.find(p) != std::string::npos; });
  }

  // Every expectation matches a line, each after the one before; the first that does not is named.
  void ExpectInOrder(const std::vector<Expect>& expected) const {
    std::size_t at = 0;
    for (const auto& pieces : expected) {
      while (at < lines_.size() && !Matches(lines_[at], pieces)) ++at;
      if (at == lines_.size()) {
        std::string text;
        for (const auto& p : pieces) text += p + " ";
        ADD_FAILURE() << "not found in order: " << text;
        return;
      }
      ++at;
    }
  }

  [[nodiscard]] int Count(const Expect& pieces) const {
    return static_cast<int>(
        std::count_if(lines_.begin(), lines_.end(), [&](const std::string& l) { return Matches(l, pieces); }));
  }

  // Game time of every line that matches.
  [[nodiscard]] std::vector<double> Times(const Expect& pieces) const {
    std::vector<double> times;
    for (const auto& line : lines_)
      if (Matches(line, pieces)) times.push_back(std::stod(line.substr(line.find("\"t\":") + 4)));
    return times;
  }

  [[nodiscard]] std::string Pref(const std::string& key) {
    EXPECT_EQ(run("prefs --data-dir \"" + path("data").string() + "\" get " + key), 0) << err_;
    return out_;
  }

  std::vector<std::string> lines_;
};

const std::string kLevel1 = read_text(fs::path(DRAVIK_CONTENT_DIR) / "scripts" / "Level1.jsonl");
const std::string kTwoLevels = read_text(fs::path(DRAVIK_CONTENT_DIR) / "scripts" / "TwoLevels.jsonl");

// The shipped scripts are timed to the shipped levels: the steps added below are placed from the
// time of one of theirs. The script up to (not including) its first line holding `marker`.
std::string Before(const std::string& script, const std::string& marker) {
  return script.substr(0, script.rfind('\n', script.find(marker)) + 1);
}
// The "at" of the first line holding `marker`.
double AtOf(const std::string& script, const std::string& marker) {
  const std::size_t line = script.rfind('\n', script.find(marker)) + 1;
  return std::stod(script.substr(script.find("\"at\":", line) + 5));
}
std::string Step(double at, const std::string& rest) {
  std::ostringstream s;
  s << "{\"at\":" << at << "," << rest << "}\n";
  return s.str();
}
const std::string kNext = "WinPopup/Content/Continue/Next";
const std::string kQuit = "\"quit\":true";

// Level 1 to its win popup (the shipped example script) and on through level 2.
TEST_F(StoryTest, FromTheLoadingScreenThroughLossesAndWinsToTheNextLevel) {
  Play(kTwoLevels);
  EXPECT_EQ(Count({"\"k\":\"script\"", "\"error\""}), 0);
  ExpectInOrder({
      {"\"k\":\"state\"", "SessionStart"},
      {"\"event\":\"FinishLoadingEvent\""},
      {"\"k\":\"attr\"", "af_completed_level", "\"level_id\":\"0\""},  // first launch
      {"\"k\":\"level\",\"id\":0,\"resource\":\"LevelNormal/Level1\""},
      {"\"k\":\"music\"", "Episode1"},
      {"\"event\":\"ShowProgressBarEvent\",\"args\":[3,0]"},
      {"\"state\":\"StoryIntro\""},
      {"\"state\":\"GamePlay\""},
      {"\"name\":\"ChooseStagePopup\",\"open\":true"},
      {"\"k\":\"options\",\"options\":[{\"id\":", "\"picture\":\"Sprites/"},  // what the popup shows
      // A wrong option: the fail mark, the loss, its save and the continue.
      {"\"event\":\"ChooseFailItem\""},
      {"\"k\":\"attr\"", "af_option_choosing", "\"failure\":\"1\""},
      {"\"event\":\"LoseEvent\""},
      {"\"k\":\"prefs\"", "\"key\":\"Data\"", "failCount\\\":1"},
      {"\"name\":\"FailPopup\",\"open\":true"},
      {"\"k\":\"sfx\"", "StageFail"},
      {"\"event\":\"StartLastIntroCurrentStageEvent\""},
      {"\"name\":\"ChooseStagePopup\",\"open\":true"},
      {"\"event\":\"ChooseSuccessItem\""},
      {"\"event\":\"StartNextStageEvent\",\"args\":[1]"},
      {"\"event\":\"StartNextStageEvent\",\"args\":[2]"},
      {"\"event\":\"WinEvent\""},
      {"\"name\":\"WinPopup\",\"open\":true"},
      {"\"k\":\"attr\"", "af_completed_level", "\"level_id\":\"1\""},
      {"\"k\":\"prefs\"", "DataLevelNormal", "LastProcessing\\\":1", "LastWin\\\":0"},
      {"\"k\":\"sfx\"", "LevelSuccess"},
      // The next-level button, then the tap that starts level 2.
      {"\"k\":\"level\",\"id\":1,\"resource\":\"LevelNormal/Level2\""},
      {"\"state\":\"LevelIntro\""},
      {"\"name\":\"WinPopup\",\"open\":false"},
      {"\"state\":\"GamePlay\""},
      {"\"event\":\"LoseEvent\""},
      {"\"event\":\"WinEvent\""},
      {"\"k\":\"attr\"", "af_completed_level", "\"level_id\":\"2\""},
      {"\"k\":\"prefs\"", "DataLevelNormal", "LastProcessing\\\":2", "LastWin\\\":1"},
  });
  EXPECT_EQ(Count({"\"k\":\"error\""}), 0);
  // What the player has on disk afterwards.
  EXPECT_NE(Pref("DataLevelNormal").find("\"LastProcessing\":2,\"Current\":1,\"LastWin\":1"), std::string::npos)
      << out_;
  EXPECT_NE(Pref("Data").find("\"failCount\":2"), std::string::npos) << out_;
}

TEST_F(StoryTest, TheExampleScriptEndsAtTheWinPopupOfLevel1) {
  Play(kLevel1);
  EXPECT_EQ(Count({"\"k\":\"script\"", "\"error\""}), 0);
  ExpectInOrder({{"\"event\":\"WinEvent\""}, {"\"name\":\"WinPopup\",\"open\":true"}});
  EXPECT_EQ(Count({"\"k\":\"level\""}), 1);
}

// Restart replays the same level instance; reload builds it again from its resource.
TEST_F(StoryTest, RestartAndReloadStartTheLevelAgain) {
  Play(
      "{\"at\":6,\"invoke\":\"Menu.RestartCurrentLevel\"}\n"
      "{\"at\":9,\"invoke\":\"Menu.ReloadCurrentLevel\"}\n"
      "{\"at\":12,\"quit\":true}\n");
  EXPECT_EQ(Count({"\"k\":\"script\"", "\"error\""}), 0);
  ExpectInOrder({
      {"\"k\":\"level\",\"id\":0"},
      {"\"event\":\"ShowProgressBarEvent\""},
      {"\"t\":6.1", "\"event\":\"ShowProgressBarEvent\""},  // restart: 0.15 s behind the panel, next frame
      {"\"k\":\"level\",\"id\":0"},                         // reload: a new instance
  });
  EXPECT_EQ(Count({"\"k\":\"level\""}), 2);
}

// The level browser, opened from the main menu that level 2's opening shows: a locked level does
// nothing, an unlocked one starts; the settings switch is saved and silences the effects.
TEST_F(StoryTest, TheLevelBrowserAndTheSettingsWork) {
  const std::string entries = "Main/UI/LevelParent/LevelBrowser/Content/Pages/Strip/Page1/Items/";
  // From the next-level button of level 1's win popup: level 2's opening has shown the main menu.
  const double next = AtOf(kTwoLevels, kNext);
  const std::string before = Before(kTwoLevels, "Main/UI/Menu/StartArea");
  const auto browser = std::count(before.begin(), before.end(), '\n') + 1;  // the line of the first step below
  // The rating prompt of level 1's win is put away; then a quick flick to the left over the pages,
  // and one back (a sixth of a page each, in three frames).
  std::string flicks;
  for (const auto& [at, from, to] : {std::tuple{3.6, 800, 640}, std::tuple{4.2, 300, 460}}) {
    flicks += Step(next + at, "\"press_xy\":[" + std::to_string(from) + ",780]");
    flicks += Step(next + at + 0.02, "\"move_xy\":[" + std::to_string(to) + ",780]");
    flicks += Step(next + at + 0.04, "\"release_xy\":[" + std::to_string(to) + ",780]");
  }
  Play(before + Step(next + 2.5, "\"tap\":\"Main/UI/RatingPopup/Stars/Close\"") +
       Step(next + 3, "\"tap\":\"Main/UI/Menu/ButtonLstLevel\"") + flicks +
       Step(next + 5, "\"tap\":\"" + entries + "Level5\"") + Step(next + 6, "\"tap\":\"" + entries + "Level1\"") +
       Step(next + 10, "\"tap\":\"Main/UI/Menu/ButtonSetting\"") +
       Step(next + 11, "\"tap\":\"Main/UI/SettingPopup/Content/Sound\"") +
       Step(next + 12, "\"tap\":\"Main/UI/SettingPopup/Content/Close\"") +
       Step(next + 13, "\"tap\":\"Main/UI/Menu/StartArea\"") + Step(next + 17, "\"choose\":0") +
       Step(next + 21, "\"quit\":true"));
  EXPECT_EQ(Count({"\"k\":\"script\"", "\"error\""}), 0);
  ExpectInOrder({
      {"\"name\":\"LevelPopup\",\"open\":true"},
      {"\"event\":\"OnChangeValueNameChapterr\",\"args\":[1]"},  // the flicks turn the page and back
      {"\"event\":\"OnChangeValueNameChapterr\",\"args\":[0]"},
      {"\"k\":\"script\",\"step\":" + std::to_string(browser + 8) + ",\"ok\":true"},  // the locked entry
      {"\"k\":\"script\",\"step\":" + std::to_string(browser + 9) + ",\"ok\":true"},
      {"\"k\":\"level\",\"id\":0,\"resource\":\"LevelNormal/Level1\""},
      {"\"name\":\"LevelPopup\",\"open\":false"},
      {"\"name\":\"SettingPopup\",\"open\":true"},
      {"\"k\":\"prefs\",\"key\":\"SoundEnable\",\"value\":0"},
      {"\"name\":\"SettingPopup\",\"open\":false"},
      {"\"state\":\"GamePlay\""},
  });
  // Between the two: the locked entry started nothing.
  EXPECT_EQ(Count({"\"k\":\"level\",\"id\":4"}), 0);
  // Effects are off from the switch on (its own click sound comes first).
  for (double t : Times({"\"k\":\"sfx\""})) EXPECT_LE(t, next + 11 + 1e-6);
  EXPECT_EQ(Pref("SoundEnable"), "0\n");
}

// The rating prompt comes with the first win (remote level 1). After the last shipped level the
// win popup offers a restart, back to level 1; the browser's unlocked but unshipped level 3 gets
// the coming-soon popup instead of a start. (A content tree whose last shipped level is level 2.)
TEST_F(StoryTest, TheRatingPromptRestartAndComingSoon) {
  const fs::path content = path("content");
  fs::remove_all(content);
  fs::copy(DRAVIK_CONTENT_DIR, content, fs::copy_options::recursive);
  for (int level = 3; fs::exists(content / "LevelNormal" / ("Level" + std::to_string(level) + ".json")); ++level)
    fs::remove(content / "LevelNormal" / ("Level" + std::to_string(level) + ".json"));
  const double quit = AtOf(kTwoLevels, kQuit);
  Play(Before(kTwoLevels, kQuit) + Step(quit, "\"tap\":\"Main/UI/WinPopup/Content/Continue/Restart\"") +
           Step(quit + 3, "\"invoke\":\"Menu.OnLevelButtonClick\"") +
           Step(quit + 5, "\"tap\":\"Main/UI/LevelParent/LevelBrowser/Content/Pages/Strip/Page1/Items/Level3\"") +
           Step(quit + 7, "\"quit\":true"),
       {}, "--content \"" + content.string() + "\"");
  EXPECT_EQ(Count({"\"k\":\"script\"", "\"error\""}), 0);
  ExpectInOrder({
      {"\"name\":\"WinPopup\",\"open\":true"},
      {"\"name\":\"RatingPopup\",\"open\":true"},
      {"\"k\":\"level\",\"id\":1"},
      {"\"event\":\"WinEvent\""},                                // level 2 won: level 3 is not shipped
      {"\"k\":\"last_level\",\"next\":2,\"coming_soon\":true"},  // 40 levels planned
      {"\"name\":\"WinPopup\",\"open\":false"},
      {"\"k\":\"level\",\"id\":0"},
      {"\"name\":\"LevelPopup\",\"open\":true"},
      {"\"name\":\"ComingSoonPopup\",\"open\":true"},
  });
  EXPECT_EQ(Count({"\"name\":\"RatingPopup\",\"open\":true"}), 1);
  EXPECT_EQ(Count({"\"k\":\"level\",\"id\":2"}), 0);
}

// Interstitials wait for the remote start time and keep the remote step between them.
TEST_F(StoryTest, InterstitialsFollowTheRemotePacing) {
  auto pacing = [](int start, int step) {
    return "{\"remote\":{\"values\":{\"brontik_and_time_start_inters\":" + std::to_string(start) +
           ",\"brontik_and_time_step_inters\":" + std::to_string(step) + "}}}";
  };
  // An option as soon as one is offered: the ads' own durations do not put the script out of step.
  std::string eager;
  for (int t = 6; t < 50; ++t) eager += "{\"at\":" + std::to_string(t) + ",\"choose\":\"pass\"}\n";
  eager += "{\"at\":52,\"tap\":\"Main/UI/WinPopup/Content/Continue/Next\"}\n{\"at\":57,\"quit\":true}\n";
  Play(eager, pacing(12, 1000));
  EXPECT_EQ(Times({"\"call\":\"ShowInterstitial\""}).size(), 1u);
  for (double t : Times({"\"call\":\"ShowInterstitial\""})) EXPECT_GE(t, 12.0);
  ExpectInOrder({{"\"call\":\"ShowInterstitial\""},
                 {"\"k\":\"attr\"", "af_inters_api_called"},
                 {"\"callback\":\"InterstitialDisplayed\""},
                 {"\"k\":\"analytics\"", "ad_impression_mediation"},
                 {"\"callback\":\"InterstitialHidden\""}});

  // Level 2 starts at once: the step has not passed.
  ExpectInOrder({{"\"t\":52.0", "\"k\":\"script\""}, {"\"t\":52.", "\"k\":\"level\",\"id\":1"}});

  Play(eager, pacing(12, 0));
  const auto shown = Times({"\"call\":\"ShowInterstitial\""});
  ASSERT_GE(shown.size(), 2u) << "with no step, every pass after the start and the next-level button show one";
  EXPECT_EQ(Count({"\"call\":\"ShowInterstitial\""}), static_cast<int>(shown.size()));
  EXPECT_GE(shown[0], 12.0);
  // The next level waits for the ad to be hidden.
  ExpectInOrder({{"\"t\":52.", "\"call\":\"ShowInterstitial\""},
                 {"\"callback\":\"InterstitialHidden\""},
                 {"\"k\":\"level\",\"id\":1"}});
}

// The banner's height lifts the option row above it, and the height is kept for the next start.
TEST_F(StoryTest, TheBannerMovesTheOptionRow) {
  Play("{\"at\":5,\"quit\":true}\n");
  ExpectInOrder({{"\"call\":\"ShowBanner\""}});
  // 1080 x 2280 screen (gap 80) and a 168-pixel banner: 248.
  EXPECT_EQ(Pref("OptionPosY"), "248\n");

  Play("{\"at\":5,\"quit\":true}\n", "{\"mediation\":{\"banner\":{\"layout\":[0,0,0,0]}}}");
  EXPECT_NE(run("prefs --data-dir \"" + path("data").string() + "\" get OptionPosY"), 0) << "no banner, nothing saved";
}

}  // namespace
}  // namespace app_test
