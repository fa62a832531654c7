/*
 * Runs the game's notification manager and gateway in a stepped world and checks what reaches the
 * simulated device: its schedule, its shade and the traced operations. A test boots a world over a
 * data folder, adds the two components to one node and steps past the moment the gateway
 * schedules. Later times are reached by shifting the device clock through a setting, not by
 * stepping for days. A second boot within a test reuses the folder, so the device schedule carries
 * over while the trace starts empty.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "game/Register.h"
#include "game/notifications/LocalNotificationsManager.h"
#include "game/notifications/NotificationGateway.h"
#include "game/notifications/Strings.h"
#include "game/state/StateFixture.h"
#include "platform/core/Node.h"
#include "platform/data/Json.h"
#include "platform/services/NotificationFile.h"
#include "platform/ui/PhraseTable.h"

namespace {

using Quorvel::Notifications::LocalNotificationsManager;
using Quorvel::Notifications::NotificationGateway;
using Mode = LocalNotificationsManager::OperatingMode;
namespace fs = std::filesystem;
constexpr double kDay = 86400.0;

// The game's reminder node (manager and gateway) on a device whose schedule lives in the data folder.
class Reminders : public state_test::StateFixture {
 protected:
  // A new process on the same device, `hoursLater` after the first launch.
  void Boot(double hoursLater = 0) {
    // Restart replaces the world and clears the trace but leaves dir_ on disk, which is how the
    // schedule outlives the process. The hub is new as well, so it has to be given the data folder
    // and the clock offset again.
    Restart();
    services_->set_data_folder(dir_ / "data");
    EXPECT_EQ(services_->apply_settings(eng::Value::object(
                  {{"device", eng::Value::object({{"clock_offset_seconds", hoursLater * 3600.0}})}})),
              std::nullopt);
  }
  // Boots and starts the reminder node, running until the reminders are scheduled.
  NotificationGateway& Launch(std::vector<float> days, double hoursLater = 0, Mode mode = Mode::NoQueue) {
    Boot(hoursLater);
    return Build(std::move(days), mode);
  }
  // Works on the world that Boot opened. A test that changes the phrases calls Boot and Build
  // separately, because another Boot would replace that world.
  NotificationGateway& Build(std::vector<float> days, Mode mode = Mode::NoQueue) {
    eng::Node& node = world().create_node("Notifications");
    manager_ = &node.add_component<LocalNotificationsManager>();
    manager_->mode = mode;
    auto& gateway = node.add_component<NotificationGateway>();
    gateway.notificationDays = std::move(days);
    // Read before any frame runs, so expected fire times are this reading plus the one second
    // before scheduling plus the day offset.
    launchClock_ = services_->device().clock_seconds();
    // Scheduling comes one second after the start; 1.1 seconds gets past it.
    Run(1.1);
    return gateway;
  }
  // Steps whole frames until the world's time reaches the end. The 1e-9 taken off keeps rounding
  // in the summed frame times from adding an extra frame.
  void Run(double seconds) {
    const double end = world().time() + seconds - 1e-9;
    while (world().time() < end) world().step();
  }
  [[nodiscard]] std::vector<eng::ChannelNotification> Scheduled() { return services_->notifications().scheduled(); }
  // Gives the matching trace records as JSON text, so a test can count them or search for a
  // member. Boot clears the trace, so the counts cover the current process only.
  [[nodiscard]] std::vector<std::string> Ops(std::string_view op) const {
    std::vector<std::string> found;
    for (const auto& v : tracer_.of("notify"))
      if (v.find("op")->as_string() == op) found.push_back(eng::to_json(v));
    return found;
  }
  // Moves the device clock to an absolute reading. The offset in force is taken out first to get
  // the unshifted clock: a reading of 5000 at offset 3600 has a base of 1400, so a target of 9000
  // needs an offset of 7600. If the old offset were left in, a second jump would fall short by
  // that amount.
  void JumpClockTo(double clockSeconds) {
    const double offset =
        clockSeconds - (services_->device().clock_seconds() - services_->number("device/clock_offset_seconds", 0.0));
    EXPECT_EQ(services_->apply_settings(
                  eng::Value::object({{"device", eng::Value::object({{"clock_offset_seconds", offset}})}})),
              std::nullopt);
  }

  // Belongs to its node and goes with the world; each Build points this at the new one.
  LocalNotificationsManager* manager_ = nullptr;
  double launchClock_ = 0;
};

TEST_F(Reminders, EachLaunchReplacesTheRemindersWithTheAuthoredDayOffsets) {
  // The half day is given last, so the sorted expectations below also show that the result does
  // not follow the order of the list.
  Launch({1, 3, 7, 0.5f});
  auto first = Scheduled();
  ASSERT_EQ(first.size(), 4u);
  // Scheduled one second after the start, by fire time.
  const double at = launchClock_ + 1.0;
  const double expected[] = {0.5 * kDay, 1 * kDay, 3 * kDay, 7 * kDay};
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_NEAR(first[i].notification.fire_time - at, expected[i], 0.05) << i;
    EXPECT_EQ(first[i].channel, "notification_channel");
    EXPECT_EQ(first[i].notification.group, "notification_channel");
    EXPECT_EQ(first[i].notification.small_icon, "small_icon");
    EXPECT_EQ(first[i].notification.large_icon, "large_icon");
    EXPECT_EQ(first[i].notification.number, -1) << "no badge";
  }
  EXPECT_EQ(Ops("channel").size(), 1u);
  EXPECT_EQ(Ops("cancel").size(), 1u) << "everything cancelled before scheduling";

  // An hour later the game starts again: the device kept the schedule, and the launch replaces it.
  Launch({1, 3, 7, 0.5f}, 1.0);
  auto second = Scheduled();
  // Four again; keeping the stored reminders beside the new ones would give eight.
  ASSERT_EQ(second.size(), 4u);
  for (std::size_t i = 0; i < second.size(); ++i)
    EXPECT_NEAR(second[i].notification.fire_time - (launchClock_ + 1.0), expected[i], 0.05) << i;
  EXPECT_NEAR(second[0].notification.fire_time - first[0].notification.fire_time, 3600.0, 0.05);
}

TEST_F(Reminders, WithoutPhrasesTheTextsAreTheEnglishOnesAndEveryIndexOccurs) {
  Boot();
  // This has to come between Boot and Build: the phrases belong to the world that Boot makes, and
  // the texts are chosen while Build runs.
  eng::phrases(world()).set_sheet("en", {});
  // Enough draws to make a missed text very unlikely: if five titles are drawn evenly, one given
  // title stays out with a chance of 0.8 to the power 150, about 3e-15.
  Build(std::vector<float>(150, 2.0f));
  const std::set<std::string> titles(Quorvel::Dravik::Strings::NotificationTitles.begin(),
                                     Quorvel::Dravik::Strings::NotificationTitles.end());
  const std::set<std::string> bodies(Quorvel::Dravik::Strings::NotificationBodies.begin(),
                                     Quorvel::Dravik::Strings::NotificationBodies.end());
  std::set<std::string> seenTitles, seenBodies;
  for (const auto& n : Scheduled()) {
    EXPECT_TRUE(titles.count(n.notification.title)) << n.notification.title;
    EXPECT_TRUE(bodies.count(n.notification.text)) << n.notification.text;
    seenTitles.insert(n.notification.title);
    seenBodies.insert(n.notification.text);
  }
  EXPECT_EQ(seenTitles, titles) << "title 4 is drawn too";
  EXPECT_EQ(seenBodies, bodies) << "body 3 is drawn too";
}

TEST_F(Reminders, APhraseOverridesTheEnglishText) {
  eng::PhraseSheet sheet;
  // Every index that can be drawn gets a phrase, five titles and four bodies, so the checks do not
  // depend on which one comes up.
  for (int i = 0; i < 5; ++i) sheet["Title_" + std::to_string(i)] = "T" + std::to_string(i);
  for (int i = 0; i < 4; ++i) sheet["Body_" + std::to_string(i)] = "B" + std::to_string(i);
  Boot();
  eng::phrases(world()).set_sheet("xx", sheet);
  Build({1});
  ASSERT_EQ(Scheduled().size(), 1u);
  EXPECT_EQ(Scheduled()[0].notification.title.front(), 'T');
  EXPECT_EQ(Scheduled()[0].notification.text.front(), 'B');
}

TEST_F(Reminders, OneDeliveredInTheForegroundIsDismissedOneInTheBackgroundStays) {
  Launch({1, 2});
  // The first reminder is due a day and one second after launchClock_, so ten seconds past the day
  // is beyond it and still nearly a day short of the second.
  JumpClockTo(launchClock_ + 1 * kDay + 10);
  Run(0.1);
  ASSERT_EQ(Ops("deliver").size(), 1u);
  EXPECT_NE(Ops("deliver")[0].find(R"("foreground":true)"), std::string::npos);
  ASSERT_EQ(Ops("dismiss").size(), 1u);
  EXPECT_TRUE(services_->notifications().displayed().empty()) << "taken out of the shade at once";

  world().set_application_paused(true);
  world().set_application_focused(false);
  JumpClockTo(launchClock_ + 2 * kDay + 10);
  Run(0.1);
  ASSERT_EQ(Ops("deliver").size(), 2u);
  EXPECT_NE(Ops("deliver")[1].find(R"("foreground":false)"), std::string::npos);
  // The count runs from the boot, so staying at one means the background arrival added no
  // dismissal.
  EXPECT_EQ(Ops("dismiss").size(), 1u);
  EXPECT_EQ(services_->notifications().displayed().size(), 1u);
  EXPECT_TRUE(Scheduled().empty());
}

// One that fell due while no game ran arrived in the background: at the next launch it is in the
// shade, not taken out of it as an arrival in the foreground is.
TEST_F(Reminders, OneDueWhileNoGameRanStaysInTheShadeAtTheNextLaunch) {
  Launch({1});
  ASSERT_EQ(Scheduled().size(), 1u);
  // Kept to show that the notification found in the shade later is this one and not the one the
  // second launch schedules.
  const int id = Scheduled()[0].id;
  Launch({1}, 25.0);
  const auto delivered = Ops("deliver");
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_NE(delivered[0].find(R"("foreground":false)"), std::string::npos) << delivered[0];
  const auto shade = services_->notifications().displayed();
  ASSERT_EQ(shade.size(), 1u);
  EXPECT_EQ(shade[0].id, id);
}

TEST_F(Reminders, TheQueueModeOnlyQueuesTimedNotificationsAndDropsThemWhenDue) {
  struct Expired {
    int count = 0;
    void On(Quorvel::Notifications::PendingNotification&) { ++count; }
  } expired;
  Launch({1, 2}, 0, Mode::QueueClearAndReschedule);
  // Subscribed after Launch, when the manager exists. Neither reminder is due yet, so no event is
  // missed.
  const eng::Connection connection = manager_->LocalNotificationExpired.Add<&Expired::On>(&expired);
  EXPECT_TRUE(Scheduled().empty()) << "nothing reaches the device in a queue mode";
  EXPECT_TRUE(Ops("schedule").empty());
  ASSERT_EQ(manager_->PendingNotifications().size(), 2u);
  for (const auto& p : manager_->PendingNotifications()) {
    ASSERT_TRUE(p->Notification().Id());
    EXPECT_GE(*p->Notification().Id(), 0);
  }

  JumpClockTo(launchClock_ + 1 * kDay + 10);
  Run(0.05);
  EXPECT_EQ(expired.count, 1);
  EXPECT_EQ(manager_->PendingNotifications().size(), 1u);
  // The clock is still past the first due time, so these frames would raise the event again if the
  // entry had stayed queued.
  Run(0.5);
  EXPECT_EQ(expired.count, 1) << "raised once";

  world().set_application_focused(false);
  // The remaining entry is not due for almost a day, so its removal comes from the focus and not
  // from expiry.
  world().set_application_focused(true);
  EXPECT_TRUE(manager_->PendingNotifications().empty()) << "gaining focus empties the queue";
}

TEST_F(Reminders, ASecondInitializeChangesNothing) {
  Launch({1});
  auto* platform = manager_->Platform();
  // Launch has already registered one channel. A different one is passed here, so a repeat that
  // took effect would show as a second channel record or a new platform object.
  manager_->Initialize({{"other", "Other", "Another channel"}});
  EXPECT_EQ(manager_->Platform(), platform);
  EXPECT_EQ(Ops("channel").size(), 1u);
}

TEST_F(Reminders, ADamagedDeviceScheduleIsKeptAsideAndTheGameSchedulesAnew) {
  fs::create_directories(dir_ / "data" / "device");
  // The explicit length keeps the zero bytes; without it the string would end at the first one and
  // be empty.
  std::ofstream(dir_ / "data" / "device" / "notifications.bin", std::ios::binary) << std::string("\0\x05\0\0\0\x01", 6);
  Launch({1});
  EXPECT_EQ(Scheduled().size(), 1u);
  EXPECT_TRUE(fs::exists(dir_ / "data" / "device" / "notifications.bin.damaged"));
  const auto errors = tracer_.of("error");
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors[0].find("message")->as_string().find("byte "), std::string::npos);
}

}  // namespace
