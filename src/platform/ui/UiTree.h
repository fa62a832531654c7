// The UI pass over the scene: where every UI node sits on its canvas (frames), the layout pass that
// keeps rectangles, transforms and layout groups in step, and the list of graphics in draw order that
// rendering and pointer hit testing share.
#pragma once
#include <vector>

#include "platform/core/Affine.h"
#include "platform/core/Math.h"
#include "platform/ui/RectTransform.h"

namespace eng {

class Canvas;
class Image;
class Node;
class Text;
class World;

// Where a node is on its canvas. Canvas space is in reference pixels from the canvas's bottom-left
// corner, y up; screen pixels = canvas pixels x scale_factor.
struct UiFrame {
  const Canvas* canvas = nullptr;  // the root canvas above (nullptr: not on a canvas)
  int sorting_order = 0;           // of the nearest canvas that sorts
  Affine2 to_canvas;               // node local space -> canvas space
  Vec2 size;
  Vec2 pivot{0.5f, 0.5f};
  float scale_factor = 1;

  [[nodiscard]] Rect local_rect() const { return eng::local_rect(size, pivot); }
  // Axis-aligned bounds of the rectangle in canvas space.
  [[nodiscard]] Rect canvas_bounds() const;
  // Whether a canvas-space point is inside the (possibly rotated or scaled) rectangle.
  [[nodiscard]] bool contains_canvas_point(Vec2 p) const;
};

// Something that places its node's children (layout groups, page views); the layout pass calls it
// with the node's size before it visits the children.
class LayoutController {
 public:
  virtual ~LayoutController() = default;
  virtual void arrange_children(Node& node, Vec2 size) = 0;
};

// The frame of one node, computed from its canvas down (syncing rectangles on the way).
[[nodiscard]] UiFrame resolve_frame(Node& node);
// Runs the layout pass over the whole scene, inactive nodes included: canvases take the screen
// size, rectangles and transforms agree, layout controllers place their children.
void update_layout(World& world);

// A visible graphic of a screen-space canvas.
struct UiElement {
  Node* node = nullptr;
  Image* image = nullptr;  // exactly one of image and text is set
  Text* text = nullptr;
  UiFrame frame;
  float group_alpha = 1;  // product of the canvas group alphas above
  bool clipped = false;   // a RectMask2D above limits it to `clip` (canvas space)
  Rect clip;
  bool raycast = false;  // catches the pointer
  [[nodiscard]] bool hit(Vec2 screen_px) const;
};

// Every graphic on an active, enabled screen-space canvas, in draw order (the last one is on top):
// by sorting order, then hierarchy order (later siblings above earlier ones). Runs the layout pass
// first, so what is hit or drawn is where the layout controllers put it.
[[nodiscard]] std::vector<UiElement> collect_ui(World& world);
// The same into `out` (cleared first, its capacity kept): a drawing backend reuses one list a frame.
void collect_ui(World& world, std::vector<UiElement>& out);
// The top-most raycast target under a screen point, or nullptr.
[[nodiscard]] Node* hit_test(World& world, Vec2 screen_px);

}  // namespace eng
