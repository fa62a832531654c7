// `dravik prefs`: QA's view of a data folder's preference store.
#include <sys/wait.h>

#include "AppRun.h"

namespace app_test {
namespace {

// Runs the prefs command through run() and checks its exit status, its output in out_ and its
// messages in err_. SetUp makes an empty "data" folder, while some tests name folders that are
// missing or out of reach. A test usually writes with one run() and reads back with another, so
// the store on disk is what links the calls. Status 1 is expected when the folder or the save
// fails, and 2 when a key, type or value is refused. The last test starts the game on a store the
// command wrote.
class PrefsCommandTest : public AppRunTest {
 protected:
  void SetUp() override {
    AppRunTest::SetUp();
    std::filesystem::create_directories(path("data"));
  }
};

TEST_F(PrefsCommandTest, SetCreatesAMissingDataFolderAndReadingCommandsDoNot) {
  // delete stands with the reading commands: a missing folder holds nothing to remove, so it must
  // fail without creating one.
  for (const char* read : {"list", "get SoundEnable", "delete SoundEnable"}) {
    EXPECT_EQ(run("prefs --data-dir \"" + path("typo").string() + "\" " + read), 1) << read;
    EXPECT_NE(err_.find("no data folder here"), std::string::npos) << read << ": " << err_;
    // All three commands share this path, so a folder made by one of them would also hide the
    // missing-folder message from the next.
    EXPECT_FALSE(std::filesystem::exists(path("typo"))) << read;
  }
  // Neither "new" nor "folder" exists, so set has to create the parent as well as the last folder.
  const std::string d = "prefs --data-dir \"" + path("new/folder").string() + "\" ";
  ASSERT_EQ(run(d + "set SoundEnable int 0"), 0) << err_;
  ASSERT_EQ(run(d + "get SoundEnable"), 0) << err_;
  EXPECT_EQ(out_, "0\n");
}

TEST_F(PrefsCommandTest, ASaveThatFailsExitsOneAndSaysWhy) {
  // A folder in place of the store's temporary file: no save can be made, even by root.
  std::filesystem::create_directories(path("data/prefs.json.tmp"));
  // The file keeps the folder from being empty, so a plain remove, which does delete an empty
  // folder, cannot clear the way for the save.
  write_text(path("data/prefs.json.tmp/blocker"), "");
  const std::string d = "prefs --data-dir \"" + path("data").string() + "\" ";
  EXPECT_EQ(run(d + "set RateKey int 1"), 1);
  EXPECT_NE(err_.find("could not be saved"), std::string::npos) << err_;
  // With the obstacle gone the same command succeeds, so the failure came from the blocked save
  // and not from the arguments. It also stores RateKey, which gives the delete below something to
  // remove.
  std::filesystem::remove_all(path("data/prefs.json.tmp"));
  ASSERT_EQ(run(d + "set RateKey int 1"), 0) << err_;
  // Blocks the temporary file again, because a delete has to save the store too and must report a
  // failure the same way.
  std::filesystem::create_directories(path("data/prefs.json.tmp/x"));
  EXPECT_EQ(run(d + "delete RateKey"), 1);
}

TEST_F(PrefsCommandTest, AFolderThatCannotBeReachedIsAMessageNotAnAbort) {
  // A loop of links stops the path as an unsearchable parent does, for root too.
  std::filesystem::create_symlink(path("loop"), path("loop"));
  // set is included because it creates missing folders, yet no folder can be made behind the loop.
  // Filesystem calls without an error_code throw on such a path, so each command has to turn that
  // into a message and status 1.
  for (const char* op : {"list", "get RateKey", "set RateKey int 1"}) {
    EXPECT_EQ(run("prefs --data-dir \"" + path("loop/data").string() + "\" " + op), 1) << op;
    EXPECT_NE(err_.find("cannot be reached"), std::string::npos) << op << ": " << err_;
  }
}

TEST_F(PrefsCommandTest, SetGetListDelete) {
  const std::string d = "prefs --data-dir \"" + path("data").string() + "\" ";
  ASSERT_EQ(run(d + "set SoundEnable int 0"), 0) << err_;
  ASSERT_EQ(run(d + "set OptionPosY float 0.25"), 0) << err_;
  // The inner quotes keep both words in one argument, and get prints the value without them.
  ASSERT_EQ(run(d + "set CurrentLanguageKey string \"two words\""), 0) << err_;
  ASSERT_EQ(run(d + "get SoundEnable"), 0);
  EXPECT_EQ(out_, "0\n");
  ASSERT_EQ(run(d + "get CurrentLanguageKey"), 0);
  EXPECT_EQ(out_, "two words\n");
  ASSERT_EQ(run(d + "list"), 0);
  // Rows come sorted by key, not in the order they were set: SoundEnable was stored first and is
  // listed last.
  EXPECT_EQ(out_, "CurrentLanguageKey\tstring\ttwo words\nOptionPosY\tfloat\t0.25\nSoundEnable\tint\t0\n");
  ASSERT_EQ(run(d + "delete OptionPosY"), 0) << err_;
  EXPECT_NE(run(d + "get OptionPosY"), 0);
}

TEST_F(PrefsCommandTest, BadValuesAreRefusedAndChangeNothing) {
  const std::string d = "prefs --data-dir \"" + path("data").string() + "\" ";
  ASSERT_EQ(run(d + "set SoundEnable int 1"), 0) << err_;
  // "3x" starts with a valid number, so the whole text must convert; the 20-digit value overflows
  // 64 bits; "inf" is a float to many parsers but has no JSON form; bool is not an accepted type.
  for (const char* bad : {"set SoundEnable int 3x", "set SoundEnable int 99999999999999999999",
                          "set OptionPosY float nope", "set OptionPosY float inf", "set SoundEnable bool 1"}) {
    EXPECT_EQ(run(d + bad), 2) << bad;
    EXPECT_FALSE(err_.empty()) << bad;
  }
  // Had "3x" been cut to its leading digit, this would print 3.
  ASSERT_EQ(run(d + "get SoundEnable"), 0);
  EXPECT_EQ(out_, "1\n");
}

// The game registers its keys and their types: a key it does not read, or a type it would ignore,
// is refused with what it expects, unless forced.
TEST_F(PrefsCommandTest, SetKnowsTheGamesKeysAndTypes) {
  const std::string d = "prefs --data-dir \"" + path("data").string() + "\" ";
  struct Case {
    const char* args;
    const char* message;
  };
  // Each message is a fragment to look for in err_, so it may be shorter than the full text.
  // StoryIntro_7 is known through its family, which list --all shows as StoryIntro_*.
  const Case cases[] = {
      {"set SoundEnable float 0", "\"SoundEnable\" is an int key (default 1): the game would not read a float"},
      {"set SoundEnabel int 0", "\"SoundEnabel\" is no key the game reads; did you mean \"SoundEnable\"?"},
      {"set Data int 3", "\"Data\" is a string key"},
      {"set StoryIntro_7 string yes", "\"StoryIntro_7\" is an int key"},
      // A switch the game reads as on only when it is 1: any other number would silently mean off.
      {"set SoundEnable int 7", "\"SoundEnable\" is a switch: 0 (off) or 1 (on), not 7"},
      {"set MusicEnable int -1", "\"MusicEnable\" is a switch: 0 (off) or 1 (on), not -1"},
      {"set StoryIntro_7 int 2", "\"StoryIntro_7\" is a switch"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run(d + c.args), 2) << c.args;
    EXPECT_NE(err_.find(c.message), std::string::npos) << c.args << ": " << err_;
    EXPECT_NE(err_.find("--force"), std::string::npos) << err_;
  }
  // Listing an empty store is a success with no output, not an error.
  EXPECT_EQ(run(d + "list"), 0);
  EXPECT_EQ(out_, "") << "nothing was stored";
  ASSERT_EQ(run(d + "set StoryIntro_7 int 1"), 0) << err_;  // a key of a known family
  ASSERT_EQ(run(d + "set SoundEnable int 0"), 0) << err_;
  // --force gets past both kinds of refusal: here a switch value other than 0 or 1, and below a
  // key the game does not read.
  ASSERT_EQ(run(d + "set --force SoundEnable int 7"), 0) << err_;
  ASSERT_EQ(run(d + "set --force SoundEnabel int 0"), 0) << err_;
  ASSERT_EQ(run(d + "get SoundEnabel"), 0) << err_;
  EXPECT_EQ(out_, "0\n");
}

TEST_F(PrefsCommandTest, ListAllShowsEveryKnownKeyWithItsDefaultAndWhetherStored) {
  const std::string d = "prefs --data-dir \"" + path("data").string() + "\" ";
  ASSERT_EQ(run(d + "set SoundEnable int 0"), 0) << err_;
  ASSERT_EQ(run(d + "set --force Stray int 5"), 0) << err_;
  ASSERT_EQ(run(d + "list --all"), 0) << err_;
  // Each row is searched for on its own, so their order is not checked. The closing newline pins
  // the last column, which tells a stored key, a default and an unknown key apart.
  for (const char* line :
       {"SoundEnable\tint\t0\tstored\n", "MusicEnable\tint\t1\tdefault\n", "OptionPosY\tfloat\t180\tdefault\n",
        "StoryIntro_*\tint\t0\tdefault\n", "Stray\tint\t5\tunknown\n"})
    EXPECT_NE(out_.find(line), std::string::npos) << line << "in:\n" << out_;
}

// Values with tabs and newlines cannot split the lines or shift the columns; --json is exact.
TEST_F(PrefsCommandTest, ListIsSafeToScript) {
  const std::string d = "prefs --data-dir \"" + path("data").string() + "\" ";
  // The shell's printf turns the escapes into a real tab, a real newline and one backslash, so the
  // stored value is a, tab, b, newline, c, backslash, d. The plain list must print these as
  // escapes, with the backslash doubled so that it cannot be taken for the start of one.
  ASSERT_EQ(run(d + "set CurrentLanguageKey string \"$(printf 'a\\tb\\nc\\\\d')\""), 0) << err_;
  ASSERT_EQ(run(d + "list"), 0);
  EXPECT_EQ(out_, "CurrentLanguageKey\tstring\ta\\tb\\nc\\\\d\n");
  ASSERT_EQ(run(d + "list --json"), 0);
  auto list = eng::parse_json(out_);
  ASSERT_TRUE(list && list->is_array()) << out_;
  ASSERT_EQ(list->as_array().size(), 1u);
  EXPECT_EQ(text_of(list->as_array()[0], "value"), "a\tb\nc\\d");
  EXPECT_EQ(text_of(list->as_array()[0], "type"), "string");
}

// A damaged store stays exactly as it is when QA only looks at it.
TEST_F(PrefsCommandTest, ReadingADamagedStoreChangesNothingOnDisk) {
  const std::string d = "prefs --data-dir \"" + path("data").string() + "\" ";
  ASSERT_EQ(run(d + "set SoundEnable int 0"), 0) << err_;
  ASSERT_EQ(run(d + "set MusicEnable int 0"), 0) << err_;  // the first value is now the previous copy
  write_text(path("data") / "prefs.json", "{\"SoundEnable\": tru");
  // Joins every file name with its content, so a file that is added, removed, renamed or rewritten
  // changes the result.
  auto snapshot = [&] {
    std::string all;
    for (const auto& entry : std::filesystem::directory_iterator(path("data")))
      all += entry.path().filename().string() + "=" + read_text(entry.path()) + "\n";
    return all;
  };
  const std::string before = snapshot();
  ASSERT_EQ(run(d + "list"), 0) << err_;
  // The previous copy dates from before the second set, so MusicEnable is missing from it.
  EXPECT_EQ(out_, "SoundEnable\tint\t0\n") << "the previous copy is shown";
  EXPECT_NE(err_.find("previous copy"), std::string::npos) << err_;
  ASSERT_EQ(run(d + "get SoundEnable"), 0) << err_;
  EXPECT_EQ(snapshot(), before);
}

TEST_F(PrefsCommandTest, TheGameReadsWhatQaWrote) {
  const std::string d = "prefs --data-dir \"" + path("data").string() + "\" ";
  ASSERT_EQ(run(d + "set Data string '{\"failCount\":2,\"appOpenCount\":5}'"), 0) << err_;
  ASSERT_EQ(play("--until 1"), 0) << err_;
  // The count going from 5 to 6 with failCount still 2 shows that the game loaded this record; a
  // fresh one would start from zero.
  EXPECT_EQ(pref_writes("Data").back(), R"({"failCount":2,"appOpenCount":6})");
}

}  // namespace
}  // namespace app_test
