// The conventions every dravik command keeps: --version, one table of exit statuses, shared options
// anywhere on the line, clear messages for bad values and unknown commands.
#include <sys/wait.h>

#include <cstdlib>

#include "AppRun.h"

namespace app_test {
namespace {

using CommandLineTest = AppRunTest;

TEST_F(CommandLineTest, VersionAndHelpExitZeroAndHelpShowsTheExitStatuses) {
  ASSERT_EQ(run("--version"), 0) << err_;
  EXPECT_EQ(out_.rfind("dravik ", 0), 0u) << out_;
  EXPECT_NE(out_.find('.'), std::string::npos) << out_;
  ASSERT_EQ(run("--help"), 0) << err_;
  EXPECT_NE(out_.find("Exit status: 0 ok, 1 the work failed, 2 usage error"), std::string::npos) << out_;
  EXPECT_EQ(run("prefs list --help"), 0);
  EXPECT_NE(out_.find("--data-dir"), std::string::npos) << out_;
}

TEST_F(CommandLineTest, SharedOptionsAreAcceptedBeforeAndAfterTheCommand) {
  const std::string d = "\"" + path("data").string() + "\"";
  std::filesystem::create_directories(path("data"));
  ASSERT_EQ(run("prefs set --data-dir " + d + " OptionPosY float 7"), 0) << err_;
  for (const std::string& line :
       {"--data-dir " + d + " prefs get OptionPosY", "prefs --data-dir " + d + " get OptionPosY",
        "prefs get OptionPosY --data-dir " + d, "prefs get --data-dir=" + d + " OptionPosY"}) {
    ASSERT_EQ(run(line), 0) << line << ": " << err_;
    EXPECT_EQ(out_, "7\n") << line;
  }
}

TEST_F(CommandLineTest, UsageErrorsExitTwoWithAMessageThatSaysWhat) {
  struct Case {
    std::string args;
    std::string message;
  };
  const Case cases[] = {
      {"play --headless --until abc", "--until: takes game seconds, a finite number from 0, not \"abc\""},
      {"play --headless --until nan", "not \"nan\""},
      {"play --headless --until inf", "not \"inf\""},
      {"play --headless --until -3", "not \"-3\""},
      {"play --headless --seed -1", "--seed: takes a whole number from 0"},
      {"plya", "dravik: unknown command \"plya\"; did you mean \"play\"?"},
      {"prefs lsit", "dravik prefs: unknown command \"lsit\"; did you mean \"list\"?"},
      {"prefs", "dravik prefs: name a command: list, get, set, delete"},
      {"play --no-such-option", "--no-such-option"},
      // A script that cannot be read is a bad command line like a script that does not parse.
      {"play --headless --script no-such-script.jsonl", "no-such-script.jsonl: cannot read the script: no such file"},
      {"play --headless --script /", "/: is a folder, not a script"},
      {"screenshot --out x.png --script no-such-script.jsonl", "cannot read the script: no such file"},
      // A language that does not ship is refused like any other bad value.
      {"play --headless --lang de", "--lang: no phrase table \"de\" in the content (ships: en, fr)"},
      {"screenshot --out x.png --lang de", "--lang: no phrase table \"de\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run(c.args + " --data-dir \"" + path("data").string() + "\""), 2) << c.args;
    EXPECT_NE(err_.find(c.message), std::string::npos) << c.args << ": " << err_;
    EXPECT_EQ(err_.find("179769313486231"), std::string::npos) << "no DBL_MAX in: " << err_;
  }
}

TEST_F(CommandLineTest, AScriptIsReadFromStandardInput) {
  write_text(path("s.jsonl"), "{\"at\":0.5,\"app\":\"blur\"}\n{\"at\":1,\"quit\":true}\n");
  ASSERT_EQ(run("play --headless --data-dir \"" + path("data").string() + "\" --trace - --script - < \"" +
                path("s.jsonl").string() + "\""),
            0)
      << err_;
  EXPECT_NE(out_.find("\"k\":\"script\",\"step\":2,\"ok\":true"), std::string::npos) << out_;
}

// Ctrl-C or a supervisor's SIGTERM: the run shuts down as on quit, so the trace is whole and the
// store is on disk, and the process still ends by the signal.
TEST_F(CommandLineTest, ATerminatedRunFlushesItsTraceAndStore) {
  const std::string d = path("data").string(), t = path("trace.jsonl").string();
  const std::string line = "\"" DRAVIK_BINARY "\" play --headless --until 1000000 --data-dir \"" + d + "\" --trace \"" +
                           t + "\" & p=$!; for i in $(seq 200); do [ -e \"" + d +
                           "/prefs.json\" ] && break; sleep 0.05; done; " +
                           "sleep 0.2; kill -TERM $p; wait $p; echo $? > \"" + path("rc").string() + "\"";
  ASSERT_EQ(std::system(("sh -c '" + line + "'").c_str()), 0);
  EXPECT_EQ(read_text(path("rc")), "143\n");  // 128 + SIGTERM
  const std::string text = read_text(path("trace.jsonl"));
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  bool options_shown = false;
  for (const auto& r : trace()) options_shown |= text_of(r, "k") == "options";
  EXPECT_TRUE(options_shown) << "the records of the first seconds are in the file";
  EXPECT_TRUE(std::filesystem::exists(path("data") / "prefs.json"));
}

// XDG: a relative XDG_DATA_HOME is ignored; nothing is ever saved into the current folder.
TEST_F(CommandLineTest, TheDefaultDataFolderFollowsXdgAndNeverTheCurrentFolder) {
  auto set_with = [&](const std::string& env) {
    const std::string line = "cd \"" + root_.string() + "\" && env " + env + " HOME=\"" + path("home").string() +
                             "\" \"" DRAVIK_BINARY "\" prefs set SoundEnable int 0";
    return std::system(line.c_str());
  };
  ASSERT_EQ(set_with("XDG_DATA_HOME=relative"), 0);
  EXPECT_TRUE(std::filesystem::exists(path("home/.local/share/dravik/prefs.json")));
  EXPECT_FALSE(std::filesystem::exists(path("relative")));
  ASSERT_EQ(set_with("XDG_DATA_HOME=\"" + path("xdg").string() + "\""), 0);
  EXPECT_TRUE(std::filesystem::exists(path("xdg/dravik/prefs.json")));
}

// -q: nothing on standard error; by default the errors; -v: the story's progress too.
TEST_F(CommandLineTest, VerbosityChoosesWhatStandardErrorGets) {
  write_text(path("s.jsonl"), "{\"at\":0.5,\"tap\":\"Nowhere\"}\n{\"at\":3,\"quit\":true}\n");
  // A broken phrase table: an error the game reports and plays on.
  const std::string content = path("content").string();
  std::filesystem::copy(DRAVIK_CONTENT_DIR, content, std::filesystem::copy_options::recursive);
  write_text(path("content") / "Phrases" / "en.json", "{\"ep_1\": 3}");
  const std::string args = "--content \"" + content + "\" --script \"" + path("s.jsonl").string() + "\"";
  ASSERT_EQ(play("-q " + args), 0);
  EXPECT_EQ(err_, "");
  ASSERT_EQ(play(args), 0);
  EXPECT_NE(err_.find("phrases: "), std::string::npos) << err_;
  EXPECT_EQ(err_.find("] level "), std::string::npos) << err_;
  ASSERT_EQ(play("-v " + args), 0);
  EXPECT_NE(err_.find("phrases: "), std::string::npos) << err_;
  EXPECT_NE(err_.find("] level {\"id\":0"), std::string::npos) << err_;
  EXPECT_NE(err_.find("] script {\"step\":1,\"error\""), std::string::npos) << err_;
  // The error on standard error is the trace's error record.
  int errors = 0;
  for (const auto& r : trace()) errors += text_of(r, "k") == "error" && text_of(r, "where") == "phrases";
  EXPECT_GE(errors, 1);
}

}  // namespace
}  // namespace app_test
