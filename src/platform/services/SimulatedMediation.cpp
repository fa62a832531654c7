// Simulated ad mediation: loads take a while and may fail (per settings), a shown ad covers the game
// for a few seconds and then hides, rewards and paid impressions are reported on the way.
#include <string>

#include "platform/core/World.h"
#include "platform/services/Simulated.h"

namespace eng::detail {

namespace {

enum class AdState { Idle, Loading, Ready, Showing };

// One slot per format, so a format holds at most one ad. The state runs Idle, Loading, Ready,
// Showing and back to Idle; a failed load or display returns it to Idle early.
struct Fullscreen {
  const char* format;  // "interstitial" / "rewarded": settings section and overlay name
  const char* label;   // "Interstitial" / "Rewarded": trace names
  AdState state = AdState::Idle;
  std::string unit;  // the unit being loaded or held
};

// Calls change the state at once, while their results arrive later through steps scheduled on the
// hub. Those steps hold this and a reference to a slot, so the object must outlive them. Each
// callback is copied before it is called, so it may replace itself in callbacks() while running.
class SimulatedMediation final : public AdMediation {
 public:
  explicit SimulatedMediation(ServiceHub& hub) : hub_(hub) {}

  MediationCallbacks& callbacks() override { return cb_; }

  void set_sdk_key(std::string key) override {
    trace_call("SetSdkKey");  // the key itself never reaches the trace
    key_ = std::move(key);
  }

  void initialize() override {
    trace_call("Initialize");
    // A repeated call is traced but starts nothing, so the initialized callback comes once.
    if (init_started_) return;
    init_started_ = true;
    hub_.schedule(hub_.number("mediation/init_seconds", 0.5), [this] {
      initialized_ = true;
      trace_callback("Initialized");
      // A banner created while initialisation was pending has waited for this moment; one created
      // later starts its own load in create_banner.
      if (!banner_unit_.empty()) start_banner_load();
      if (auto f = cb_.initialized) f(configuration());
    });
  }

  [[nodiscard]] bool is_initialized() const override { return initialized_; }
  [[nodiscard]] bool has_user_consent() const override { return hub_.flag("mediation/user_consent", true); }
  [[nodiscard]] MediationConfiguration configuration() const override {
    return {hub_.text("mediation/country_code", "US")};
  }

  void load_interstitial(std::string_view unit) override { load(inters_, unit); }
  [[nodiscard]] bool is_interstitial_ready(std::string_view unit) const override { return ready(inters_, unit); }
  void show_interstitial(std::string_view unit) override { show(inters_, unit); }
  void load_rewarded(std::string_view unit) override { load(rewarded_, unit); }
  [[nodiscard]] bool is_rewarded_ready(std::string_view unit) const override { return ready(rewarded_, unit); }
  void show_rewarded(std::string_view unit) override { show(rewarded_, unit); }

  void create_banner(std::string_view unit, BannerPosition position) override {
    trace_call("CreateBanner", "position", position == BannerPosition::BottomCenter ? "bottom_center" : "top_center");
    // The first non-empty unit is kept for good. Later calls are traced and dropped, even if that
    // banner's load failed.
    if (unit.empty() || !banner_unit_.empty()) return;
    banner_unit_ = std::string(unit);
    if (initialized_) start_banner_load();
  }
  void set_banner_extra_parameter(std::string_view unit, std::string_view name, std::string_view value) override {
    (void)unit;
    Value m = base("call", "SetBannerExtraParameter");
    m.set("name", name);
    m.set("value", value);
    hub_.trace("ads", std::move(m));
  }
  void set_banner_background_color(std::string_view unit, Color color) override {
    (void)unit;
    Value m = base("call", "SetBannerBackgroundColor");
    m.set("color", Value::array({color.r, color.g, color.b, color.a}));
    hub_.trace("ads", std::move(m));
  }
  void show_banner(std::string_view unit) override {
    trace_call("ShowBanner");
    // Visibility does not wait for the load. The empty check matters before create_banner, when
    // banner_unit_ is itself empty and an empty unit would match it.
    if (unit == banner_unit_ && !unit.empty()) banner_visible_ = true;
  }
  void hide_banner(std::string_view unit) override {
    trace_call("HideBanner");
    if (unit == banner_unit_) banner_visible_ = false;
  }
  [[nodiscard]] Rect banner_layout(std::string_view unit) const override {
    if (unit.empty() || unit != banner_unit_) return {};
    const Value* layout = hub_.settings().find("mediation")->find("banner")->find("layout");
    Rect r;
    // The layout counts only as an array of exactly four entries; otherwise the default Rect is
    // returned. An entry that is not a number becomes 0, so [0, 10, 320, "x"] gives 0, 10, 320, 0.
    if (layout && layout->is_array() && layout->as_array().size() == 4) {
      const auto& a = layout->as_array();
      auto num = [](const Value& v) { return v.is_number() ? static_cast<float>(v.as_double()) : 0.0f; };
      r = {num(a[0]), num(a[1]), num(a[2]), num(a[3])};
    }
    return r;
  }
  [[nodiscard]] bool banner_visible(std::string_view unit) const override {
    return banner_visible_ && unit == banner_unit_;
  }

 private:
  static Value base(std::string_view what, std::string_view name) { return ads_record("mediation", what, name); }
  void trace_call(std::string_view name) { hub_.trace("ads", base("call", name)); }
  void trace_call(std::string_view name, std::string_view key, std::string_view value) {
    Value m = base("call", name);
    m.set(key, value);
    hub_.trace("ads", std::move(m));
  }
  void trace_callback(std::string_view name, Value details = {}) {
    Value m = base("callback", name);
    // The details are merged into the record as top-level fields. The default argument is no
    // object and adds nothing.
    if (details.is_object())
      for (auto& [k, v] : details.as_object()) m.set(k, v);
    hub_.trace("ads", std::move(m));
  }
  std::string path(const Fullscreen& f, std::string_view leaf) const {
    // For the rewarded slot and the leaf "load_seconds" this gives
    // "mediation/rewarded/load_seconds".
    return std::string("mediation/") + f.format + "/" + std::string(leaf);
  }
  AdInfo info(const Fullscreen& f) const {
    return AdInfo{f.unit, hub_.text(path(f, "network"), "SimNetwork"), hub_.text(path(f, "placement")),
                  hub_.number(path(f, "revenue"), 0.0)};
  }
  // The format is told by address, so callers must pass the member slot itself; a copy of inters_
  // would be taken for rewarded.
  bool inters(const Fullscreen& f) const { return &f == &inters_; }

  bool ready(const Fullscreen& f, std::string_view unit) const {
    // An ad is ready only for the unit it was loaded for. A slot holding unit "a" answers false
    // for "b".
    return f.state == AdState::Ready && !unit.empty() && unit == f.unit;
  }

  void load(Fullscreen& f, std::string_view unit) {
    trace_call(std::string("Load") + f.label);
    // While the slot is loading or showing, a request for any unit is dropped. If it holds a ready
    // ad for another unit, the load goes ahead and that ad is lost.
    if (f.state == AdState::Loading || f.state == AdState::Showing || ready(f, unit)) return;
    f.state = AdState::Loading;
    f.unit = std::string(unit);
    // The outcome is fixed when the load starts, so one begun before initialisation ends is bound
    // to fail. take_count stands last: a load that fails for another reason does not reach it and
    // leaves the count of forced failures alone.
    const bool fails = !initialized_ || key_.empty() || unit.empty() || !hub_.flag(path(f, "load_succeeds"), true) ||
                       hub_.take_count(path(f, "fail_next_loads"));
    hub_.schedule(hub_.number(path(f, "load_seconds"), 1.0), [this, &f, fails] {
      // The callback may start another load, which overwrites f.unit, so it is given its own copy.
      const std::string unit_now = f.unit;
      if (fails) {
        // The slot is freed before the callback runs, so a retry from inside the callback is
        // accepted.
        f.state = AdState::Idle;
        AdError error{-5001, !initialized_ ? "not initialised" : (key_.empty() ? "invalid SDK key" : "no fill")};
        trace_callback(std::string(f.label) + "LoadFailed", Value::object({{"code", error.code}}));
        if (auto cb = inters(f) ? cb_.interstitial_load_failed : cb_.rewarded_load_failed) cb(unit_now, error);
        return;
      }
      f.state = AdState::Ready;
      trace_callback(std::string(f.label) + "Loaded");
      if (auto cb = inters(f) ? cb_.interstitial_loaded : cb_.rewarded_loaded) cb(unit_now, info(f));
    });
  }

  void show(Fullscreen& f, std::string_view unit) {
    trace_call(std::string("Show") + f.label);
    const std::string unit_now(unit);
    // One fullscreen ad at a time across both formats. The overlay name is set only in a later
    // step, so showing_ covers the gap between this call and that step.
    const bool can_show = ready(f, unit) && hub_.fullscreen_ad().empty() && !showing_;
    const bool fails = !can_show || !hub_.flag(path(f, "display_succeeds"), true);
    // If the ad could not be shown at all, the state stays as it was: asking for the wrong unit
    // does not disturb a load in progress or an ad held for another unit.
    if (can_show) f.state = fails ? AdState::Idle : AdState::Showing;  // a failed show uses the ad up
    if (fails) {
      // Even an immediate failure is reported from a scheduled step, not from inside the call.
      hub_.schedule(0, [this, &f, unit_now] {
        AdError error{-23, "display failed"};
        AdInfo ad = info(f);
        // The slot may hold a different unit from the one asked for, so the report carries the
        // caller's.
        ad.ad_unit_id = unit_now;
        trace_callback(std::string(f.label) + "DisplayFailed", Value::object({{"code", error.code}}));
        if (auto cb = inters(f) ? cb_.interstitial_display_failed : cb_.rewarded_display_failed)
          cb(unit_now, error, ad);
      });
      return;
    }
    // This blocks every other show until hide() clears it.
    showing_ = true;
    hub_.schedule(0, [this, &f] {
      hub_.set_fullscreen_ad(f.format);
      // hide() reads the same setting to lift the pause, so it has to keep its value while the ad
      // is up.
      if (hub_.flag("mediation/pause_app_while_showing", false)) hub_.world().set_application_paused(true);
      const AdInfo ad = info(f);
      trace_callback(std::string(f.label) + "Displayed");
      if (auto cb = inters(f) ? cb_.interstitial_displayed : cb_.rewarded_displayed) cb(f.unit, ad);
      trace_callback(
          std::string(f.label) + "RevenuePaid",
          Value::object({{"revenue", ad.revenue}, {"network", ad.network_name}, {"placement", ad.placement}}));
      if (auto cb = inters(f) ? cb_.interstitial_revenue_paid : cb_.rewarded_revenue_paid) cb(f.unit, ad);
    });
    // The showing time counts from the show call, not from the displayed callback.
    hub_.schedule(hub_.number(path(f, "show_seconds"), 3.0), [this, &f] {
      // Interstitials never grant a reward. For rewarded ads the settings choose whether the
      // reward comes before or after the hidden callback, so that a game can be tried against both
      // orders.
      const bool grant = !inters(f) && hub_.flag("mediation/rewarded/grants_reward", true);
      const bool reward_first = hub_.flag("mediation/rewarded/reward_before_hidden", true);
      if (grant && reward_first) reward(f);
      hide(f);
      if (grant && !reward_first) reward(f);
    });
  }

  void reward(Fullscreen& f) {
    const std::string label = hub_.text("mediation/rewarded/reward_label", "coins");
    // The cast drops the fraction, so a setting of 2.9 pays 2.
    const int amount = static_cast<int>(hub_.number("mediation/rewarded/reward_amount", 1));
    trace_callback("RewardReceived", Value::object({{"label", label}, {"amount", amount}}));
    if (auto cb = cb_.rewarded_received) cb(f.unit, label, amount, info(f));
  }

  void hide(Fullscreen& f) {
    // State, lock, overlay and pause are all reset before the callback, so a game may load or show
    // its next ad from inside it.
    f.state = AdState::Idle;
    showing_ = false;
    hub_.set_fullscreen_ad("");
    if (hub_.flag("mediation/pause_app_while_showing", false)) hub_.world().set_application_paused(false);
    // Copied because a load from inside the callback replaces f.unit.
    const std::string unit = f.unit;
    trace_callback(std::string(f.label) + "Hidden");
    if (auto cb = inters(f) ? cb_.interstitial_hidden : cb_.rewarded_hidden) cb(unit, info(f));
  }

  // Runs at most once per object: from initialize() if the banner was created by then, otherwise
  // from create_banner(). There is no second try after a failure.
  void start_banner_load() {
    const bool fails = key_.empty() || !hub_.flag("mediation/banner/load_succeeds", true);
    hub_.schedule(hub_.number("mediation/banner/load_seconds", 1.0), [this, fails] {
      const std::string unit = banner_unit_;
      if (fails) {
        trace_callback("BannerLoadFailed", Value::object({{"code", -5001}}));
        if (auto cb = cb_.banner_load_failed) cb(unit, AdError{-5001, "no fill"});
        return;
      }
      trace_callback("BannerLoaded");
      // The banner takes its network name from the interstitial settings and reports no placement
      // or revenue.
      AdInfo ad{unit, hub_.text("mediation/interstitial/network", "SimNetwork"), "", 0.0};
      if (auto cb = cb_.banner_loaded) cb(unit, ad);
    });
  }

  ServiceHub& hub_;
  MediationCallbacks cb_;
  std::string key_;
  bool init_started_ = false;
  bool initialized_ = false;
  bool showing_ = false;
  Fullscreen inters_{"interstitial", "Interstitial"};
  Fullscreen rewarded_{"rewarded", "Rewarded"};
  std::string banner_unit_;
  bool banner_visible_ = false;
};

}  // namespace

std::unique_ptr<AdMediation> make_simulated_mediation(ServiceHub& hub) {
  return std::make_unique<SimulatedMediation>(hub);
}

}  // namespace eng::detail
