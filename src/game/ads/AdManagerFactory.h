// Hands out the one ad manager of the process.
#pragma once

namespace Quorvel::Ads {

class AAdManager;

class AdManagerFactory {
 public:
  AdManagerFactory() = delete;
  // The single ad manager, created (not initialised) on the first call.
  static AAdManager* GetAdManager();
  // Drops the instance so a test can start from a fresh one; never called by the game.
  static void ResetForTests();

 private:
  static AAdManager* adManager;
};

}  // namespace Quorvel::Ads
