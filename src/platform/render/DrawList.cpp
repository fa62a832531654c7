#include "platform/render/DrawList.h"

#include <algorithm>
#include <numeric>
#include <tuple>

#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/render/SortingGroup.h"

namespace eng {
namespace {

struct RenderService {
  bool built = false;
  DrawList list;
};

// One level of a sort key: a sorting group or the renderer itself. `seq` is the tree order of
// the group or renderer, so keys never tie and equal layers and orders keep tree order.
struct KeyLevel {
  int layer = 0;
  int order = 0;
  std::uint32_t seq = 0;
  friend bool operator<(const KeyLevel& x, const KeyLevel& y) {
    return std::tie(x.layer, x.order, x.seq) < std::tie(y.layer, y.order, y.seq);
  }
};

struct Item {
  std::uint32_t key_begin = 0, key_end = 0;    // in the key pool
  std::uint32_t quad_begin = 0, quad_end = 0;  // in the unsorted quads
};

struct Builder {
  std::vector<DrawQuad> quads;
  std::vector<KeyLevel> pool;
  std::vector<KeyLevel> groups;  // the enclosing sorting groups, outermost first
  std::vector<Item> items;
  std::vector<CameraView> cameras;
  std::vector<std::uint32_t> order;
  std::uint32_t seq = 0;

  // Empties the lists but keeps their memory: a steady frame allocates nothing.
  void reset() {
    quads.clear();
    pool.clear();
    groups.clear();
    items.clear();
    cameras.clear();
    order.clear();
    seq = 0;
  }

  void visit(const Node& node) {
    if (!node.active_in_hierarchy()) return;
    std::size_t pushed = 0;
    for (const auto& c : node.components()) {
      if (c->is_destroy_pending() || !c->is_active_and_enabled()) continue;
      if (auto* group = dynamic_cast<const SortingGroup*>(c.get())) {
        if (pushed == 0) {  // a second group on the same node adds nothing
          groups.push_back({group->sorting_layer_, group->sorting_order_, seq++});
          pushed = 1;
        }
      }
    }
    for (const auto& c : node.components()) {
      if (c->is_destroy_pending() || !c->is_active_and_enabled()) continue;
      if (auto* renderer = dynamic_cast<const Renderer*>(c.get())) {
        Item item;
        item.quad_begin = static_cast<std::uint32_t>(quads.size());
        DrawEmitter emitter(quads);
        renderer->emit(emitter);
        item.quad_end = static_cast<std::uint32_t>(quads.size());
        if (item.quad_end == item.quad_begin) continue;
        item.key_begin = static_cast<std::uint32_t>(pool.size());
        pool.insert(pool.end(), groups.begin(), groups.end());
        pool.push_back({renderer->sorting_layer_, renderer->sorting_order_, seq++});
        item.key_end = static_cast<std::uint32_t>(pool.size());
        const KeyLevel& top = pool[item.key_begin];
        for (std::uint32_t q = item.quad_begin; q < item.quad_end; ++q) {
          quads[q].sorting_layer = top.layer;
          quads[q].sorting_order = top.order;
        }
        items.push_back(item);
      } else if (auto* camera = dynamic_cast<const Camera*>(c.get())) {
        CameraView view;
        const Vec3 p = node.transform().position();
        view.position = {p.x, p.y};
        view.rotation = node.transform().rotation().z;
        view.orthographic_size = camera->orthographic_size_;
        view.aspect = camera->aspect();
        view.depth = camera->depth_;
        view.background = camera->background_color_;
        cameras.push_back(view);
      }
    }
    for (std::size_t i = 0; i < node.child_count(); ++i) visit(*node.child(i));
    if (pushed) groups.pop_back();
  }
};

}  // namespace

void DrawList::clear() {
  quads_.clear();
  cameras_.clear();
}

void DrawEmitter::sprite(const AssetPtr<Sprite>& sprite, const Affine2& to_world, Color color, bool flip_x,
                         bool flip_y) {
  if (!sprite) return;
  const Vec2 size = sprite->world_size();
  float x0 = -sprite->pivot.x * size.x, x1 = x0 + size.x;
  float y0 = -sprite->pivot.y * size.y, y1 = y0 + size.y;
  if (flip_x) std::swap(x0, x1);
  if (flip_y) std::swap(y0, y1);
  DrawQuad q;
  q.corners = {to_world.apply({x0, y0}), to_world.apply({x1, y0}), to_world.apply({x1, y1}), to_world.apply({x0, y1})};
  q.color = color;
  q.sprite = sprite;
  out_.push_back(std::move(q));
}

Affine2 node_to_world(const Node& node) {
  const Transform& t = node.transform();
  const Vec3 o = t.transform_point({0, 0, 0});
  const Vec3 ex = t.transform_point({1, 0, 0}) - o;
  const Vec3 ey = t.transform_point({0, 1, 0}) - o;
  return {ex.x, ey.x, ex.y, ey.y, o.x, o.y};
}

void build_draw_list(World& world, DrawList& out) {
  // Kept from frame to frame (building never nests: renderers only emit).
  static thread_local Builder b;
  b.reset();
  for (std::size_t i = 0; i < world.root_count(); ++i) b.visit(*world.root(i));

  b.order.resize(b.items.size());
  std::iota(b.order.begin(), b.order.end(), std::uint32_t{0});
  // No two items have equal keys (each ends in its own tree order), so a plain sort keeps tree
  // order as a stable one would, without the stable sort's buffer.
  std::sort(b.order.begin(), b.order.end(), [&](std::uint32_t x, std::uint32_t y) {
    const Item& a = b.items[x];
    const Item& c = b.items[y];
    return std::lexicographical_compare(b.pool.begin() + a.key_begin, b.pool.begin() + a.key_end,
                                        b.pool.begin() + c.key_begin, b.pool.begin() + c.key_end);
  });
  out.quads_.clear();
  out.quads_.reserve(b.quads.size());
  for (std::uint32_t i : b.order)
    for (std::uint32_t q = b.items[i].quad_begin; q < b.items[i].quad_end; ++q)
      out.quads_.push_back(std::move(b.quads[q]));
  // By depth, equal depths in tree order: an insertion sort, the list is a camera or two.
  out.cameras_.clear();
  for (const CameraView& view : b.cameras) {
    auto at = std::upper_bound(out.cameras_.begin(), out.cameras_.end(), view,
                               [](const CameraView& x, const CameraView& y) { return x.depth < y.depth; });
    out.cameras_.insert(at, view);
  }
  out.frame_ = world.frame_count();
}

DrawList& draw_list(World& world) {
  // Built when asked for, once a frame: a headless run that draws nothing never pays for it.
  auto& service = world.service<RenderService>();
  if (!service.built || service.list.frame() != world.frame_count()) {
    build_draw_list(world, service.list);
    service.built = true;
  }
  return service.list;
}

}  // namespace eng
