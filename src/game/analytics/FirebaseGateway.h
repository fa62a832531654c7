// Starts the analytics service at launch and sets its user id; the outcome lands in
// GameManager::FirebaseAppIsReady.
#pragma once
#include <string>

namespace eng {
class World;
}  // namespace eng

namespace Quorvel::Analytics {

class FirebaseGateway {
 public:
  FirebaseGateway() = delete;

  // Log level Error (4) in production, Debug (1) otherwise; then the dependency check, and when the
  // service is available: user id, remote defaults and the ready flag.
  static void InitializeFirebase(eng::World& world, bool isProductionMode);
  // Turns collection on and sets the user id to the device identifier.
  static void InitAnalyticsParams(eng::World& world);
  // The device's unique identifier, read once on first use.
  static const std::string& deviceUniqueIdentifier(eng::World& world);
};

}  // namespace Quorvel::Analytics
