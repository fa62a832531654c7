// The short "no video available" message of the fail popup: dims in, stays, dims out, hides.
#pragma once
#include "game/foundation/Callback.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace eng {
class Image;
class Node;
}  // namespace eng

namespace Quorvel::Dravik {

class NoAdsPopup : public eng::Component {
 public:
  // Shows the message and calls `callback` once it has gone.
  void Show(Callback callback = {});

  eng::Ref<eng::Image> imageBg;     // the dimming background
  eng::Ref<eng::Node> textContent;  // the message (look only)
  float timeShowed = 2.5f;          // seconds the message stays

 private:
  eng::Routine ShowRoutine(Callback callback);

  Callback pendingHide;  // runs when the closing dim completes
};

}  // namespace Quorvel::Dravik
