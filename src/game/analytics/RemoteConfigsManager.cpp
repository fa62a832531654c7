/*
 * Runs the start-up chain for the tuned values and answers their getters. InitDefaultConfigs
 * registers the defaults, its completion starts the fetch, and a successful fetch is then
 * activated. The getters keep no copy: they ask the service, or return the built-in constant when
 * the World has no services.
 */
#include "game/analytics/RemoteConfigsManager.h"

#include "game/analytics/GameLink.h"
#include "platform/services/ServiceHub.h"

namespace Quorvel::Config {

namespace {

eng::Analytics* Service(eng::World& world) {
  eng::ServiceHub* hub = Analytics::detail::Services(world);
  return hub ? &hub->analytics() : nullptr;
}

// Without a service at all (tools, unit tests) the built-in default is the answer.
std::int32_t GetInt(eng::World& world, const char* key, std::int32_t fallback) {
  eng::Analytics* service = Service(world);
  return service ? static_cast<std::int32_t>(service->get_int(key)) : fallback;
}

}  // namespace

void RemoteConfigsManager::InitDefaultConfigs(eng::World& world) {
  eng::Analytics* service = Service(world);
  if (!service) return;
  // Every key that a getter reads needs an entry here: once a service is bound, the getters no
  // longer use their built-in constant.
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
  service->set_defaults(defaults, [&world](bool) { FetchDataAsync(world); });
}

// The callback holds a reference to the World, so the World must still exist when the fetch
// completes.
void RemoteConfigsManager::FetchDataAsync(eng::World& world) {
  if (eng::Analytics* service = Service(world)) service->fetch([&world] { FetchComplete(world); });
}

void RemoteConfigsManager::FetchComplete(eng::World& world) {
  // Looked up again because this runs later, when the services may no longer be bound.
  eng::Analytics* service = Service(world);
  if (!service) return;
  const eng::FetchInfo info = service->last_fetch_info();
  switch (info.status) {
    // The activation result is ignored; the getters ask the service each time, so nothing here
    // needs refreshing.
    case eng::FetchStatus::Success: service->activate([](bool) {}); break;
    case eng::FetchStatus::Failure:  // the reason is read and kept quiet
    case eng::FetchStatus::Pending: break;
  }
}

// Both platforms' getters exist in every build, and the caller picks the one for its device.
std::int32_t RemoteConfigsManager::GetAndroidRateLevel(eng::World& world) {
  return GetInt(world, AndroidRateLevelKey, AndroidRateLevelValue);
}
std::int32_t RemoteConfigsManager::GetIosRateLevel(eng::World& world) {
  return GetInt(world, IOSRateLevelKey, IOSRateLevelValue);
}
// The day limit of the revenue report: with the default of 1, a sum is due from the midnight after
// its period began.
std::int32_t RemoteConfigsManager::GetMaxDaySendRevenue(eng::World& world) {
  return GetInt(world, MaxDaySendRevenueKey, MaxDaySendRevenueValue);
}
// Read as a double and not through GetInt, which would cut a minimum of 0.5 down to 0.
double RemoteConfigsManager::GetMinValueRevenue(eng::World& world) {
  eng::Analytics* service = Service(world);
  return service ? service->get_double(MinValueRevenueKey) : MinValueRevenueValue;
}
std::int32_t RemoteConfigsManager::GetiOSTimeStartInters(eng::World& world) {
  return GetInt(world, IOSTimeStartIntersKey, IOSTimeStartIntersValue);
}
std::int32_t RemoteConfigsManager::GetiOSTimeStepInters(eng::World& world) {
  return GetInt(world, IOSTimeStepIntersKey, IOSTimeStepIntersValue);
}
std::int32_t RemoteConfigsManager::GetAndroidTimeStartInters(eng::World& world) {
  return GetInt(world, AndroidTimeStartIntersKey, AndroidTimeStartIntersValue);
}
std::int32_t RemoteConfigsManager::GetAndroidTimeStepInters(eng::World& world) {
  return GetInt(world, AndroidTimeStepIntersKey, AndroidTimeStepIntersValue);
}
// The built-in defaults differ by platform: 2 here, 1 for Android.
std::int32_t RemoteConfigsManager::GetiOSAOAStart(eng::World& world) {
  return GetInt(world, IOSAOAStartKey, IOSAOAStartValue);
}
std::int32_t RemoteConfigsManager::GetAndroidAOAStart(eng::World& world) {
  return GetInt(world, AndroidAOAStartKey, AndroidAOAStartValue);
}

}  // namespace Quorvel::Config
