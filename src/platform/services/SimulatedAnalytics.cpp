// Simulated analytics with remote configuration: a dependency check, events and properties that
// go to the trace, and remote values fetched from the settings and activated on request.
#include <map>

#include "platform/services/Simulated.h"

namespace eng::detail {

namespace {

// An unrecognised text counts as UnavailableOther, so a misspelt status does not make the service
// available.
DependencyStatus parse_status(const std::string& s) {
  if (s == "available") return DependencyStatus::Available;
  if (s == "disabled") return DependencyStatus::UnavailableDisabled;
  if (s == "invalid") return DependencyStatus::UnavailableInvalid;
  if (s == "missing") return DependencyStatus::UnavailableMissing;
  return DependencyStatus::UnavailableOther;
}

// Start-up has an order: check_dependencies sets available_, start_app copies it to started_, and
// set_defaults succeeds only after that. Remote values pass from the settings to fetched_ in fetch
// and on to active_ in activate; the getters look in active_ first, then in defaults_.
class SimulatedAnalytics final : public Analytics {
 public:
  explicit SimulatedAnalytics(ServiceHub& hub) : hub_(hub) {}

  void set_log_level(int level) override { call("SetLogLevel", "level", level); }

  void check_dependencies(std::function<void(DependencyStatus)> done) override {
    call("CheckDependencies");
    // The delay is read now but the status only when the answer is delivered, so a settings change
    // in between still decides the outcome.
    hub_.schedule(hub_.number("analytics/dependency_seconds", 0.2), [this, done = std::move(done)] {
      const DependencyStatus status = parse_status(hub_.text("analytics/dependency_status", "available"));
      available_ = status == DependencyStatus::Available;
      if (done) done(status);
    });
  }

  void start_app() override {
    call("StartApp");
    // Copies the state of this moment: called before the dependency answer has arrived, it leaves
    // the app not started until it is called again.
    started_ = available_;
  }
  [[nodiscard]] bool app_started() const override { return started_; }
  void set_collection_enabled(bool enabled) override { call("SetCollectionEnabled", "enabled", enabled); }
  void set_user_id(std::string_view id) override { call("SetUserId", "id", id); }

  void log_event(std::string_view name, const AnalyticsParams& params) override {
    Value p(Value::Object{});
    for (const auto& [k, v] : params) p.set(k, v);
    hub_.trace("analytics", Value::object({{"event", name}, {"params", p}}));
  }
  void set_user_property(std::string_view name, std::string_view value) override {
    hub_.trace("analytics", Value::object({{"property", name}, {"value", value}}));
  }

  void set_defaults(const Value& defaults, std::function<void(bool)> done) override {
    call("SetDefaults");
    // Accepted defaults are in force at once, before done runs; only the answer is delayed. Keys
    // from an earlier call stay unless this one names them.
    const bool ok = defaults.is_object() && started_;
    if (ok)
      for (const auto& [k, v] : defaults.as_object()) defaults_[k] = v;
    hub_.schedule(hub_.number("remote/defaults_seconds", 0.1), [done = std::move(done), ok] {
      if (done) done(ok);
    });
  }

  void fetch(std::function<void()> done) override {
    call("Fetch");
    // Replaces the result of an earlier fetch at once, so last_fetch_info shows Pending while this
    // one is under way.
    info_ = FetchInfo{FetchStatus::Pending, {}};
    hub_.schedule(hub_.number("remote/fetch_seconds", 1.0), [this, done = std::move(done)] {
      const std::string status = hub_.text("remote/fetch_status", "success");
      if (status == "success") {
        info_ = FetchInfo{FetchStatus::Success, {}};
        // A successful fetch replaces what was fetched and not yet activated. The getters see
        // nothing new until activate, and a failed fetch leaves fetched_ as it was.
        fetched_.clear();
        // The defaults hold "remote" as an object and validate refuses any other kind there, so
        // the first find does not return null.
        if (const Value* values = hub_.settings().find("remote")->find("values"); values && values->is_object())
          for (const auto& [k, v] : values->as_object()) fetched_[k] = v;
      } else if (status == "failure") {
        info_ = FetchInfo{FetchStatus::Failure, hub_.text("remote/failure_reason", "error")};
      }
      if (done) done();
    });
  }

  [[nodiscard]] FetchInfo last_fetch_info() const override { return info_; }

  void activate(std::function<void(bool)> done) override {
    call("Activate");
    hub_.schedule(hub_.number("remote/activate_seconds", 0.1), [this, done = std::move(done)] {
      // True means that fetched values were waiting, not that any of them differs from the active
      // one; a second activate without a fetch in between gives false.
      const bool changed = !fetched_.empty();
      // Keys missing from this fetch keep their earlier active value.
      for (auto& [k, v] : fetched_) active_[k] = std::move(v);
      fetched_.clear();
      if (done) done(changed);
    });
  }

  [[nodiscard]] std::int64_t get_int(std::string_view key) const override {
    const Value* v = find(key);
    if (!v) return 0;
    if (v->is_number()) return v->as_int();
    if (v->is_string()) return parse_int(v->as_string());
    if (v->is_bool()) return v->as_bool() ? 1 : 0;
    return 0;
  }
  [[nodiscard]] double get_double(std::string_view key) const override {
    const Value* v = find(key);
    if (!v) return 0;
    if (v->is_number()) return v->as_double();
    if (v->is_string()) {
      try {
        return std::stod(v->as_string());
      } catch (...) {
        return 0;
      }
    }
    return 0;
  }

 private:
  // stoll reads a leading number and ignores the rest, so "42px" gives 42; text without a leading
  // number, or one out of range, throws and gives 0.
  static std::int64_t parse_int(const std::string& s) {
    try {
      return std::stoll(s);
    } catch (...) {
      return 0;
    }
  }
  const Value* find(std::string_view key) const {
    const std::string k(key);
    if (auto it = active_.find(k); it != active_.end()) return &it->second;
    if (auto it = defaults_.find(k); it != defaults_.end()) return &it->second;
    return nullptr;
  }
  void call(std::string_view name) { hub_.trace("analytics", Value::object({{"call", name}})); }
  void call(std::string_view name, std::string_view key, Value value) {
    hub_.trace("analytics", Value::object({{"call", name}, {std::string(key), std::move(value)}}));
  }

  ServiceHub& hub_;
  bool available_ = false;
  bool started_ = false;
  FetchInfo info_;
  std::map<std::string, Value> defaults_, fetched_, active_;
};

// Traces each event at once under "attr"; nothing is scheduled and no start-up call is needed
// first.
class SimulatedAttribution final : public Attribution {
 public:
  explicit SimulatedAttribution(ServiceHub& hub) : hub_(hub) {}
  void log_event(std::string_view name, const AttributionParams& params) override {
    Value p(Value::Object{});
    for (const auto& [k, v] : params) p.set(k, v);
    hub_.trace("attr", Value::object({{"event", name}, {"params", p}}));
  }

 private:
  ServiceHub& hub_;
};

}  // namespace

std::unique_ptr<Analytics> make_simulated_analytics(ServiceHub& hub) {
  return std::make_unique<SimulatedAnalytics>(hub);
}
std::unique_ptr<Attribution> make_simulated_attribution(ServiceHub& hub) {
  return std::make_unique<SimulatedAttribution>(hub);
}

}  // namespace eng::detail
