// The remotely tuned values: their keys, built-in defaults, one fetch per start, and getters that
// ask the service at each call (so an activation takes effect from the next call on).
#pragma once
#include <cstdint>

namespace eng {
class World;
}  // namespace eng

namespace Quorvel::Config {

class RemoteConfigsManager {
 public:
  RemoteConfigsManager() = delete;

  static constexpr const char* AndroidRateLevelKey = "brontik_android_rate_lv";
  static constexpr std::int32_t AndroidRateLevelValue = 1;
  static constexpr const char* IOSRateLevelKey = "brontik_ios_rate_lv";
  static constexpr std::int32_t IOSRateLevelValue = 5;
  static constexpr const char* MaxDaySendRevenueKey = "config_max_day_send_revenue";
  static constexpr std::int32_t MaxDaySendRevenueValue = 1;
  static constexpr const char* MinValueRevenueKey = "min_value_revenue";
  static constexpr double MinValueRevenueValue = 1.0;
  static constexpr const char* IOSTimeStartIntersKey = "brontik_ios_time_start_inters";
  static constexpr std::int32_t IOSTimeStartIntersValue = 40;
  static constexpr const char* IOSTimeStepIntersKey = "brontik_ios_time_step_inters";
  static constexpr std::int32_t IOSTimeStepIntersValue = 40;
  static constexpr const char* AndroidTimeStartIntersKey = "brontik_and_time_start_inters";
  static constexpr std::int32_t AndroidTimeStartIntersValue = 25;
  static constexpr const char* AndroidTimeStepIntersKey = "brontik_and_time_step_inters";
  static constexpr std::int32_t AndroidTimeStepIntersValue = 25;
  static constexpr const char* IOSAOAStartKey = "brontik_ios_aoa_start";
  static constexpr std::int32_t IOSAOAStartValue = 2;
  static constexpr const char* AndroidAOAStartKey = "brontik_and_aoa_start";
  static constexpr std::int32_t AndroidAOAStartValue = 1;

  // Registers the ten defaults; when that completes (whatever the outcome) the fetch starts.
  static void InitDefaultConfigs(eng::World& world);
  // Asks the service to fetch; FetchComplete follows on the main thread.
  static void FetchDataAsync(eng::World& world);
  // Activates a successful fetch; a failed or pending one is left alone.
  static void FetchComplete(eng::World& world);

  static std::int32_t GetAndroidRateLevel(eng::World& world);
  static std::int32_t GetIosRateLevel(eng::World& world);
  static std::int32_t GetMaxDaySendRevenue(eng::World& world);
  static double GetMinValueRevenue(eng::World& world);
  static std::int32_t GetiOSTimeStartInters(eng::World& world);
  static std::int32_t GetiOSTimeStepInters(eng::World& world);
  static std::int32_t GetAndroidTimeStartInters(eng::World& world);
  static std::int32_t GetAndroidTimeStepInters(eng::World& world);
  static std::int32_t GetiOSAOAStart(eng::World& world);
  static std::int32_t GetAndroidAOAStart(eng::World& world);
};

}  // namespace Quorvel::Config
