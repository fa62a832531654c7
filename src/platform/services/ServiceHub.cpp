/*
 * Keeps one tree of settings and one queue of delayed callbacks for the service objects built in
 * the constructor. A service reads its delays and outcomes from the tree by path and queues its
 * answer with schedule; the per-frame deliver system runs the answers that have come due. Settings
 * enter through apply_settings, which checks them against the built-in defaults before merging, so
 * the defaults serve as the schema too. Records sent through trace first pass redact, which takes
 * the texts to hide from the tree's "build" object.
 */
#include "platform/services/ServiceHub.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/core/InputCover.h"
#include "platform/core/World.h"
#include "platform/data/Json.h"
#include "platform/prefs/FileSystem.h"
#include "platform/services/Simulated.h"

namespace eng {

namespace {

// Built-in behaviour of the simulated services: everything succeeds after a short while. Keys and
// ad unit ids ("build") come only from a settings file.
const Value& default_settings() {
  // Built once on first use and shared by every hub, which merges into its own settings_ instead.
  // Since validate uses this tree as its schema, a new setting has to be added here with a value
  // of the right kind, or input that names it is refused as unknown.
  static const Value defaults = [] {
    Value v;
    v.set("build", Value(Value::Object{}));
    Value device;
    device.set("id", "sim-device-0001");
    device.set("reachability", "wifi");
    device.set("clock_start", 1700000000.0);
    device.set("clock_offset_seconds", 0.0);
    v.set("device", device);

    auto fullscreen = [](double revenue, std::string network) {
      Value f;
      f.set("load_seconds", 1.0);
      f.set("load_succeeds", true);
      f.set("fail_next_loads", 0);
      f.set("display_succeeds", true);
      f.set("show_seconds", 3.0);
      f.set("revenue", revenue);
      f.set("network", std::move(network));
      f.set("placement", "");
      return f;
    };
    Value mediation;
    mediation.set("init_seconds", 0.5);
    mediation.set("country_code", "US");
    mediation.set("user_consent", true);
    mediation.set("pause_app_while_showing", false);
    mediation.set("interstitial", fullscreen(0.002, "SimNetwork"));
    Value rewarded = fullscreen(0.01, "SimNetwork");
    rewarded.set("grants_reward", true);
    rewarded.set("reward_before_hidden", true);
    rewarded.set("reward_label", "coins");
    rewarded.set("reward_amount", 1);
    mediation.set("rewarded", rewarded);
    Value banner;
    banner.set("load_seconds", 1.0);
    banner.set("load_succeeds", true);
    banner.set("layout", Value::array({0.0, 2112.0, 1080.0, 168.0}));
    mediation.set("banner", banner);
    v.set("mediation", mediation);

    Value app_open = fullscreen(0.001, "SimAppOpen");
    app_open.set("init_seconds", 0.3);
    v.set("app_open", app_open);

    Value analytics;
    analytics.set("dependency_seconds", 0.2);
    analytics.set("dependency_status", "available");
    v.set("analytics", analytics);

    Value remote;
    remote.set("defaults_seconds", 0.1);
    remote.set("fetch_seconds", 1.0);
    remote.set("fetch_status", "success");
    remote.set("failure_reason", "");
    remote.set("activate_seconds", 0.1);
    remote.set("values", Value(Value::Object{}));
    v.set("remote", remote);

    Value review;
    review.set("request_seconds", 0.5);
    review.set("request_succeeds", true);
    review.set("launch_seconds", 1.0);
    review.set("launch_succeeds", true);
    v.set("review", review);
    return v;
  }();
  return defaults;
}

// Puts integers and reals under one name, so a file may write 1 where the default is 1.0.
std::string_view kind_of(const Value& v) { return v.is_number() ? std::string_view("number") : v.type_name(); }

// Checks `input` against the shape of `shape`; an empty object in the shape takes any members.
std::optional<LoadError> validate(const Value& input, const Value& shape, const std::string& pointer) {
  if (shape.is_object()) {
    if (!input.is_object()) return LoadError{{}, pointer, "expected an object, got " + std::string(input.type_name())};
    if (shape.as_object().empty()) {
      // Build settings are limited to strings because build_setting and redact pass over anything
      // else; the members of remote/values may be of any kind.
      if (pointer == "/build")
        for (const auto& [k, v] : input.as_object())
          if (!v.is_string()) return LoadError{{}, pointer + "/" + json_pointer_token(k), "expected a string"};
      return std::nullopt;
    }
    for (const auto& [k, v] : input.as_object()) {
      const Value* s = shape.find(k);
      const std::string here = pointer + "/" + json_pointer_token(k);
      if (!s) return LoadError{{}, here, "unknown setting"};
      if (auto err = validate(v, *s, here)) return err;
    }
    return std::nullopt;
  }
  if (kind_of(input) != kind_of(shape))
    return LoadError{
        {}, pointer, "expected " + std::string(kind_of(shape)) + ", got " + std::string(input.type_name())};
  return std::nullopt;
}

// Objects are merged member by member; anything else, arrays included, is replaced whole. Merging
// {"banner": {"load_seconds": 2}} into the mediation object changes that one delay and keeps the
// banner's layout. An empty object changes nothing, so merging cannot remove a member.
void merge(Value& into, const Value& from) {
  if (!from.is_object() || !into.is_object()) {
    into = from;
    return;
  }
  for (const auto& [k, v] : from.as_object()) {
    if (Value* existing = const_cast<Value*>(into.find(k)); existing && existing->is_object() && v.is_object())
      merge(*existing, v);
    else into.set(k, v);
  }
}

// Takes one name per turn. The last name has no slash after it, so path becomes empty and the loop
// ends; a name that is not found ends it with null.
const Value* at_path(const Value& root, std::string_view path) {
  const Value* v = &root;
  while (!path.empty() && v) {
    const auto slash = path.find('/');
    v = v->find(path.substr(0, slash));
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return v;
}

}  // namespace

ServiceHub::ServiceHub(World& world) : world_(world), settings_(default_settings()) {
  mediation_ = detail::make_simulated_mediation(*this);
  app_open_ = detail::make_simulated_app_open_ads(*this);
  analytics_ = detail::make_simulated_analytics(*this);
  attribution_ = detail::make_simulated_attribution(*this);
  review_ = detail::make_simulated_review(*this);
  device_ = detail::make_simulated_device(*this);
  notifications_ = detail::make_simulated_notifications(*this);
  system_id_ = world_.add_system(Phase::AfterRoutines, [this](World&) { deliver(); });
}

// The system's callback holds this, so it has to leave the world before the hub is gone. Answers
// still queued are dropped without being run.
ServiceHub::~ServiceHub() {
  notifications_.reset();  // it removes its own system from the world
  world_.remove_system(system_id_);
}

std::optional<LoadError> ServiceHub::load_settings(const std::filesystem::path& path) {
  // Read as the store reads its files: a regular file (a FIFO is never waited on), bounded.
  constexpr std::size_t kMaxSettingsBytes = std::size_t{4} << 20;
  std::string text;
  if (const std::error_code ec = FileSystem::os().read(path, text, kMaxSettingsBytes))
    return LoadError{path.string(), "", "cannot be read: " + ec.message()};
  JsonError error;
  auto parsed = parse_json(text, &error);
  if (!parsed) return LoadError{path.string(), "", error.message};
  auto problem = apply_settings(*parsed);
  if (problem) problem->file = path.string();
  return problem;
}

std::optional<LoadError> ServiceHub::apply_settings(const Value& settings) {
  // Checked in full before the merge, so refused input changes nothing. The shape is the defaults
  // and not settings_: once a build key is merged, "build" in settings_ is no longer empty and
  // would refuse every other key name.
  if (auto err = validate(settings, default_settings(), "")) return err;
  merge(settings_, settings);
  return std::nullopt;
}

std::string ServiceHub::build_setting(std::string_view name) const {
  const Value* build = settings_.find("build");
  const Value* v = build ? build->find(name) : nullptr;
  return v && v->is_string() ? v->as_string() : std::string();
}

// A negative delay counts as zero. The frame bound keeps even a zero delay out of the current
// frame: scheduled in frame 10, it runs in frame 11 at the earliest.
void ServiceHub::schedule(double seconds, std::function<void()> fn) {
  pending_.push_back(
      Pending{world_.time() + std::max(0.0, seconds), world_.frame_count() + 1, next_order_++, std::move(fn)});
}

void ServiceHub::deliver() {
  if (pending_.empty()) return;
  // The small margin lets a due time missed only by floating-point rounding count as reached,
  // instead of waiting another frame.
  const double now = world_.time() + 1e-9;
  const std::int64_t frame = world_.frame_count();
  // Due answers are moved out before any of them runs, because a callback may call schedule, and
  // growing pending_ would invalidate the iterators of a loop still walking it.
  std::vector<Pending> due;
  for (auto it = pending_.begin(); it != pending_.end();) {
    if (it->due <= now && it->not_before_frame <= frame) {
      due.push_back(std::move(*it));
      it = pending_.erase(it);
    } else {
      ++it;
    }
  }
  // After a long frame several answers can be due at once: one due at 1.1 runs before one due at
  // 1.2, and equal times run in scheduling order.
  std::stable_sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) {
    return a.due != b.due ? a.due < b.due : a.order < b.order;
  });
  // Answers scheduled from inside these wait for a later frame (not_before_frame).
  for (auto& p : due) p.fn();
}

double ServiceHub::number(std::string_view path, double fallback) const {
  const Value* v = at_path(settings_, path);
  return v && v->is_number() ? v->as_double() : fallback;
}

bool ServiceHub::flag(std::string_view path, bool fallback) const {
  const Value* v = at_path(settings_, path);
  return v && v->is_bool() ? v->as_bool() : fallback;
}

std::string ServiceHub::text(std::string_view path, std::string_view fallback) const {
  const Value* v = at_path(settings_, path);
  return v && v->is_string() ? v->as_string() : std::string(fallback);
}

// The lowered count is written back into settings_, so a counter set to 2 gives true, true, then
// false.
bool ServiceHub::take_count(std::string_view path) {
  auto* v = const_cast<Value*>(at_path(settings_, path));
  if (!v || !v->is_number() || v->as_int() <= 0) return false;
  *v = Value(v->as_int() - 1);
  return true;
}

void ServiceHub::trace(std::string_view kind, Value members) {
  redact(members);
  world_.trace(kind, std::move(members));
}

// Walks arrays and objects down to their strings; member names stay as they are. With a build
// setting "abcd1234", the text "unit abcd1234" becomes "unit <redacted>".
void ServiceHub::redact(Value& v) const {
  if (v.is_string()) {
    const Value* build = settings_.find("build");
    if (!build || !build->is_object() || v.as_string().empty()) return;
    std::string text = v.as_string();
    bool changed = false;
    for (const auto& [name, setting] : build->as_object()) {
      if (!setting.is_string() || setting.as_string().empty()) continue;
      const std::string& secret = setting.as_string();
      if (secret.size() < kShortestHiddenInText) {
        // A short value would match ordinary words: hidden only when it is the whole text.
        if (text == secret) {
          text = kRedacted;
          changed = true;
        }
        continue;
      }
      // The search resumes behind the inserted marker. A setting such as "redacted", 8 characters
      // long, occurs in the marker itself, and searching again from the same place would never
      // end.
      for (auto at = text.find(secret); at != std::string::npos; at = text.find(secret, at + kRedacted.size())) {
        text.replace(at, secret.size(), kRedacted);
        changed = true;
      }
    }
    if (changed) v = Value(std::move(text));
  } else if (v.is_array()) {
    for (auto& item : v.as_array()) redact(item);
  } else if (v.is_object()) {
    for (auto& member : v.as_object()) redact(member.second);
  }
}

// The ad's name and the input cover change together; passing "" clears both, which every shown ad
// needs at its end.
void ServiceHub::set_fullscreen_ad(std::string_view which) {
  fullscreen_ = which;
  world_.service<InputCover>().by = which;
}

}  // namespace eng
