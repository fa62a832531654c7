#include "platform/ui/PageView.h"

#include <algorithm>
#include <cmath>

#include "platform/core/World.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/RectTransform.h"

namespace eng {
namespace {

// The last moments of a drag that give its release speed: a release this long after the last
// movement counts as still, not as a flick.
constexpr double kFlickWindow = 0.1;

}  // namespace

Node* PageView::content() const {
  if (Node* n = content_.get()) return n;
  return node().child(0);
}

int PageView::page_count() const {
  const Node* c = content();
  if (!c) return 0;
  int n = 0;
  for (std::size_t i = 0; i < c->child_count(); ++i)
    if (!c->child(i)->is_destroy_pending()) ++n;
  return n;
}

float PageView::page_width() const { return resolve_frame(node()).size.x; }

float PageView::content_offset() const {
  const Node* c = content();
  const auto* rt = c ? c->get_component<RectTransform>() : nullptr;
  return rt ? rt->anchored_position().x : 0;
}

void PageView::set_offset(float x) {
  Node* c = content();
  auto* rt = c ? c->get_component<RectTransform>() : nullptr;
  if (rt) rt->set_anchored_position({x, rt->anchored_position().y});
}

void PageView::arrange_children(Node&, Vec2 size) {
  Node* c = content();
  auto* rt = c ? c->get_component<RectTransform>() : nullptr;
  if (!rt) return;
  const float w = size.x;
  // The content runs right from the view's left edge, one page width per page, full height.
  rt->set_anchors({0, 0}, {0, 1});
  rt->pivot_ = {0, 0.5f};
  rt->size_delta_ = {w * static_cast<float>(page_count()), 0};
  int index = 0;
  for (std::size_t i = 0; i < c->child_count(); ++i) {
    Node* page = c->child(i);
    if (page->is_destroy_pending()) continue;
    auto* prt = page->get_component<RectTransform>();
    if (!prt) prt = &page->add_component<RectTransform>();
    prt->set_anchors({0, 0}, {0, 1});
    prt->pivot_ = {0, 0.5f};
    prt->size_delta_ = {w, 0};
    prt->set_anchored_position({w * static_cast<float>(index++), 0});
  }
}

void PageView::push_page(Node& page) {
  Node* c = content();
  if (!c || &page == c) return;
  page.set_parent(c);
  arrange_children(node(), resolve_frame(node()).size);
}

void PageView::push_layout_element(LayoutElement& element) { push_page(element.node()); }

void PageView::snap_to_index(int index) {
  const int n = page_count();
  if (n == 0) current_ = 0;
  else if (wrap_around_) current_ = ((index % n) + n) % n;
  else current_ = std::clamp(index, 0, n - 1);
  on_release_.invoke();
  lerping_ = true;
  // With no pages there is nothing to divide by: the page reported is 0.
  const int page = n > 0 ? ((current_ % n) + n) % n : 0;
  const auto listeners = page_listeners_;
  for (const auto& fn : listeners) fn(page);
}

void PageView::start_lerping() { lerping_ = true; }

void PageView::jump_to_current() {
  set_offset(target_offset());
  lerping_ = false;
  velocity_ = 0;
}

void PageView::update() {
  if (!lerping_ || dragging_) return;
  const float dt = static_cast<float>(world().delta_time());
  if (dt <= 0) return;
  const float target = target_offset();
  const float x = content_offset();
  // A critically damped spring (the usual "smooth damp"): no overshoot, frame-rate independent.
  const float omega = 2.0f / std::max(smooth_time_, 0.0001f);
  const float k = omega * dt;
  const float decay = 1.0f / (1.0f + k + 0.48f * k * k + 0.235f * k * k * k);
  const float change = x - target;
  const float temp = (velocity_ + omega * change) * dt;
  velocity_ = (velocity_ - omega * temp) * decay;
  float next = target + (change + temp) * decay;
  if (std::fabs(next - target) < 0.5f && std::fabs(velocity_) < 5.0f) {
    next = target;
    velocity_ = 0;
    lerping_ = false;
  }
  set_offset(next);
}

void PageView::on_begin_drag(const PointerEvent& event) {
  dragging_ = true;
  lerping_ = false;
  velocity_ = 0;
  drag_start_ = content_offset();
  // The drag began where the finger went down: the way to the drag threshold counts in its speed.
  drag_samples_.assign(1, {std::min(event.press_time, world().time()), drag_start_});
}

void PageView::on_drag(const PointerEvent& event) {
  const float scale = resolve_frame(node()).scale_factor;
  const float dx = scale > 0 ? event.delta.x / scale : event.delta.x;
  set_offset(content_offset() + dx);
  // Several moves in one frame are one step of the path.
  const double now = world().time();
  if (drag_samples_.size() > 1 && drag_samples_.back().time == now) drag_samples_.back().offset = content_offset();
  else drag_samples_.push_back({now, content_offset()});
  // Only the last moments matter; a long drag keeps a short list.
  while (drag_samples_.size() > 2 && now - drag_samples_[1].time > kFlickWindow)
    drag_samples_.erase(drag_samples_.begin());
}

float PageView::release_speed() const {
  if (drag_samples_.size() < 2) return 0;
  const DragSample& last = drag_samples_.back();
  if (world().time() - last.time > kFlickWindow) return 0;  // held still, then let go
  // From the oldest sample within the window before the last one (or the one just before it).
  std::size_t from = drag_samples_.size() - 2;
  while (from > 0 && last.time - drag_samples_[from - 1].time <= kFlickWindow) --from;
  // A way gone within one frame (pressed and moved together) took that frame.
  const double dt = std::max(last.time - drag_samples_[from].time, world().delta_time());
  return dt > 0 ? static_cast<float>((last.offset - drag_samples_[from].offset) / dt) : 0;
}

void PageView::on_end_drag(const PointerEvent&) {
  dragging_ = false;
  const float w = page_width();
  const float moved = content_offset() - drag_start_;
  const float speed = release_speed();
  drag_samples_.clear();
  if (w <= 0 || moved == 0) return start_lerping();
  const bool far = std::fabs(moved) >= swipe_fraction_ * w;
  const bool fast = std::fabs(speed) >= fast_swipe_speed_ && (speed < 0) == (moved < 0);
  if (!far && !fast) return start_lerping();
  const int pages = std::max(1, static_cast<int>(std::lround(std::fabs(moved) / w)));
  // Dragging the content left brings the next page in.
  snap_to_index(current_ + (moved < 0 ? pages : -pages));
}

}  // namespace eng
