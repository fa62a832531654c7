#include "game/analytics/GameLink.h"

#include "game/foundation/GameContext.h"

namespace Quorvel::Analytics::detail {

namespace {
// Used until the game manager is wired in.
Dravik::WorldLocal<bool> firebaseReady{false};
}  // namespace

eng::ServiceHub* Services() { return Dravik::GameContext::Current().services; }
bool FirebaseAppIsReady() { return firebaseReady; }
void SetFirebaseAppIsReady(bool ready) { firebaseReady = ready; }
int CurrentLevelId() { return 1; }
bool IsTestApp() { return false; }
int AppOpenCount() { return 0; }
bool IsLoadingFinished() { return true; }

}  // namespace Quorvel::Analytics::detail
