#include "app/AdOverlayTracker.h"

#include "app/PlaySession.h"
#include "platform/render/Screen.h"

namespace app {

AdOverlayTracker::AdOverlayTracker(PlaySession& session)
    : session_(session), banner_unit_(session.services().build_setting("MAX_BANNER_AD_UNIT_ID")) {}

void AdOverlayTracker::update() {
  eng::ServiceHub& services = session_.services();
  eng::World& world = session_.world();
  const std::string_view now = services.fullscreen_ad();
  if (now != overlay_.fullscreen) {
    overlay_.fullscreen = std::string(now);
    shown_at_ = world.time();
    // The simulation closes the ad after its "show_seconds"; the countdown shows the same.
    const std::string path =
        now == "app_open" ? std::string("app_open/show_seconds") : "mediation/" + std::string(now) + "/show_seconds";
    show_seconds_ = now.empty() ? 0 : services.number(path, 3.0);
  }
  overlay_.seconds_left = overlay_.fullscreen.empty() ? 0 : show_seconds_ - (world.time() - shown_at_);

  // The banner: shown by the game through the mediation, laid out as the service reports it
  // (device pixels, y down, spanning the screen's width).
  const std::string& unit = banner_unit_;
  eng::AdMediation& mediation = services.mediation();
  overlay_.banner = !unit.empty() && mediation.banner_visible(unit);
  if (overlay_.banner) {
    const eng::Rect r = mediation.banner_layout(unit);
    const eng::Screen& screen = world.service<eng::Screen>();
    const float k = r.width > 0 ? static_cast<float>(screen.width) / r.width : 1.0f;
    overlay_.banner_rect = {0, static_cast<float>(screen.height) - r.height * k, static_cast<float>(screen.width),
                            r.height * k};
  }
}

}  // namespace app
