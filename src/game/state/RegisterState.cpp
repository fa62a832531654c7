/*
 * Registers the state components under the string names by which their fields and methods are
 * known to the registry, and hands the preference schema to the two classes that own keys. The
 * names are separate from the C++ identifiers, so renaming a member in code leaves its registered
 * name as it was.
 */
#include "game/Register.h"
#include "game/analytics/AnalyticsRevenueAds.h"
#include "game/state/GameConfigManager.h"
#include "game/state/GameManager.h"
#include "game/state/LevelManager.h"
#include "game/state/SectionSettings.h"
#include "platform/data/Registry.h"

namespace Quorvel::Dravik {

void RegisterState(eng::Registry& registry) {
  registry.add<Config::GameConfigManager>("GameConfigManager")
      .field("levelConfig", &Config::GameConfigManager::levelConfig);
  registry.add<GameManager>("GameManager")
      .field("IsTestApp", &GameManager::IsTestApp)
      .method("SetLastTimeShowIntersAds", &GameManager::SetLastTimeShowIntersAds)
      .method("HandleUserFailCountChange", &GameManager::HandleUserFailCountChange)
      .method("SaveUserData", &GameManager::SaveUserData)
      .method("SaveLevelData", &GameManager::SaveLevelData)
      .method("RequestInAppReview", &GameManager::RequestInAppReview);
  // The list and the current level are not registered, since start() sets them afresh. Of the two
  // methods, only UpdateCurrentLevel saves the record.
  registry.add<LevelManager>("LevelManager")
      .field("unlockAllLevelForTest", &LevelManager::unlockAllLevelForTest)
      .method("UpdateCurrentLevel", &LevelManager::UpdateCurrentLevel)
      .method("UnlockLevel", &LevelManager::UnlockLevel);
}

// The preference keys live with the saved state; the revenue keys are the analytics' own.
void RegisterPreferenceKeys(eng::PrefSchema& schema) {
  SectionSettings::RegisterKeys(schema);
  Analytics::AnalyticsRevenueAds::RegisterKeys(schema);
}

}  // namespace Quorvel::Dravik
