// Starts the app-open ad SDK with the start-up scene and shows an app-open ad when the game resumes.
#pragma once
#include "platform/core/Component.h"

namespace Quorvel::Ads {

class AppOpenAdLauncher : public eng::Component {
 protected:
  void awake() override;
  void on_application_pause(bool paused) override;
};

}  // namespace Quorvel::Ads
