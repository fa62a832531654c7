// Simulated in-app review and device facts, both read from the settings.
#include <chrono>
#include <ctime>
#include <unordered_set>

#include "platform/core/World.h"
#include "platform/services/Simulated.h"

namespace eng::detail {

namespace {

// A launch is honoured only for an id that an earlier request handed out, so the two calls share
// issued_. The delayed steps hold this, so the object must outlive the steps it has scheduled.
class SimulatedReview final : public InAppReview {
 public:
  explicit SimulatedReview(ServiceHub& hub) : hub_(hub) {}

  void request_review_flow(std::function<void(std::optional<ReviewInfo>, const std::string&)> done) override {
    trace("call", "RequestReviewFlow");
    // The outcome is settled at call time; changing the setting during the wait does not alter a
    // request already under way.
    const bool ok = hub_.flag("review/request_succeeds", true);
    hub_.schedule(hub_.number("review/request_seconds", 0.5), [this, ok, done = std::move(done)] {
      trace("callback", ok ? "ReviewFlowReady" : "ReviewFlowFailed");
      if (!ok) {
        if (done) done(std::nullopt, "request failed");
        return;
      }
      // Ids count up from 1, and each is recorded before done runs, so done may launch the flow
      // straight away.
      const ReviewInfo info{next_id_++};
      issued_.insert(info.id);
      if (done) done(info, std::string());
    });
  }

  void launch_review_flow(ReviewInfo info, std::function<void(bool)> done) override {
    trace("call", "LaunchReviewFlow");
    // The erase stands first, so an id is used up even if the setting then refuses the launch. A
    // second launch with the same id fails.
    const bool ok = issued_.erase(info.id) > 0 && hub_.flag("review/launch_succeeds", true);
    hub_.schedule(hub_.number("review/launch_seconds", 1.0), [this, ok, done = std::move(done)] {
      trace("callback", ok ? "ReviewFlowLaunched" : "ReviewFlowLaunchFailed");
      if (done) done(ok);
    });
  }

 private:
  void trace(std::string_view what, std::string_view name) {
    hub_.trace("review", Value::object({{std::string(what), name}}));
  }

  ServiceHub& hub_;
  std::uint64_t next_id_ = 1;
  std::unordered_set<std::uint64_t> issued_;
};

class SimulatedDevice final : public Device {
 public:
  explicit SimulatedDevice(ServiceHub& hub) : hub_(hub) {}

  [[nodiscard]] NetworkReachability reachability() const override {
    const std::string r = hub_.text("device/reachability", "wifi");
    if (r == "carrier") return NetworkReachability::ViaCarrierDataNetwork;
    if (r == "none") return NetworkReachability::NotReachable;
    // Text other than "carrier" or "none" ends up here too.
    return NetworkReachability::ViaLocalAreaNetwork;
  }
  [[nodiscard]] std::string unique_identifier() const override { return hub_.text("device/id", "sim-device-0001"); }
  [[nodiscard]] double clock_seconds() const override {
    // World time drives this clock, not the machine's. With the default start, 90 seconds into a
    // run and an offset of 3600, it reads 1700003690.
    return hub_.number("device/clock_start", 1700000000.0) + hub_.world().time() +
           hub_.number("device/clock_offset_seconds", 0.0);
  }

 private:
  ServiceHub& hub_;
};

}  // namespace

}  // namespace eng::detail

namespace eng {

double machine_local_clock_seconds() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t whole = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&whole, &local);
  // Adding the zone's offset makes the count read as local wall time: at two hours ahead of UTC it
  // is 7200 larger than the epoch seconds. The sum starts from now, not whole, to keep the
  // fraction of a second.
  return std::chrono::duration<double>(now.time_since_epoch()).count() + static_cast<double>(local.tm_gmtoff);
}

}  // namespace eng

namespace eng::detail {

std::unique_ptr<InAppReview> make_simulated_review(ServiceHub& hub) { return std::make_unique<SimulatedReview>(hub); }
std::unique_ptr<Device> make_simulated_device(ServiceHub& hub) { return std::make_unique<SimulatedDevice>(hub); }

}  // namespace eng::detail
