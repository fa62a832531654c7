// The level browser's snapping page view: a thin layer over the engine's page view that also tells
// the bus which page is shown (OnChangeValueNameChapterr), for snaps and swipes alike.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace eng {
class LayoutElement;
class PageView;
}  // namespace eng

namespace Quorvel::Dravik {

class ScrollSnap : public eng::Component {
 public:
  // Moves the element's node under the view's content as its last page.
  void PushLayoutElement(eng::LayoutElement& element);
  // Makes `index` the current page (clamped or wrapped by the view) and glides there.
  void SnapToIndex(int index);
  // Glides back to the current page; no event.
  void StartLerping();

  [[nodiscard]] int CurrentPage() const;
  [[nodiscard]] int PageCount() const;

  eng::Ref<eng::PageView> pageView;  // the view; the one on this node when not authored

 protected:
  void awake() override;

 private:
  void OnPageChanged(int page);
  [[nodiscard]] eng::PageView* View();
};

}  // namespace Quorvel::Dravik
