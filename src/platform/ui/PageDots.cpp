/*
 * Keeps a row of dot children in step with a page view. Each update compares the live children
 * with the page count, rebuilds them on a mismatch, then sizes, colours and places them again.
 * Every child of the node counts as a dot, so a rebuild destroys them all.
 */
#include "platform/ui/PageDots.h"

#include <string>

#include "platform/core/Node.h"
#include "platform/core/World.h"
#include "platform/ui/Image.h"
#include "platform/ui/PageView.h"
#include "platform/ui/RectTransform.h"

namespace eng {

int PageDots::dot_count() const {
  int n = 0;
  for (std::size_t i = 0; i < node().child_count(); ++i) n += !node().child(i)->is_destroy_pending();
  return n;
}

void PageDots::rebuild(int count) {
  // Going backwards keeps the remaining indices valid even if a child leaves the list at once.
  for (std::size_t i = node().child_count(); i-- > 0;) world().destroy(*node().child(i));
  for (int i = 0; i < count; ++i) {
    Node& dot = node().create_child("Dot" + std::to_string(i + 1));
    dot.add_component<RectTransform>();
    auto& image = dot.add_component<Image>();
    image.sprite_ = sprite_;
    image.raycast_target_ = false;
  }
}

void PageDots::update() {
  const PageView* view = page_view_.get();
  const int pages = view ? view->page_count() : 0;
  if (dot_count() != pages) rebuild(pages);
  if (pages == 0) return;
  // The double remainder also brings negative pages into range: -1 of 5 gives 4.
  const int current = ((view->current_page() % pages) + pages) % pages;
  // Centred as a row: every dot takes its own width and the spacing after it.
  float width = spacing_ * static_cast<float>(pages - 1) + current_size_.x - dot_size_.x;
  // Three dots at the default sizes: 36 + 8 + 66 = 110, so the row starts at -55.
  width += dot_size_.x * static_cast<float>(pages);
  float x = -width / 2;
  int index = 0;
  for (std::size_t i = 0; i < node().child_count(); ++i) {
    Node& dot = *node().child(i);
    // Dots awaiting destruction must not use up an index, or the wrong dot would be marked.
    if (dot.is_destroy_pending()) continue;
    const bool on = index++ == current;
    const Vec2 size = on ? current_size_ : dot_size_;
    if (auto* rect = dot.get_component<RectTransform>()) {
      rect->set_anchors({0.5f, 0.5f}, {0.5f, 0.5f});
      rect->size_delta_ = size;
      rect->set_anchored_position({x + size.x / 2, 0});
    }
    if (auto* image = dot.get_component<Image>()) image->set_color(on ? current_color_ : color_);
    x += size.x + spacing_;
  }
}

}  // namespace eng
