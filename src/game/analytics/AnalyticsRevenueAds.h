// Reports paid ad impressions to the analytics service: one event each, and an aggregate event per
// format once enough revenue or enough days have accumulated (kept in the preference store).
#pragma once
#include <string>

#include "game/analytics/ImpressionData.h"
#include "game/foundation/GameContext.h"

namespace eng {
class PrefSchema;
}

namespace Quorvel::Analytics {

class AnalyticsRevenueAds {
 public:
  AnalyticsRevenueAds() = delete;

  // The revenue caches and their start times in the preference store, for the store's tools.
  static void RegisterKeys(eng::PrefSchema& schema);

  static inline Dravik::InContext<&Dravik::GameContext::AppsflyerID> AppsflyerID;
  static inline Dravik::InContext<&Dravik::GameContext::FirebaseID> FirebaseID;

  static void SendEvent(eng::World& world, const ImpressionData& data, ::AdFormat type);
  static void SendEventRealtime(eng::World& world, const ImpressionData& data, ::AdFormat type);
  static void SendEventThreshold(eng::World& world, const ImpressionData& data, ::AdFormat type);
  static double GetRevenueCache(eng::World& world, ::AdFormat type);
  static void SetRevenueCache(eng::World& world, ::AdFormat type, double rev);
  static std::string GetTimeLogin(eng::World& world, ::AdFormat type);
  static void SetTimeLogin(eng::World& world, ::AdFormat type, const std::string& time);
  // Whether at least `maxDays` days have passed since midnight of the day in the text; true when
  // the text cannot be read, false when it is empty.
  static bool CheckConditionDay(eng::World& world, const std::string& stringTimeCheck, int maxDays);
  // The device's local date and time as stored ("MM/dd/yyyy HH:mm:ss").
  static std::string NowText(eng::World& world);
};

}  // namespace Quorvel::Analytics
