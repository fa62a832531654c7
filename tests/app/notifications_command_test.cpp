// `dravik notifications`: what a run left scheduled on the simulated device, one line each.
#include <sys/stat.h>
#include <sys/wait.h>

#include <functional>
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
  // Every field of every schedule record, in the listing's order; the icons and the group the
  // game sets were once shown nowhere.
  std::vector<std::string> scheduled;
  for (const auto& r : trace()) {
    if (text_of(r, "k") != "notify" || text_of(r, "op") != "schedule") continue;
    std::string line = text_of(r, "when");
    for (const char* member :
         {"channel", "title", "body", "subtitle", "group", "small_icon", "large_icon", "intent_data"})
      line += "\t" + text_of(r, member);
    const eng::Value* badge = r.find("badge");
    ASSERT_TRUE(badge && r.find("auto_cancel") && r.find("id"));
    line += std::string("\t") + (r.find("auto_cancel")->as_bool() ? "auto-cancel" : "") + "\t" +
            (badge->is_null() ? "" : std::to_string(badge->as_int())) + "\t" + std::to_string(r.find("id")->as_int());
    EXPECT_NE(text_of(r, "small_icon"), "") << "the game sets its icons";
    scheduled.push_back(line);
  }
  EXPECT_EQ(lines, scheduled);
  // When (date and time), channel, title, body, ...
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

// The device file is read as the store reads its own: a regular file of bounded size whose times
// are dates. A link to /dev/zero once grew the process without end, a FIFO blocked for ever, and a
// time of INT64_MIN was listed as the year 29228.
TEST_F(NotificationsCommand, ADeviceFileThatIsNoScheduleIsReportedAndSetAside) {
  const fs::path file = path("data") / "device" / "notifications.bin";
  // One entry without id, texts or badge, delivered at INT64_MIN ticks.
  const std::string int64_min_time = std::string("\0\x01\0\0\0\0\0\0\0\0\0", 11) + std::string("\0\0\0\0\0\0\0\x80", 8);
  const struct {
    const char* name;
    std::function<void()> make;
    const char* message;
  } cases[] = {
      {"a link to /dev/zero", [&] { fs::create_symlink("/dev/zero", file); }, "not a regular file"},
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, "not a regular file"},
      {"a folder", [&] { fs::create_directory(file); }, "not a regular file"},
      {"too large", [&] { write_text(file, std::string((4u << 20) + 1, '\0')); }, "larger than 4 MB"},
      {"a time before the calendar", [&] { write_text(file, int64_min_time); },
       "byte 11: the delivery time -9223372036854775808 is outside the calendar"},
  };
  for (const auto& c : cases) {
    fs::remove_all(path("data"));
    fs::create_directories(file.parent_path());
    c.make();
    EXPECT_EQ(run("notifications --data-dir \"" + path("data").string() + "\""), 1) << c.name;
    EXPECT_NE(err_.find(std::string("notifications.bin: ") + c.message), std::string::npos) << c.name << ": " << err_;
    // A run reports it, keeps it aside and schedules anew.
    EXPECT_EQ(play("--until 2"), 0) << c.name << ": " << err_;
    EXPECT_NE(err_.find(c.message), std::string::npos) << c.name << ": " << err_;
    EXPECT_TRUE(fs::exists(fs::symlink_status(path("data") / "device" / "notifications.bin.damaged"))) << c.name;
    EXPECT_EQ(run("notifications --data-dir \"" + path("data").string() + "\""), 0) << c.name << ": " << err_;
    EXPECT_EQ(lines_of(out_).size(), 3u) << c.name;
  }
}

}  // namespace
}  // namespace app_test
