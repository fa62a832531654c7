// The ad mediation SDK as the game sees it: interstitials, rewarded videos and a banner, with
// answers delivered later on the main thread through the callbacks set by the game.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "platform/core/Math.h"

namespace eng {

// What the SDK reports about one ad (the ad unit id is a setting and is never traced).
struct AdInfo {
  std::string ad_unit_id;
  std::string network_name;
  std::string placement;
  double revenue = 0;  // of a paid impression, in the account's currency
};

struct AdError {
  int code = 0;
  std::string message;
};

// The SDK configuration handed to the initialisation callback.
struct MediationConfiguration {
  std::string country_code;
};

enum class BannerPosition { TopCenter, BottomCenter };

// Callbacks the game registers; each receives the ad unit and what the SDK knows. Unset ones are
// skipped. They run on the main thread, never inside a call made by the game.
struct MediationCallbacks {
  std::function<void(const MediationConfiguration&)> initialized;

  std::function<void(const std::string& unit, const AdInfo&)> interstitial_loaded;
  std::function<void(const std::string& unit, const AdError&)> interstitial_load_failed;
  std::function<void(const std::string& unit, const AdError&, const AdInfo&)> interstitial_display_failed;
  std::function<void(const std::string& unit, const AdInfo&)> interstitial_displayed;
  std::function<void(const std::string& unit, const AdInfo&)> interstitial_hidden;
  std::function<void(const std::string& unit, const AdInfo&)> interstitial_revenue_paid;

  std::function<void(const std::string& unit, const AdInfo&)> rewarded_loaded;
  std::function<void(const std::string& unit, const AdError&)> rewarded_load_failed;
  std::function<void(const std::string& unit, const AdError&, const AdInfo&)> rewarded_display_failed;
  std::function<void(const std::string& unit, const AdInfo&)> rewarded_displayed;
  std::function<void(const std::string& unit, const AdInfo&)> rewarded_clicked;
  std::function<void(const std::string& unit, const AdInfo&)> rewarded_hidden;
  std::function<void(const std::string& unit, const std::string& label, int amount, const AdInfo&)> rewarded_received;
  std::function<void(const std::string& unit, const AdInfo&)> rewarded_revenue_paid;

  std::function<void(const std::string& unit, const AdInfo&)> banner_loaded;
  std::function<void(const std::string& unit, const AdError&)> banner_load_failed;
};

class AdMediation {
 public:
  virtual ~AdMediation() = default;

  // The callback set the game fills in (before or after initialise; later answers use it as it is then).
  virtual MediationCallbacks& callbacks() = 0;
  virtual void set_sdk_key(std::string key) = 0;
  // Starts initialisation; `initialized` is called on a later frame.
  virtual void initialize() = 0;
  [[nodiscard]] virtual bool is_initialized() const = 0;
  [[nodiscard]] virtual bool has_user_consent() const = 0;
  [[nodiscard]] virtual MediationConfiguration configuration() const = 0;

  virtual void load_interstitial(std::string_view unit) = 0;
  [[nodiscard]] virtual bool is_interstitial_ready(std::string_view unit) const = 0;
  virtual void show_interstitial(std::string_view unit) = 0;

  virtual void load_rewarded(std::string_view unit) = 0;
  [[nodiscard]] virtual bool is_rewarded_ready(std::string_view unit) const = 0;
  virtual void show_rewarded(std::string_view unit) = 0;

  // The banner is created once per unit and loads by itself.
  virtual void create_banner(std::string_view unit, BannerPosition position) = 0;
  virtual void set_banner_extra_parameter(std::string_view unit, std::string_view name, std::string_view value) = 0;
  virtual void set_banner_background_color(std::string_view unit, Color color) = 0;
  virtual void show_banner(std::string_view unit) = 0;
  virtual void hide_banner(std::string_view unit) = 0;
  // The banner's rectangle in screen pixels (y down from the top); zero size before it is created.
  [[nodiscard]] virtual Rect banner_layout(std::string_view unit) const = 0;
  [[nodiscard]] virtual bool banner_visible(std::string_view unit) const = 0;
};

}  // namespace eng
