#include <gtest/gtest.h>

#include <ctime>

#include "platform/services/Device.h"

namespace {

// The start a window gives the device: the machine's local time, counted like UTC seconds.
TEST(DeviceClock, TheMachinesClockIsItsLocalTime) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  EXPECT_NEAR(eng::machine_local_clock_seconds(), static_cast<double>(now) + static_cast<double>(local.tm_gmtoff), 2.0);
}

}  // namespace
