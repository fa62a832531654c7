#include "game/analytics/RemoteConfigsManager.h"

#include "game/analytics/GameLink.h"
#include "platform/services/ServiceHub.h"

namespace Quorvel::Config {

namespace {

eng::Analytics* Service() {
  eng::ServiceHub* hub = Analytics::detail::Services();
  return hub ? &hub->analytics() : nullptr;
}

// Without a service at all (tools, unit tests) the built-in default is the answer.
std::int32_t GetInt(const char* key, std::int32_t fallback) {
  eng::Analytics* service = Service();
  return service ? static_cast<std::int32_t>(service->get_int(key)) : fallback;
}

}  // namespace

void RemoteConfigsManager::InitDefaultConfigs() {
  eng::Analytics* service = Service();
  if (!service) return;
  eng::Value defaults;
  defaults.set(AndroidRateLevelKey, AndroidRateLevelValue);
  defaults.set(IOSRateLevelKey, IOSRateLevelValue);
  defaults.set(MaxDaySendRevenueKey, MaxDaySendRevenueValue);
  defaults.set(MinValueRevenueKey, MinValueRevenueValue);
  defaults.set(IOSTimeStartIntersKey, IOSTimeStartIntersValue);
  defaults.set(IOSTimeStepIntersKey, IOSTimeStepIntersValue);
  defaults.set(AndroidTimeStartIntersKey, AndroidTimeStartIntersValue);
  defaults.set(AndroidTimeStepIntersKey, AndroidTimeStepIntersValue);
  defaults.set(IOSAOAStartKey, IOSAOAStartValue);
  defaults.set(AndroidAOAStartKey, AndroidAOAStartValue);
  // A failed registration still leads to the fetch.
  service->set_defaults(defaults, [](bool) { FetchDataAsync(); });
}

void RemoteConfigsManager::FetchDataAsync() {
  if (eng::Analytics* service = Service()) service->fetch([] { FetchComplete(); });
}

void RemoteConfigsManager::FetchComplete() {
  eng::Analytics* service = Service();
  if (!service) return;
  const eng::FetchInfo info = service->last_fetch_info();
  switch (info.status) {
    case eng::FetchStatus::Success: service->activate([](bool) {}); break;
    case eng::FetchStatus::Failure:  // the reason is read and kept quiet
    case eng::FetchStatus::Pending: break;
  }
}

std::int32_t RemoteConfigsManager::GetAndroidRateLevel() { return GetInt(AndroidRateLevelKey, AndroidRateLevelValue); }
std::int32_t RemoteConfigsManager::GetIosRateLevel() { return GetInt(IOSRateLevelKey, IOSRateLevelValue); }
std::int32_t RemoteConfigsManager::GetMaxDaySendRevenue() {
  return GetInt(MaxDaySendRevenueKey, MaxDaySendRevenueValue);
}
double RemoteConfigsManager::GetMinValueRevenue() {
  eng::Analytics* service = Service();
  return service ? service->get_double(MinValueRevenueKey) : MinValueRevenueValue;
}
std::int32_t RemoteConfigsManager::GetiOSTimeStartInters() {
  return GetInt(IOSTimeStartIntersKey, IOSTimeStartIntersValue);
}
std::int32_t RemoteConfigsManager::GetiOSTimeStepInters() {
  return GetInt(IOSTimeStepIntersKey, IOSTimeStepIntersValue);
}
std::int32_t RemoteConfigsManager::GetAndroidTimeStartInters() {
  return GetInt(AndroidTimeStartIntersKey, AndroidTimeStartIntersValue);
}
std::int32_t RemoteConfigsManager::GetAndroidTimeStepInters() {
  return GetInt(AndroidTimeStepIntersKey, AndroidTimeStepIntersValue);
}
std::int32_t RemoteConfigsManager::GetiOSAOAStart() { return GetInt(IOSAOAStartKey, IOSAOAStartValue); }
std::int32_t RemoteConfigsManager::GetAndroidAOAStart() { return GetInt(AndroidAOAStartKey, AndroidAOAStartValue); }

}  // namespace Quorvel::Config
