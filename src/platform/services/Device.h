// The device facts the game reads: network reachability, the unique identifier and the wall clock.
#pragma once
#include <string>

namespace eng {

enum class NetworkReachability { NotReachable, ViaCarrierDataNetwork, ViaLocalAreaNetwork };

class Device {
 public:
  virtual ~Device() = default;
  [[nodiscard]] virtual NetworkReachability reachability() const = 0;
  [[nodiscard]] virtual std::string unique_identifier() const = 0;
  // Local wall-clock seconds (simulated: a start time plus game time plus any clock jump).
  [[nodiscard]] virtual double clock_seconds() const = 0;
};

// The machine's own local wall clock, counted like the device's (local time as if it were UTC): the
// start a windowed run gives the simulated device ("device/clock_start").
[[nodiscard]] double machine_local_clock_seconds();

}  // namespace eng
