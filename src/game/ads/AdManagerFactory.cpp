#include "game/ads/AdManagerFactory.h"

#include "game/ads/MaxAdManager.h"

namespace Quorvel::Ads {

AAdManager* AdManagerFactory::adManager = nullptr;

AAdManager* AdManagerFactory::GetAdManager() {
  if (!adManager) adManager = new MaxAdManager();  // lives until the process ends
  return adManager;
}

void AdManagerFactory::ResetForTests() {
  delete adManager;
  adManager = nullptr;
}

}  // namespace Quorvel::Ads
