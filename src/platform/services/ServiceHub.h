// Owns the outside services of one World (simulated here): ad mediation, app-open ads, analytics
// with remote configuration, attribution, in-app review, local notifications and device facts. Their behaviour comes
// from a settings object (a JSON file, changeable at run time); their answers arrive on the main
// thread on later frames; everything the game sends them is traced. Keys and ad unit ids are
// settings and never reach the trace or the log.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Value.h"
#include "platform/data/LoadError.h"
#include "platform/services/AdMediation.h"
#include "platform/services/Analytics.h"
#include "platform/services/AppOpenAds.h"
#include "platform/services/Attribution.h"
#include "platform/services/Device.h"
#include "platform/services/InAppReview.h"
#include "platform/services/LocalNotifications.h"

namespace eng {

class World;

class ServiceHub {
 public:
  // Attaches to `world` (a per-frame delivery system); the hub must be destroyed before the world.
  explicit ServiceHub(World& world);
  ~ServiceHub();
  ServiceHub(const ServiceHub&) = delete;
  ServiceHub& operator=(const ServiceHub&) = delete;

  // Reads a settings file and merges it over the built-in defaults; nullopt, or what is wrong with
  // it (the file as `path` names it).
  [[nodiscard]] std::optional<LoadError> load_settings(const std::filesystem::path& path);
  // Merges settings over the current ones (objects member by member); nullopt, or the pointer and
  // message of what is wrong (no file). Nothing is applied when any member has the wrong type or an
  // unknown name.
  [[nodiscard]] std::optional<LoadError> apply_settings(const Value& settings);
  [[nodiscard]] const Value& settings() const { return settings_; }
  // A build setting (SDK key, ad unit id) by name from the "build" object; "" when absent.
  [[nodiscard]] std::string build_setting(std::string_view name) const;

  [[nodiscard]] AdMediation& mediation() { return *mediation_; }
  [[nodiscard]] AppOpenAds& app_open_ads() { return *app_open_; }
  [[nodiscard]] Analytics& analytics() { return *analytics_; }
  [[nodiscard]] Attribution& attribution() { return *attribution_; }
  [[nodiscard]] InAppReview& review() { return *review_; }
  [[nodiscard]] Device& device() { return *device_; }
  [[nodiscard]] LocalNotifications& notifications() { return *notifications_; }

  // The app's data folder, where the device keeps what outlives a run (the notification schedule);
  // without one that stays in memory.
  void set_data_folder(std::filesystem::path folder) { data_folder_ = std::move(folder); }
  [[nodiscard]] const std::filesystem::path& data_folder() const { return data_folder_; }

  // Which full-screen ad covers the game now ("interstitial", "rewarded", "app_open"), or "".
  // Windows draw it as an overlay; input should not reach the game meanwhile.
  [[nodiscard]] std::string_view fullscreen_ad() const { return fullscreen_; }

  // --- for the simulated services ---
  [[nodiscard]] World& world() const { return world_; }
  // Runs `fn` on the main thread once `seconds` of game time have passed, never before the next
  // frame; same-time answers keep the order they were scheduled in.
  void schedule(double seconds, std::function<void()> fn);
  // Setting at a "/"-separated path ("mediation/interstitial/load_seconds"), or the fallback when
  // it is absent or of another kind.
  [[nodiscard]] double number(std::string_view path, double fallback) const;
  [[nodiscard]] bool flag(std::string_view path, bool fallback) const;
  [[nodiscard]] std::string text(std::string_view path, std::string_view fallback = {}) const;
  // Takes one from a "fail_next_*" counter; true when one was left.
  bool take_count(std::string_view path);
  // Also covers the game's input while the ad is up (InputCover).
  void set_fullscreen_ad(std::string_view which);
  // Traces a record of the services with every build setting in its texts shown as kRedacted.
  void trace(std::string_view kind, Value members);
  // Replaces every build setting (key, ad unit id) in the texts of `v` by kRedacted; a setting
  // shorter than kShortestHiddenInText only where it is the whole text.
  void redact(Value& v) const;
  static constexpr std::string_view kRedacted = "<redacted>";
  static constexpr std::size_t kShortestHiddenInText = 8;
  // Answers scheduled and not yet delivered.
  [[nodiscard]] std::int64_t pending_count() const { return static_cast<std::int64_t>(pending_.size()); }

 private:
  struct Pending {
    double due;
    std::int64_t not_before_frame;
    std::uint64_t order;
    std::function<void()> fn;
  };
  void deliver();

  World& world_;
  int system_id_ = 0;
  Value settings_;
  std::vector<Pending> pending_;
  std::uint64_t next_order_ = 0;
  std::string fullscreen_;
  std::unique_ptr<AdMediation> mediation_;
  std::unique_ptr<AppOpenAds> app_open_;
  std::unique_ptr<Analytics> analytics_;
  std::unique_ptr<Attribution> attribution_;
  std::unique_ptr<InAppReview> review_;
  std::unique_ptr<Device> device_;
  std::unique_ptr<LocalNotifications> notifications_;
  std::filesystem::path data_folder_;
};

}  // namespace eng
