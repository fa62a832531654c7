// The app-open ad SDK: one full-screen ad loaded per request and shown when the game is opened.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

// A loaded app-open ad, by handle; a stale or shown handle fails to present.
struct AppOpenAd {
  std::uint64_t id = 0;
  friend bool operator==(AppOpenAd, AppOpenAd) = default;
};

enum class ScreenOrientation { Portrait, Landscape };

// Handlers attached to one ad before it is shown; unset ones are skipped.
struct AppOpenAdHandlers {
  std::function<void()> closed;
  std::function<void(const std::string& error)> failed_to_present;
  std::function<void()> presented;
  std::function<void()> impression_recorded;
  std::function<void(double revenue)> paid;
};

class AppOpenAds {
 public:
  virtual ~AppOpenAds() = default;
  // Starts the SDK; `done` is called on a later frame whatever the outcome.
  virtual void initialize(std::function<void()> done) = 0;
  // Loads one ad; `done` receives the ad, or nothing and an error text, on a later frame.
  virtual void load(std::string_view unit, ScreenOrientation orientation,
                    std::function<void(std::optional<AppOpenAd>, const std::string& error)> done) = 0;
  // Shows a loaded ad; every answer comes through the handlers on later frames.
  virtual void show(AppOpenAd ad, AppOpenAdHandlers handlers) = 0;
};

}  // namespace eng
