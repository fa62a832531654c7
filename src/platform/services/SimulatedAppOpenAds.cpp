// Simulated app-open ads: a load per request (may fail per settings), a shown ad covers the game
// for a few seconds and closes.
#include <unordered_set>

#include "platform/services/Simulated.h"

namespace eng::detail {

namespace {

// Success or failure of a load or show is settled when it is called; the callbacks report it on
// later frames. An ad's id is in loaded_ from its successful load until its first show.
class SimulatedAppOpenAds final : public AppOpenAds {
 public:
  explicit SimulatedAppOpenAds(ServiceHub& hub) : hub_(hub) {}

  void initialize(std::function<void()> done) override {
    trace("call", "Initialize");
    hub_.schedule(hub_.number("app_open/init_seconds", 0.3), [this, done = std::move(done)] {
      // Set before done runs, so a load started from inside done no longer fails for want of
      // initialisation.
      initialized_ = true;
      trace("callback", "Initialized");
      if (done) done();
    });
  }

  void load(std::string_view unit, ScreenOrientation orientation,
            std::function<void(std::optional<AppOpenAd>, const std::string&)> done) override {
    Value m = base("call", "Load");  // the unit never reaches the trace
    m.set("orientation", orientation == ScreenOrientation::Portrait ? "portrait" : "landscape");
    hub_.trace("ads", std::move(m));
    // The counter is tested last, so the short-circuit spends it only on a load that would
    // otherwise succeed: with fail_next_loads at 1, a load before initialisation fails and leaves
    // it at 1.
    const bool fails = !initialized_ || unit.empty() || !hub_.flag("app_open/load_succeeds", true) ||
                       hub_.take_count("app_open/fail_next_loads");
    hub_.schedule(hub_.number("app_open/load_seconds", 1.0), [this, fails, done = std::move(done)] {
      if (fails) {
        const std::string error = initialized_ ? "no fill" : "not initialised";
        trace("callback", "LoadFailed");
        if (done) done(std::nullopt, error);
        return;
      }
      const AppOpenAd ad{next_id_++};
      loaded_.insert(ad.id);
      trace("callback", "Loaded");
      if (done) done(ad, std::string());
    });
  }

  void show(AppOpenAd ad, AppOpenAdHandlers handlers) override {
    trace("call", "Show");
    // Erased before the other checks, so an ad whose display fails is used up too and a new load
    // is needed.
    const bool known = loaded_.erase(ad.id) > 0;  // an ad is shown at most once
    if (!known || !hub_.fullscreen_ad().empty() || !hub_.flag("app_open/display_succeeds", true)) {
      hub_.schedule(0, [this, handlers, known] {
        trace("callback", "FailedToPresent");
        if (handlers.failed_to_present) handlers.failed_to_present(known ? "display failed" : "ad not loaded");
      });
      return;
    }
    hub_.schedule(0, [this, handlers] {
      // The cover goes up before the handler runs, so presented already finds fullscreen_ad set.
      hub_.set_fullscreen_ad("app_open");
      trace("callback", "Presented");
      if (handlers.presented) handlers.presented();
      trace("callback", "ImpressionRecorded");
      if (handlers.impression_recorded) handlers.impression_recorded();
      const double revenue = hub_.number("app_open/revenue", 0.0);
      Value m = base("callback", "Paid");
      m.set("revenue", revenue);
      hub_.trace("ads", std::move(m));
      if (handlers.paid) handlers.paid(revenue);
    });
    // The time counts from the call to show, not from Presented. With show_seconds at 0 both are
    // due together, and scheduling order still puts Closed second.
    hub_.schedule(hub_.number("app_open/show_seconds", 3.0), [this, handlers] {
      // Cleared before the closed handler runs, because show refuses while a cover is up and the
      // handler may want to show another loaded ad.
      hub_.set_fullscreen_ad("");
      trace("callback", "Closed");
      if (handlers.closed) handlers.closed();
    });
  }

 private:
  static Value base(std::string_view what, std::string_view name) { return ads_record("app_open", what, name); }
  void trace(std::string_view what, std::string_view name) { hub_.trace("ads", base(what, name)); }

  ServiceHub& hub_;
  bool initialized_ = false;
  std::uint64_t next_id_ = 1;
  std::unordered_set<std::uint64_t> loaded_;
};

}  // namespace

std::unique_ptr<AppOpenAds> make_simulated_app_open_ads(ServiceHub& hub) {
  return std::make_unique<SimulatedAppOpenAds>(hub);
}

}  // namespace eng::detail
