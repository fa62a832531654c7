// A horizontal page view that snaps to whole pages: pages are pushed one by one under its content,
// a snap makes a page current and glides the content there with a critically damped spring (no
// tweens), a swipe that goes far or fast enough moves by the pages it crossed, a short one glides back.
#pragma once
#include <functional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/data/CallbackList.h"
#include "platform/ui/PointerHandlers.h"
#include "platform/ui/UiTree.h"

namespace eng {

class LayoutElement;

class PageView : public Component, public DragHandler, public LayoutController {
 public:
  // Moves the node under the content as its last page and resizes the content to the page count.
  void push_page(Node& page);
  void push_layout_element(LayoutElement& element);
  // Makes `index` the current page (clamped, or wrapped when wrap_around_), invokes onRelease,
  // starts the glide there and tells the page listeners the page (modulo the page count).
  void snap_to_index(int index);
  // Glides back to the current page; no notification.
  void start_lerping();
  // Puts the content on the current page at once (no glide).
  void jump_to_current();

  [[nodiscard]] int current_page() const { return current_; }
  [[nodiscard]] int page_count() const;
  [[nodiscard]] bool is_lerping() const { return lerping_; }
  // Width of a page: the view's own width in reference pixels.
  [[nodiscard]] float page_width() const;
  // The content's horizontal offset (0 on page 0, -page_width on page 1, ...).
  [[nodiscard]] float content_offset() const;
  // Code listeners of page changes, called after onRelease with the current page.
  void add_page_listener(std::function<void(int)> fn) { page_listeners_.push_back(std::move(fn)); }
  void remove_all_page_listeners() { page_listeners_.clear(); }

  void on_begin_drag(const PointerEvent& event) override;
  void on_drag(const PointerEvent& event) override;
  void on_end_drag(const PointerEvent& event) override;
  void arrange_children(Node& node, Vec2 size) override;

  Ref<Node> content_;  // parent of the pages; the view's first child when not set
  bool wrap_around_ = false;
  float smooth_time_ = 0.15f;      // seconds the spring takes to cover most of the way
  float swipe_fraction_ = 0.25f;   // a swipe this far (of a page width) changes the page
  float fast_swipe_speed_ = 1200;  // reference pixels per second: a flick this fast changes the page
  CallbackList on_release_;

 protected:
  void update() override;

 private:
  [[nodiscard]] Node* content() const;
  [[nodiscard]] float target_offset() const { return -static_cast<float>(current_) * page_width(); }
  void set_offset(float x);

  // Where the content was when: the drag's recent path, for the speed of its release.
  struct DragSample {
    double time = 0;
    float offset = 0;
  };
  // The content's speed over the last moments of the drag (reference pixels per second); 0 when
  // the pointer held still before the release.
  [[nodiscard]] float release_speed() const;

  int current_ = 0;
  bool lerping_ = false;
  bool dragging_ = false;
  float velocity_ = 0;    // spring velocity, reference pixels per second
  float drag_start_ = 0;  // content offset at the start of the drag
  std::vector<DragSample> drag_samples_;
  std::vector<std::function<void(int)>> page_listeners_;
};

}  // namespace eng
