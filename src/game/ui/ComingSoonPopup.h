// Shown when no further level can be loaded; closing it takes a game in play back to level 0.
#pragma once
#include "game/foundation/Popup.h"
#include "platform/core/Ref.h"

namespace eng {
class Node;
}

namespace Quorvel::Dravik {

class ComingSoonPopup : public Popup {
 public:
  void OnOpen() override;
  void OnClose() override;

  eng::Ref<eng::Node> ContentGO;  // authored: the panel, with a group alpha
};

}  // namespace Quorvel::Dravik
