// The conventions every dravik command keeps: --version, one table of exit statuses, shared options
// anywhere on the line, clear messages for bad values and unknown commands.
#include <sys/wait.h>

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
  ASSERT_EQ(run("prefs set --data-dir " + d + " A int 7"), 0) << err_;
  for (const std::string& line : {"--data-dir " + d + " prefs get A", "prefs --data-dir " + d + " get A",
                                  "prefs get A --data-dir " + d, "prefs get --data-dir=" + d + " A"}) {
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

}  // namespace
}  // namespace app_test
