// One paid ad impression and its format, as the ad manager hands them to the revenue reporter.
#pragma once
#include <string>

enum class AdFormat { interstitial = 0, video_rewarded = 1 };

class ImpressionData {
 public:
  std::string CountryCode;
  std::string NetworkName;
  std::string AdUnitIdentifier;
  std::string Placement;
  double Revenue = 0;
  std::string AdFormat;  // "interstitial" or "video_reward"
};
