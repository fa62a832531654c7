/*
 * Passes paging calls to an engine page view and republishes that view's page changes on the
 * signal bus. The commands find the view through View() and do nothing without one, while the two
 * const getters read the stored reference as it is and give 0 when it is empty. Page events start
 * in the view, by way of the listener that awake() adds.
 */
#include "game/ui/ScrollSnap.h"

#include "game/foundation/Signals.h"
#include "game/foundation/ZintEvents.h"
#include "platform/core/Node.h"
#include "platform/core/World.h"
#include "platform/ui/PageView.h"

namespace Quorvel::Dravik {

// Searches the node again on each call while the reference is empty; an authored view is kept.
eng::PageView* ScrollSnap::View() {
  if (!pageView) pageView = node().get_component<eng::PageView>();
  return pageView.get();
}

void ScrollSnap::awake() {
  eng::PageView* view = View();
  if (!view) {
    world().report_error(node().path(), "ScrollSnap: no PageView on the node and none authored");
    return;
  }
  // The listener holds a weak reference: the view may outlive this component.
  view->add_page_listener([self = ref<ScrollSnap>()](int page) {
    if (self) self->OnPageChanged(page);
  });
}

void ScrollSnap::OnPageChanged(int page) { Signals::Get<OnChangeValueNameChapterr>(world()).Dispatch(page); }

void ScrollSnap::PushLayoutElement(eng::LayoutElement& element) {
  if (eng::PageView* view = View()) view->push_layout_element(element);
}

void ScrollSnap::SnapToIndex(int index) {
  if (eng::PageView* view = View()) view->snap_to_index(index);
}

void ScrollSnap::StartLerping() {
  if (eng::PageView* view = View()) view->start_lerping();
}

int ScrollSnap::CurrentPage() const { return pageView ? pageView->current_page() : 0; }
int ScrollSnap::PageCount() const { return pageView ? pageView->page_count() : 0; }

}  // namespace Quorvel::Dravik
