// Registers every game component type (fields and methods) with the engine's registry.
#pragma once

namespace eng {
class PrefSchema;
class Registry;
}  // namespace eng

namespace Quorvel::Dravik {

// One registration function per subsystem folder; RegisterGameComponents calls them all.
void RegisterFoundation(eng::Registry& registry);
void RegisterState(eng::Registry& registry);
void RegisterAds(eng::Registry& registry);
void RegisterAnalytics(eng::Registry& registry);
void RegisterActions(eng::Registry& registry);
void RegisterAudio(eng::Registry& registry);
void RegisterGameplay(eng::Registry& registry);
void RegisterUi(eng::Registry& registry);
void RegisterNotifications(eng::Registry& registry);
void RegisterTooling(eng::Registry& registry);

void RegisterGameComponents(eng::Registry& registry);
// Every key the game keeps in its preference store, with its type and default.
void RegisterPreferenceKeys(eng::PrefSchema& schema);

}  // namespace Quorvel::Dravik
