// The argument records of the ad manager's events: an empty one, and the reward's placement.
#pragma once
#include <string>

namespace Quorvel::Ads {

// The empty record passed by the events that carry nothing.
class AdEventArgs {
 public:
  virtual ~AdEventArgs() = default;
};

class AdPlacement : public AdEventArgs {
 public:
  AdPlacement() = default;
  AdPlacement(std::string placementName, std::string rewardName, int rewardAmount)
      : rewardName(std::move(rewardName)), rewardAmount(rewardAmount), placementName(std::move(placementName)) {}

  [[nodiscard]] const std::string& GetRewardName() const { return rewardName; }
  [[nodiscard]] int GetRewardAmount() const { return rewardAmount; }
  [[nodiscard]] const std::string& GetPlacementName() const { return placementName; }
  // "placement : reward : amount"
  [[nodiscard]] std::string ToString() const {
    return placementName + " : " + rewardName + " : " + std::to_string(rewardAmount);
  }

  std::string rewardName;
  int rewardAmount = 0;
  std::string placementName;
};

}  // namespace Quorvel::Ads
