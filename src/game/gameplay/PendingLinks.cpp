// Link stand-ins for the screen hub, the popups and the sound controller, whose sources are written
// on their own branches. Each block drops out as soon as the real source is in the tree, and every
// definition is weak, so a real one always wins. Without their sources no Menu, FailPopup or
// SoundController can be built (their vtables live there), so the no-op members below never run;
// Popup is the one base the option popup needs in full, hence its small real behaviour.
// Delete this file once the screens and the sound controller are merged.
#include "game/audio/SoundController.h"
#include "game/ui/FailPopup.h"
#include "game/ui/Menu.h"
#include "game/ui/Popup.h"
#include "game/platform/GamePlatform.h"
#include "platform/core/Node.h"
#include "platform/core/World.h"

#define DRAVIK_WEAK __attribute__((weak))

namespace Quorvel::Dravik {

#if !__has_include("game/ui/Popup.cpp")
DRAVIK_WEAK void Popup::OnOpen() {
  node().set_active(true);
  TracePopup(true);
}
DRAVIK_WEAK void Popup::OnClose() {
  node().set_active(false);
  TracePopup(false);
}
DRAVIK_WEAK bool Popup::IsOpening() const { return node().active_in_hierarchy(); }
DRAVIK_WEAK void Popup::TracePopup(bool open) const {
  if (eng::World* world = GamePlatform::Current().world)
    world->trace("popup", eng::Value::object({{"name", eng::Value(type_name())}, {"open", eng::Value(open)}}));
}
#endif

#if !__has_include("game/ui/Menu.cpp")
DRAVIK_WEAK void Menu::OnShowGame() {}
DRAVIK_WEAK void Menu::OnShowMain() {}
DRAVIK_WEAK void Menu::HideAllUI() {}
DRAVIK_WEAK void Menu::FadeInPanel(float /*value*/) {}
DRAVIK_WEAK void Menu::FadeOutPanel() {}
DRAVIK_WEAK void Menu::SetActiveSkipIntroEpButton(bool /*value*/) {}
DRAVIK_WEAK void Menu::OpenWinPopup(int /*levelId*/, bool /*isSaveHim*/) {}
#endif

#if !__has_include("game/ui/FailPopup.cpp")
DRAVIK_WEAK void FailPopup::OnOpenContinue(bool /*isSaveHim*/) {}
#endif

#if !__has_include("game/audio/SoundController.cpp")
DRAVIK_WEAK void SoundController::PlayBgCustomEpisode(int /*levelid*/) {}
DRAVIK_WEAK void SoundController::PlaySfxFromList(const Clip& /*clip*/, float /*volume*/) {}
DRAVIK_WEAK void SoundController::PlayRandomSfx(const Clip& /*clip*/, float /*volume*/) {}
#endif

}  // namespace Quorvel::Dravik
