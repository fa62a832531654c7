// The few facts of the game manager and the menu that the service wrappers read or set, behind one
// seam so the wrappers stay testable without a running scene.
#pragma once

namespace eng {
class ServiceHub;
}

namespace Quorvel::Analytics::detail {

// The bound services, or null when the game runs without them.
eng::ServiceHub* Services();
bool FirebaseAppIsReady();
void SetFirebaseAppIsReady(bool ready);
// LevelData.Current + 1 of the game manager's record (1 when there is no game manager).
int CurrentLevelId();
bool IsTestApp();
int AppOpenCount();
// Whether the loading screen has finished (true when there is no menu).
bool IsLoadingFinished();

}  // namespace Quorvel::Analytics::detail
