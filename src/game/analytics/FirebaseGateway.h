// Starts the analytics service at launch and sets its user id; the outcome lands in
// GameManager::FirebaseAppIsReady.
#pragma once
#include <string>

namespace Quorvel::Analytics {

class FirebaseGateway {
 public:
  FirebaseGateway() = delete;

  // Log level Error (4) in production, Debug (1) otherwise; then the dependency check, and when the
  // service is available: user id, remote defaults and the ready flag.
  static void InitializeFirebase(bool isProductionMode);
  // Turns collection on and sets the user id to the device identifier.
  static void InitAnalyticsParams();
  // The device's unique identifier, read once on first use.
  static const std::string& deviceUniqueIdentifier();
};

}  // namespace Quorvel::Analytics
