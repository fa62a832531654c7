// End-to-end runs of `dravik play --headless`: saved records, app opens, scripts and the trace.
#include <sys/wait.h>

#include "AppRun.h"
#include "support/ShippedConfig.h"

namespace app_test {
namespace {

using PlayTest = AppRunTest;

TEST_F(PlayTest, FirstRunCreatesTheRecordsAndCountsOneOpen) {
  ASSERT_EQ(play("--until 3"), 0) << err_;
  auto data = pref_writes("Data");
  ASSERT_FALSE(data.empty());
  EXPECT_EQ(data.back(), R"({"failCount":0,"appOpenCount":1})");
  auto level = pref_writes("DataLevelNormal");
  ASSERT_FALSE(level.empty());
  EXPECT_EQ(level.back(), R"({"LastProcessing":0,"Current":0,"LastWin":-1,"Count":)" +
                              std::to_string(test_support::ShippedConfig("levelCount")) +
                              R"(,"MaxStageIndex":0,"playedStageIndex":0})");

  // Every record carries time, frame and kind.
  for (const auto& r : trace()) {
    EXPECT_TRUE(r.find("t") && r.find("t")->is_number());
    EXPECT_TRUE(r.find("f") && r.find("f")->is_int());
    EXPECT_FALSE(text_of(r, "k").empty());
  }
}

TEST_F(PlayTest, ReturningFromTheBackgroundCountsAnOpenAndTheCountSurvivesTheProcess) {
  ASSERT_EQ(play("--until 3"), 0) << err_;
  write_text(path("s.jsonl"), "{\"at\":1,\"app\":\"pause\"}\n{\"at\":1.5,\"app\":\"resume\"}\n");
  ASSERT_EQ(play("--until 3 --script \"" + path("s.jsonl").string() + "\""), 0) << err_;
  EXPECT_EQ(pref_writes("Data").back(), R"({"failCount":0,"appOpenCount":3})");
  ASSERT_EQ(run("prefs --data-dir \"" + path("data").string() + "\" get Data"), 0) << err_;
  EXPECT_EQ(out_, "{\"failCount\":0,\"appOpenCount\":3}\n");
}

TEST_F(PlayTest, SameInputsWriteTheSameTrace) {
  write_text(path("s.jsonl"), "{\"at\":0.5,\"app\":\"blur\"}\n{\"at\":0.7,\"app\":\"focus\"}\n");
  const std::string args = "--until 4 --seed 7 --script \"" + path("s.jsonl").string() + "\"";
  ASSERT_EQ(play(args), 0) << err_;
  const std::string first = read_text(path("trace.jsonl"));
  std::filesystem::remove_all(path("data"));
  ASSERT_EQ(play(args), 0) << err_;
  EXPECT_EQ(read_text(path("trace.jsonl")), first);
}

TEST_F(PlayTest, StepsThatFailInTheGameAreTracedAndTheRunGoesOn) {
  write_text(path("s.jsonl"),
             "{\"at\":0.5,\"tap\":\"Nowhere/At/All\"}\n"
             "{\"at\":1.2,\"invoke\":\"NoSuchType.Method\"}\n"
             "{\"at\":1.3,\"choose\":0}\n"
             "{\"at\":1.4,\"choose\":\"pass\"}\n"
             "{\"at\":2,\"quit\":true}\n");
  ASSERT_EQ(play("--script \"" + path("s.jsonl").string() + "\""), 0) << err_;
  std::vector<int> failed;
  double last_t = 0;
  for (const auto& r : trace()) {
    last_t = r.find("t")->as_double();
    if (text_of(r, "k") == "script" && r.find("error")) failed.push_back(static_cast<int>(r.find("step")->as_int()));
  }
  EXPECT_EQ(failed, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_LE(last_t, 2.0 + 1e-9);  // quit ends the run at its step

  // --strict turns script errors into a failed run.
  EXPECT_EQ(play("--strict --script \"" + path("s.jsonl").string() + "\""), 3);
}

TEST_F(PlayTest, AScriptWithMistakesIsRefusedWholeBeforeTheRun) {
  write_text(path("s.jsonl"),
             "{\"at\":0.5,\"tap\":\"Main/UI/Menu/StartArea\"}\n"
             "not json\n"
             "{\"at\":1,\"app\":\"sideways\"}\n"
             "{\"at\":6,\"chose\":0}\n"
             "{\"at\":7,\"quit\":false}\n");
  EXPECT_EQ(play("--script \"" + path("s.jsonl").string() + "\""), 2);
  const std::string file = path("s.jsonl").string();
  for (const std::string& line : {file + ":2: not JSON", file + ":3: \"app\" takes", file + ":4: unknown key \"chose\"",
                                  file + ":5: \"quit\" takes true"})
    EXPECT_NE(err_.find(line), std::string::npos) << line << "\nin:\n" << err_;
  EXPECT_FALSE(std::filesystem::exists(path("trace.jsonl")) && !read_text(path("trace.jsonl")).empty())
      << "nothing runs";
}

// Options are shuffled by the seed; a script that chooses by outcome plays the same story with any.
TEST_F(PlayTest, TheShippedScriptWinsBothLevelsWhateverTheSeed) {
  for (const char* seed : {"1", "2", "12345"}) {
    std::filesystem::remove_all(path("data"));
    ASSERT_EQ(
        play(std::string("--strict --seed ") + seed + " --script \"" DRAVIK_CONTENT_DIR "/scripts/TwoLevels.jsonl\""),
        0)
        << seed << ": " << err_;
    int wins = 0;
    for (const auto& r : trace())
      if (text_of(r, "event") == "WinEvent") ++wins;
    EXPECT_EQ(wins, 2) << "seed " << seed;
  }
}

TEST_F(PlayTest, ADamagedStoreIsKeptAsideAndTheGameStartsFresh) {
  std::filesystem::create_directories(path("data"));
  ASSERT_EQ(play("--until 1"), 0) << err_;
  // Damage every file the store wrote.
  for (const auto& entry : std::filesystem::directory_iterator(path("data")))
    if (entry.is_regular_file()) write_text(entry.path(), "{\"Data\": tru");
  ASSERT_EQ(play("--until 1"), 0) << err_;
  ASSERT_FALSE(pref_writes("Data").empty());
  bool kept_aside = false;
  for (const auto& entry : std::filesystem::directory_iterator(path("data")))
    kept_aside |= read_text(entry.path()) == "{\"Data\": tru";
  EXPECT_TRUE(kept_aside) << "the unreadable file must not be overwritten";
}

TEST_F(PlayTest, AFailedSaveIsAnErrorRecordAndTheGamePlaysOn) {
  // The store's temporary file cannot be created (a folder is in its place), even by root.
  std::filesystem::create_directories(path("data/prefs.json.tmp"));
  write_text(path("data/prefs.json.tmp/blocker"), "");
  // Going to the background saves at once, so the failure is known by then; coming back counts an
  // app open, which the game writes again.
  write_text(path("s.jsonl"), "{\"at\":1,\"app\":\"pause\"}\n{\"at\":1.5,\"app\":\"resume\"}\n");
  EXPECT_EQ(play("--until 3 --script \"" + path("s.jsonl").string() + "\""), 1) << "the progress is not on disk";
  std::size_t errors = 0;
  bool played_on = false;
  for (const auto& r : trace()) {
    if (text_of(r, "k") == "error" && text_of(r, "message").find("could not be saved") != std::string::npos) {
      ++errors;
      EXPECT_NE(text_of(r, "where").find("prefs.json"), std::string::npos);
      EXPECT_NE(text_of(r, "message").find("prefs.json.tmp"), std::string::npos) << text_of(r, "message");
    }
    played_on |= errors > 0 && text_of(r, "k") == "prefs";
  }
  EXPECT_GE(errors, 1u);
  EXPECT_LE(errors, 2u) << "told once, not on every retry, and once more at quitting";
  EXPECT_TRUE(played_on);
  EXPECT_NE(err_.find("could not be saved"), std::string::npos) << err_;
}

TEST_F(PlayTest, ATraceThatCannotBeWrittenFailsTheRun) {
  EXPECT_EQ(run("play --headless --until 1 --data-dir \"" + path("data").string() + "\" --trace /dev/full"), 1);
  EXPECT_NE(err_.find("/dev/full: cannot write the trace"), std::string::npos) << err_;
}

TEST_F(PlayTest, AnUnreadableSoundOrSpriteLoadsAsNothingAndTheGamePlaysOn) {
  std::filesystem::copy(DRAVIK_CONTENT_DIR, path("content"), std::filesystem::copy_options::recursive);
  write_text(path("content/Sounds/Music/Episode2.json"), "{");
  write_text(path("content/Sprites/UI/Panel.json"), "{\"shapes\": 3}");
  ASSERT_EQ(play("--until 3 --content \"" + path("content").string() + "\""), 0) << err_;
  bool sound_told = false, sprite_told = false, started = false;
  for (const auto& r : trace()) {
    const std::string where = text_of(r, "where"), message = text_of(r, "message");
    if (text_of(r, "k") == "error") {
      // Where the asset is used (file and pointer), and why it could not be read.
      sound_told |= where.starts_with("Scenes/Main.json: /children/") &&
                    message.find("Sounds/Music/Episode2.json") != std::string::npos;
      sprite_told |= where.find(".json: /children/") != std::string::npos &&
                     message.find("Sprites/UI/Panel.json") != std::string::npos;
    }
    started |= text_of(r, "k") == "state";
  }
  EXPECT_TRUE(sound_told);
  EXPECT_TRUE(sprite_told);
  EXPECT_TRUE(started);
}

TEST_F(PlayTest, UsageErrorsFailWithAMessage) {
  EXPECT_NE(play("--script \"" + path("missing.jsonl").string() + "\""), 0);
  EXPECT_NE(err_.find("missing.jsonl"), std::string::npos) << err_;
  EXPECT_NE(play("--scene Scenes/NoSuchScene --until 1"), 0);
  EXPECT_NE(err_.find("Scenes/NoSuchScene"), std::string::npos) << err_;
}

}  // namespace
}  // namespace app_test

namespace app_test {
namespace {

// The texts' language is a phrase table of the content; a name that is not one is refused before
// anything runs, a language without a table falls back to English and says so.
TEST_F(PlayTest, TheLanguageOptionPicksAPhraseTable) {
  auto phrase_errors = [&] {
    int n = 0;
    for (const auto& r : trace()) n += text_of(r, "k") == "error" && text_of(r, "where") == "phrases";
    return n;
  };
  ASSERT_EQ(play("--until 1 --lang fr"), 0) << err_;
  EXPECT_EQ(phrase_errors(), 0);
  // A damaged table of a language that ships: English instead, and an error record.
  std::filesystem::copy(DRAVIK_CONTENT_DIR, path("content"), std::filesystem::copy_options::recursive);
  write_text(path("content/Phrases/fr.json"), "{ not json");
  ASSERT_EQ(play("--until 1 --lang fr --content \"" + path("content").string() + "\""), 0) << err_;
  EXPECT_EQ(phrase_errors(), 1);
  for (const char* bad : {"../fr", "fr/../en", ""})
    EXPECT_EQ(play(std::string("--until 1 --lang \"") + bad + "\""), 2) << bad;
}

}  // namespace
}  // namespace app_test

namespace app_test {
namespace {

// --mute, --no-sound and --no-music silence this run only: the stored settings are not written.
TEST_F(PlayTest, MuteFlagsSilenceTheRunAndKeepTheSettings) {
  struct Case {
    const char* flags;
    bool sounds, music;
  };
  for (const Case& c : {Case{"", true, true}, Case{"--mute", false, false}, Case{"--no-sound", false, true},
                        Case{"--no-music", true, false}}) {
    fs::remove_all(path("data"));
    ASSERT_EQ(play("--script \"" DRAVIK_CONTENT_DIR "/scripts/Level1.jsonl\" " + std::string(c.flags)), 0) << err_;
    std::size_t sfx = 0, music = 0;
    for (const auto& r : trace()) {
      sfx += text_of(r, "k") == "sfx";
      music += text_of(r, "k") == "music";
    }
    EXPECT_EQ(sfx > 0, c.sounds) << c.flags;
    EXPECT_EQ(music > 0, c.music) << c.flags;
    EXPECT_TRUE(pref_writes("SoundEnable").empty()) << c.flags;
    EXPECT_TRUE(pref_writes("MusicEnable").empty()) << c.flags;
  }
  EXPECT_EQ(play("--mute --no-music"), 2) << "--mute already says it";
}

}  // namespace
}  // namespace app_test
