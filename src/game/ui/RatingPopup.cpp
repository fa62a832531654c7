/*
 * Runs the rating prompt as a chain of timed steps: the star panel enters, a press lights stars
 * and half a second later swaps in the thank-you panel, which leaves by itself. The popup's node
 * stays active until the last exit animation ends, because Popup::OnClose runs in its completion
 * callback. Without a star panel to animate out, the next step runs at once.
 */
#include "game/ui/RatingPopup.h"

#include "game/foundation/TaskUtil.h"
#include "game/state/GameManager.h"
#include "game/state/SectionSettings.h"
#include "game/ui/UiMotion.h"
#include "platform/core/Node.h"

namespace Quorvel::Dravik {

namespace {
void SetLit(const eng::Ref<eng::Node>& star, bool lit) {
  if (star && star->child(0)) star->child(0)->set_active(lit);
}
}  // namespace

void RatingPopup::OnOpen() {
  Popup::OnOpen();
  // Set on opening, not on rating, so leaving by the close button counts as well.
  SectionSettings::SetHasRate(world(), true);
  for (const auto& star : ListButton) SetLit(star, false);
  if (ContentGoThankyou) ContentGoThankyou->set_active(false);
  if (ContentGO) {
    ContentGO->set_active(true);
    detail::StandardEntrance(*this, *ContentGO);
  }
}

void RatingPopup::OnRating(int star) {
  for (std::size_t i = 0; i < ListButton.size(); ++i)
    if (static_cast<int>(i) <= star) SetLit(ListButton[i], true);
  TaskUtil::Schedule(
      this,
      [this, star] {
        // `star` is 0-based: 4, the fifth star, asks for the review, while 3 goes straight to the
        // thank-you.
        if (star > 3 && GameManager::instance(world())) GameManager::instance(world())->RequestInAppReview();
        OnOpenThankyou();
      },
      0.5);
}

void RatingPopup::OnCloseButtonClick() {
  if (ContentGO) detail::StandardExit(*this, *ContentGO).on_complete([this] { Popup::OnClose(); });
  else Popup::OnClose();
}

void RatingPopup::OnOpenThankyou() {
  auto showThanks = [this] {
    if (ContentGO) ContentGO->set_active(false);
    if (!ContentGoThankyou) return;
    ContentGoThankyou->set_active(true);
    detail::StandardEntrance(*this, *ContentGoThankyou).on_complete([this] {
      TaskUtil::Schedule(
          this, [this] { OnCloseThankyou(); }, 1.0);
    });
  };
  if (ContentGO) detail::StandardExit(*this, *ContentGO).on_complete(showThanks);
  else showThanks();
}

void RatingPopup::OnCloseThankyou() {
  if (ContentGoThankyou) detail::StandardExit(*this, *ContentGoThankyou).on_complete([this] { Popup::OnClose(); });
  else Popup::OnClose();
}

}  // namespace Quorvel::Dravik
