/*
 * Turns the node tree into frames and a draw-ordered list of graphics. child_frame is the step the
 * walks share: it derives a node's frame from its parent's, so parents go first. layout_walk also
 * writes the screen size into root canvases and lets controllers place children, while
 * collect_walk carries group alpha, raycast blocking and clip down to the graphics. collect_ui
 * runs the layout, the collecting walk and then the sort; hit_test reads the result backwards.
 */
#include "platform/ui/UiTree.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/core/World.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/Text.h"

namespace eng {
namespace {

Vec2 screen_size(World& world) {
  const Screen& s = world.service<Screen>();
  return {static_cast<float>(s.width), static_cast<float>(s.height)};
}

// The frame of a root canvas: the whole screen, in reference pixels.
UiFrame root_canvas_frame(Node& node, const Canvas& canvas, Vec2 screen, bool write) {
  // With a 1920x1080 screen and a scale factor of 2 the size is 960x540, and the translation by
  // (480, 270) puts the centred pivot mid-canvas, so the bottom-left corner lands on (0, 0).
  // Without a scaler the factor stays 1.
  UiFrame f;
  f.canvas = &canvas;
  f.sorting_order = canvas.sorting_order_;
  if (const auto* scaler = node.get_component<CanvasScaler>()) f.scale_factor = scaler->scale_factor(screen);
  f.size = {screen.x / f.scale_factor, screen.y / f.scale_factor};
  f.to_canvas = Affine2::translation({f.size.x * 0.5f, f.size.y * 0.5f});
  if (write) {
    // In world space a screen-space canvas spans the screen in pixels, centred on its middle.
    node.transform().set_local_position({screen.x * 0.5f, screen.y * 0.5f, 0});
    node.transform().set_local_scale({f.scale_factor, f.scale_factor, 1});
    if (auto* rt = node.get_component<RectTransform>()) {
      rt->anchor_min_ = rt->anchor_max_ = rt->pivot_ = {0.5f, 0.5f};
      rt->size_delta_ = f.size;
    }
  }
  return f;
}

// Only a canvas with no canvas above it becomes a root; a nested one is laid out like other nodes.
// `write` matters for root canvases alone: rectangles are synced either way.
UiFrame child_frame(const UiFrame& parent, Node& node, Vec2 screen, bool write) {
  const Canvas* canvas = node.get_component<Canvas>();
  if (canvas && !parent.canvas) return root_canvas_frame(node, *canvas, screen, write);

  UiFrame f;
  f.canvas = parent.canvas;
  f.scale_factor = parent.scale_factor;
  f.sorting_order = canvas && canvas->override_sorting_ ? canvas->sorting_order_ : parent.sorting_order;
  const Transform& t = node.transform();
  const Rect parent_rect = parent.local_rect();
  Vec2 origin;
  if (auto* rt = node.get_component<RectTransform>()) {
    // Always bring the rectangle and the transform into agreement first: a tween may have moved it.
    rt->sync_transform(anchor_reference(parent_rect, rt->anchoring()));
    // The anchoring is read again because the sync may have changed the anchored position.
    const RectPlacement p = place_rect(parent_rect, rt->anchoring());
    origin = p.pivot_position;
    f.size = p.size;
    f.pivot = rt->pivot_;
  } else {
    // A plain node inside a canvas spans its parent, placed by its transform.
    const Vec3 lp = t.local_position();
    origin = {lp.x, lp.y};
    f.size = parent.size;
  }
  const Vec3 s = t.local_scale();
  f.to_canvas = parent.to_canvas * Affine2::trs(origin, t.local_rotation().z, {s.x, s.y});
  return f;
}

// Controllers run once this node's size is known and before the children's frames are computed, so
// the children are measured where they were just placed.
void layout_walk(Node& node, const UiFrame& parent, Vec2 screen) {
  const UiFrame f = child_frame(parent, node, screen, true);
  for (const auto& c : node.components())
    if (auto* lc = dynamic_cast<LayoutController*>(c.get()); lc && !c->is_destroy_pending())
      lc->arrange_children(node, f.size);
  for (std::size_t i = 0; i < node.child_count(); ++i) layout_walk(*node.child(i), f, screen);
}

struct Walk {
  UiFrame frame;
  float alpha = 1;
  bool blocks = true;
  bool clipped = false;
  Rect clip;
  bool on_canvas = false;  // inside an enabled screen-space canvas
};

Rect intersect(const Rect& a, const Rect& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  // Disjoint rectangles give a zero size, not a negative one: spans 0..10 and 20..30 yield x 20,
  // width 0.
  const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

void collect_walk(Node& node, const Walk& parent, Vec2 screen, std::vector<UiElement>& out) {
  if (!node.active_in_hierarchy()) return;
  Walk w = parent;
  w.frame = child_frame(parent.frame, node, screen, false);
  if (const auto* canvas = node.get_component<Canvas>()) {
    // w.frame already names this node's own canvas, so the parent's frame has to tell whether it
    // is a root. A nested canvas keeps the root's on_canvas, whatever its own render mode.
    const bool root = !parent.frame.canvas;
    if (!canvas->enabled()) return;  // a disabled canvas draws nothing below it
    if (root) w.on_canvas = canvas->render_mode_ == RenderMode::ScreenSpaceOverlay;
  }
  // A separate loop finds the reset before anything is multiplied, so component order doesn't
  // matter: under an inherited alpha of 0.5, an ignoring group with 0.8 gives 0.8, not 0.4.
  bool reset_groups = false;
  for (const auto& c : node.components()) {
    const auto* g = dynamic_cast<const CanvasGroup*>(c.get());
    if (g && g->enabled() && g->ignore_parent_groups_) reset_groups = true;
  }
  if (reset_groups) w.alpha = 1, w.blocks = true;
  for (const auto& c : node.components()) {
    const auto* g = dynamic_cast<const CanvasGroup*>(c.get());
    if (!g || !g->enabled() || g->is_destroy_pending()) continue;
    w.alpha *= g->alpha_;
    w.blocks = w.blocks && g->blocks_raycasts_;
  }
  if (const auto* mask = node.get_component<RectMask2D>(); mask && mask->enabled()) {
    const Rect bounds = w.frame.canvas_bounds();
    // Nested masks can only shrink the clip. It is set before this node's graphics are collected,
    // so they are clipped too; a rotated mask clips to its axis-aligned bounds.
    w.clip = w.clipped ? intersect(w.clip, bounds) : bounds;
    w.clipped = true;
  }
  if (w.on_canvas) {
    for (const auto& c : node.components()) {
      if (!c->enabled() || c->is_destroy_pending()) continue;
      UiElement e;
      if (auto* img = dynamic_cast<Image*>(c.get())) {
        e.image = img;
        e.raycast = img->raycast_target_;
      } else if (auto* txt = dynamic_cast<Text*>(c.get())) {
        e.text = txt;
        e.raycast = txt->raycast_target_;
      } else {
        continue;
      }
      e.node = &node;
      e.frame = w.frame;
      e.group_alpha = w.alpha;
      e.clipped = w.clipped;
      e.clip = w.clip;
      e.raycast = e.raycast && w.blocks;
      out.push_back(e);
    }
  }
  for (std::size_t i = 0; i < node.child_count(); ++i) collect_walk(*node.child(i), w, screen, out);
}

}  // namespace

Rect UiFrame::canvas_bounds() const {
  const Rect r = local_rect();
  // Rotation can make any corner the extreme one, so all four are mapped: a 100x100 square turned
  // by 45 degrees has bounds about 141 wide.
  const Vec2 corners[] = {to_canvas.apply({r.x, r.y}), to_canvas.apply({r.x + r.width, r.y}),
                          to_canvas.apply({r.x, r.y + r.height}), to_canvas.apply({r.x + r.width, r.y + r.height})};
  float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
  for (const Vec2& c : corners) {
    x0 = std::min(x0, c.x), x1 = std::max(x1, c.x);
    y0 = std::min(y0, c.y), y1 = std::max(y1, c.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

bool UiFrame::contains_canvas_point(Vec2 p) const {
  const std::optional<Affine2> inv = to_canvas.inverse();
  if (!inv) return false;  // scaled to nothing: nothing to hit
  return local_rect().contains(inv->apply(p));
}

bool UiElement::hit(Vec2 screen_px) const {
  // The scale is checked before it divides; at a factor of 2 the pixel (960, 540) becomes the
  // canvas point (480, 270).
  if (!raycast || frame.scale_factor <= 0) return false;
  const Vec2 p{screen_px.x / frame.scale_factor, screen_px.y / frame.scale_factor};
  if (clipped && !clip.contains(p)) return false;
  return frame.contains_canvas_point(p);
}

UiFrame resolve_frame(Node& node) {
  Vec2 screen = screen_size(node.world());
  std::vector<Node*> chain;
  for (Node* n = &node; n; n = n->parent()) chain.push_back(n);
  UiFrame f;
  f.size = {0, 0};
  // Goes from the root down because each frame builds on the one before. No controller runs here,
  // so children count where they were last placed.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) f = child_frame(f, **it, screen, false);
  return f;
}

void update_layout(World& world) {
  const Vec2 screen = screen_size(world);
  UiFrame top;
  top.size = {0, 0};
  for (std::size_t i = 0; i < world.root_count(); ++i) layout_walk(*world.root(i), top, screen);
}

void collect_ui(World& world, std::vector<UiElement>& out) {
  // Layout runs when someone looks (the pointer, a drawing backend), not on every headless frame.
  update_layout(world);
  const Vec2 screen = screen_size(world);
  out.clear();
  Walk top;
  top.frame.size = {0, 0};
  for (std::size_t i = 0; i < world.root_count(); ++i) collect_walk(*world.root(i), top, screen, out);
  // Compares the sorting order alone, so equal elements must keep their walk order: orders 0, 1, 0
  // become 0, 0, 1 with the first 0 still lowest. An unstable sort could swap them.
  auto by_order = [](const UiElement& a, const UiElement& b) { return a.frame.sorting_order < b.frame.sorting_order; };
  // Usually already in order (canvases sort as the tree does): then no sort and no sort buffer.
  if (!std::is_sorted(out.begin(), out.end(), by_order)) std::stable_sort(out.begin(), out.end(), by_order);
}

std::vector<UiElement> collect_ui(World& world) {
  std::vector<UiElement> out;
  collect_ui(world, out);
  return out;
}

Node* hit_test(World& world, Vec2 screen_px) {
  const auto elements = collect_ui(world);
  // The last element is on top. Elements that don't catch the pointer are passed over, so a label
  // with default settings leaves the image behind it reachable.
  for (auto it = elements.rbegin(); it != elements.rend(); ++it)
    if (it->hit(screen_px)) return it->node;
  return nullptr;
}

}  // namespace eng
