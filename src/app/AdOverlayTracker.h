// What the simulated ad services show over the game, followed frame by frame for drawing: the
// full-screen ad with the seconds until it closes itself, and the banner strip.
#pragma once
#include <string>

#include "platform/backend/FrameRenderer.h"

namespace app {

class PlaySession;

class AdOverlayTracker {
 public:
  explicit AdOverlayTracker(PlaySession& session);
  // Call after each frame.
  void update();
  [[nodiscard]] const eng::AdOverlay& overlay() const { return overlay_; }
  // A full-screen ad covers the game now.
  [[nodiscard]] bool covered() const { return !overlay_.fullscreen.empty(); }

 private:
  PlaySession& session_;
  std::string banner_unit_;  // from the run's build settings, fixed for the run
  eng::AdOverlay overlay_;
  double shown_at_ = 0;
  double show_seconds_ = 0;
};

}  // namespace app
