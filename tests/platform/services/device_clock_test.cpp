#include <gtest/gtest.h>

#include <ctime>

#include "platform/core/World.h"
#include "platform/services/ServiceHub.h"

namespace {

// The machine's local wall clock counted like UTC seconds, as the device counts its own.
double MachineLocalSeconds() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return static_cast<double>(now) + static_cast<double>(local.tm_gmtoff);
}

// Headless runs keep the fixed start that makes them reproducible; in the window the device shows
// the machine's time, so the reminders it lists are not years in the past.
TEST(DeviceClock, HeadlessStartsAtItsFixedTimeTheWindowAtTheMachinesTime) {
  {
    eng::World world;
    eng::ServiceHub hub(world);
    EXPECT_EQ(hub.device().clock_seconds(), hub.number("device/clock_start", -1));
  }
  eng::WorldOptions options;
  options.headless = false;
  eng::World world(options);
  eng::ServiceHub hub(world);
  EXPECT_NEAR(hub.device().clock_seconds(), MachineLocalSeconds(), 5.0);
  // A jump of the clock (a script's "services" step) still moves it.
  ASSERT_EQ(hub.apply_settings(eng::Value::object({{"device", eng::Value::object({{"clock_offset_seconds", 3600.0}})}})), "");
  EXPECT_NEAR(hub.device().clock_seconds(), MachineLocalSeconds() + 3600.0, 5.0);
}

}  // namespace
