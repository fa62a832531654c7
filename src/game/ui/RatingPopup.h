// The one-time rating prompt: five stars, an in-app review for five, then a short thank-you.
#pragma once
#include <vector>

#include "game/foundation/Popup.h"
#include "platform/core/Ref.h"

namespace eng {
class Node;
}

namespace Quorvel::Dravik {

class RatingPopup : public Popup {
 public:
  // Opens the stars and marks the prompt as shown for good.
  void OnOpen() override;
  // `star` is the pressed star's 0-based index: it and the stars before it light up.
  void OnRating(int star);
  // The prompt's way out without a rating: the stars leave and the popup closes; no review.
  void OnCloseButtonClick();
  void OnOpenThankyou();
  void OnCloseThankyou();

  eng::Ref<eng::Node> ContentGO;                // the star panel, with a group alpha
  eng::Ref<eng::Node> ContentGoThankyou;        // the thank-you panel, with a group alpha
  std::vector<eng::Ref<eng::Node>> ListButton;  // star buttons; each one's first child is its lit star
};

}  // namespace Quorvel::Dravik
