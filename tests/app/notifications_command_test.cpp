// `dravik notifications`: what a run left scheduled on the simulated device, one line each.
#include <sys/wait.h>

#include <sstream>

#include "AppRun.h"

namespace app_test {
namespace {

using NotificationsCommand = AppRunTest;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST_F(NotificationsCommand, ListsTheRemindersARunScheduledOneLineEach) {
  ASSERT_EQ(play("--until 2"), 0) << err_;
  ASSERT_EQ(run("notifications --data-dir \"" + path("data").string() + "\""), 0) << err_;
  const auto lines = lines_of(out_);
  ASSERT_EQ(lines.size(), 3u) << out_;
  std::vector<std::string> scheduled;  // "when title body" of every schedule record
  for (const auto& r : trace())
    if (text_of(r, "k") == "notify" && text_of(r, "op") == "schedule")
      scheduled.push_back(text_of(r, "when") + "\tnotification_channel\t" + text_of(r, "title") + "\t" + text_of(r, "body"));
  EXPECT_EQ(lines, scheduled);
  // When (date and time), channel, title, body.
  EXPECT_EQ(lines[0].find('\t'), 19u);

  // A second run replaces them.
  ASSERT_EQ(play("--until 2 --seed 5"), 0) << err_;
  ASSERT_EQ(run("notifications --data-dir \"" + path("data").string() + "\""), 0) << err_;
  EXPECT_EQ(lines_of(out_).size(), 3u);
}

TEST_F(NotificationsCommand, NothingScheduledPrintsNothingAndADamagedFileIsAnError) {
  fs::create_directories(path("data"));
  ASSERT_EQ(run("notifications --data-dir \"" + path("data").string() + "\""), 0) << err_;
  EXPECT_EQ(out_, "");
  fs::create_directories(path("data") / "device");
  write_text(path("data") / "device" / "notifications.bin", std::string("\0\x09\0\0\0", 5));
  EXPECT_EQ(run("notifications --data-dir \"" + path("data").string() + "\""), 1);
  EXPECT_NE(err_.find("notifications.bin: byte "), std::string::npos) << err_;
  EXPECT_EQ(run("notifications --data-dir \"" + path("nowhere").string() + "\""), 1);
}

}  // namespace
}  // namespace app_test
