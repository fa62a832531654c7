// The simulated services behind ServiceHub (private to this module).
#pragma once
#include <memory>
#include <string_view>

#include "platform/services/ServiceHub.h"

namespace eng::detail {

std::unique_ptr<AdMediation> make_simulated_mediation(ServiceHub& hub);
std::unique_ptr<AppOpenAds> make_simulated_app_open_ads(ServiceHub& hub);
std::unique_ptr<Analytics> make_simulated_analytics(ServiceHub& hub);
std::unique_ptr<Attribution> make_simulated_attribution(ServiceHub& hub);
std::unique_ptr<InAppReview> make_simulated_review(ServiceHub& hub);
std::unique_ptr<Device> make_simulated_device(ServiceHub& hub);
std::unique_ptr<LocalNotifications> make_simulated_notifications(ServiceHub& hub);

// The members every "ads" trace record starts with: {"sdk": sdk, what: name}.
inline Value ads_record(std::string_view sdk, std::string_view what, std::string_view name) {
  Value m;
  m.set("sdk", sdk);
  m.set(what, name);
  return m;
}

}  // namespace eng::detail
