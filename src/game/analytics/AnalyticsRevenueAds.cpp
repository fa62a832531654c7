/*
 * Turns a paid impression into an immediate event and a running total per format. SendEvent logs
 * the impression, then adds its revenue to the stored sum and either saves that sum or logs it and
 * starts again from zero with a new start time. Sums and start times live in the preference store
 * under keys built from the format name, so the two formats do not mix. Without services nothing
 * is logged, and without preferences the sum reads as zero and the start time as now.
 */
#include "game/analytics/AnalyticsRevenueAds.h"

#include <cstdio>
#include <ctime>

#include "game/analytics/GameLink.h"
#include "game/analytics/RemoteConfigsManager.h"
#include "game/foundation/GameContext.h"
#include "platform/prefs/PrefSchema.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/services/ServiceHub.h"

namespace Quorvel::Analytics {

namespace {

// These names are part of the stored keys, so changing one would orphan the sum already saved
// under it.
const char* FormatName(::AdFormat type) {
  return type == ::AdFormat::video_rewarded ? "video_rewarded" : "interstitial";
}
std::string CacheKey(::AdFormat type) { return std::string("revenueAd") + FormatName(type); }
std::string TimeKey(::AdFormat type) { return std::string("time_login_check_rev") + FormatName(type); }

// The device clock is local time counted like UTC seconds, so texts are the same on every host.
double NowSeconds(eng::World& world) {
  eng::ServiceHub* hub = detail::Services(world);
  return hub ? hub->device().clock_seconds() : static_cast<double>(std::time(nullptr));
}

// The value is passed apart from the impression because the threshold event sends the sum, while
// its other fields describe the impression that triggered it.
void Log(eng::World& world, const char* event, const ImpressionData& data, double value) {
  eng::ServiceHub* hub = detail::Services(world);
  if (!hub) return;
  hub->analytics().log_event(event, {{"ad_platform", eng::Value("applovin")},
                                     {"ad_source", eng::Value(data.NetworkName)},
                                     {"ad_unit_name", eng::Value(data.AdUnitIdentifier)},
                                     {"currency", eng::Value("USD")},
                                     {"value", eng::Value(value)},
                                     {"placement", eng::Value(data.Placement)},
                                     {"country_code", eng::Value(data.CountryCode)},
                                     {"ad_format", eng::Value(data.AdFormat)}});
}

// Days since the epoch of a civil date (proleptic Gregorian).
long long DaysFromCivil(int y, int m, int d) {
  // January and February count as the end of the previous year, which puts the leap day last. For
  // 1970-01-01 this gives y 1969, era 4, yoe 369, doy 306 and doe 135080, and the result is 0.
  y -= m <= 2;
  // Plain division rounds toward zero, so negative years are shifted first: year -1 falls in era
  // -1, not 0.
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  const long long doy = (153LL * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

}  // namespace

void AnalyticsRevenueAds::RegisterKeys(eng::PrefSchema& schema) {
  for (::AdFormat format : {::AdFormat::interstitial, ::AdFormat::video_rewarded}) {
    schema.add(CacheKey(format), 0.0f, std::string("ad revenue not yet reported, ") + FormatName(format));
    schema.add(TimeKey(format), std::string(),
               std::string("when that revenue started to add up (empty: now), ") + FormatName(format));
  }
}

std::string AnalyticsRevenueAds::NowText(eng::World& world) {
  const auto seconds = static_cast<std::time_t>(NowSeconds(world));
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  char text[64];
  // CheckConditionDay parses this same layout, month first, so the two formats must change
  // together.
  std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900,
                tm.tm_hour, tm.tm_min, tm.tm_sec);
  return text;
}

void AnalyticsRevenueAds::SendEvent(eng::World& world, const ImpressionData& data, ::AdFormat type) {
  SendEventRealtime(world, data, type);
  SendEventThreshold(world, data, type);
}

void AnalyticsRevenueAds::SendEventRealtime(eng::World& world, const ImpressionData& data, ::AdFormat /*type*/) {
  Log(world, "ad_impression_mediation", data, data.Revenue);
}

void AnalyticsRevenueAds::SendEventThreshold(eng::World& world, const ImpressionData& data, ::AdFormat type) {
  const double sum = GetRevenueCache(world, type) + data.Revenue;
  const std::string last = GetTimeLogin(world, type);
  const bool dayDue = CheckConditionDay(world, last, Config::RemoteConfigsManager::GetMaxDaySendRevenue(world));
  const double minimum = Config::RemoteConfigsManager::GetMinValueRevenue(world);
  // With the default minimum of 1.0, a stored 0.6 plus 0.3 is only saved, while 0.6 plus 0.5 is
  // reported as 1.1. A due day reports even a smaller sum.
  if (!dayDue && !(sum >= minimum)) {
    SetRevenueCache(world, type, sum);
    return;
  }
  Log(world, "ad_impression_threshold", data, sum);
  // The sum just reported already includes this impression, so the next period starts at zero.
  SetRevenueCache(world, type, 0);
  SetTimeLogin(world, type, NowText(world));
}

double AnalyticsRevenueAds::GetRevenueCache(eng::World& world, ::AdFormat type) {
  eng::PreferenceStore* prefs = Dravik::GameContext::Of(world).prefs;
  return prefs ? static_cast<double>(prefs->get_float(CacheKey(type), 0.0f)) : 0.0;
}

void AnalyticsRevenueAds::SetRevenueCache(eng::World& world, ::AdFormat type, double rev) {
  if (eng::PreferenceStore* prefs = Dravik::GameContext::Of(world).prefs)
    prefs->set_float(CacheKey(type), static_cast<float>(rev));
}

std::string AnalyticsRevenueAds::GetTimeLogin(eng::World& world, ::AdFormat type) {
  eng::PreferenceStore* prefs = Dravik::GameContext::Of(world).prefs;
  return prefs && prefs->has_key(TimeKey(type)) ? prefs->get_string(TimeKey(type)) : NowText(world);
}

void AnalyticsRevenueAds::SetTimeLogin(eng::World& world, ::AdFormat type, const std::string& time) {
  if (eng::PreferenceStore* prefs = Dravik::GameContext::Of(world).prefs) prefs->set_string(TimeKey(type), time);
}

bool AnalyticsRevenueAds::CheckConditionDay(eng::World& world, const std::string& stringTimeCheck, int maxDays) {
  if (stringTimeCheck.empty()) return false;
  int mon = 0, day = 0, year = 0, h = 0, mi = 0, s = 0;
  char tail = 0;
  // The seventh conversion catches trailing text: exactly six means the whole string was read.
  if (std::sscanf(stringTimeCheck.c_str(), "%2d/%2d/%4d %2d:%2d:%2d%c", &mon, &day, &year, &h, &mi, &s, &tail) != 6)
    return true;
  if (mon < 1 || mon > 12 || day < 1 || day > 31 || h > 23 || mi > 59 || s > 60 || h < 0 || mi < 0 || s < 0)
    return true;
  // The time of day is dropped, so a period begun at 23:50 with maxDays 1 is due ten minutes
  // later, at midnight.
  const double midnight = static_cast<double>(DaysFromCivil(year, mon, day)) * 86400.0;
  return (NowSeconds(world) - midnight) / 86400.0 >= maxDays;
}

}  // namespace Quorvel::Analytics
