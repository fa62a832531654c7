// The frame's draw list: world-space quads with colour and sprite, sorted back to front, and the
// cameras that look at them. Built when first asked for in a frame; the window backend and screenshots read it.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "platform/core/Affine.h"
#include "platform/core/Math.h"
#include "platform/data/Asset.h"
#include "platform/render/Sprite.h"

namespace eng {

class World;
class Node;

struct DrawQuad {
  // Where the sprite's bottom-left, bottom-right, top-right and top-left corners land in the
  // world; flips are already applied (a flipped sprite's corners are swapped).
  std::array<Vec2, 4> corners{};
  Color color{};  // tint, alpha included
  AssetPtr<Sprite> sprite;
  int sorting_layer = 0;  // of the outermost sorting group, or of the renderer itself
  int sorting_order = 0;
};

struct CameraView {
  Vec2 position{};
  float rotation = 0;  // degrees
  float orthographic_size = 5;
  float aspect = 1;
  int depth = 0;
  Color background{0, 0, 0, 1};
};

class DrawList {
 public:
  [[nodiscard]] const std::vector<DrawQuad>& quads() const { return quads_; }
  [[nodiscard]] const std::vector<CameraView>& cameras() const { return cameras_; }  // by depth
  [[nodiscard]] std::int64_t frame() const { return frame_; }                        // the frame it was built in
  void clear();

 private:
  friend void build_draw_list(World& world, DrawList& out);
  std::vector<DrawQuad> quads_;
  std::vector<CameraView> cameras_;
  std::int64_t frame_ = -1;
};

// What a renderer writes its quads into; the builder stamps the sort key.
class DrawEmitter {
 public:
  explicit DrawEmitter(std::vector<DrawQuad>& out) : out_(out) {}
  // A sprite placed by `to_world` (its local plane in world units, origin at its pivot), tinted by
  // `color`, optionally mirrored.
  void sprite(const AssetPtr<Sprite>& sprite, const Affine2& to_world, Color color, bool flip_x = false,
              bool flip_y = false);
  void quad(DrawQuad quad) { out_.push_back(std::move(quad)); }

 private:
  std::vector<DrawQuad>& out_;
};

// The affine map from a node's local plane to the world (position, z rotation, scale of its chain).
Affine2 node_to_world(const Node& node);

// Rebuilds `out` from the active renderers and cameras of the world's scene: tree order, then a
// stable sort by sorting group and renderer (layer, order), so equal keys keep tree order.
void build_draw_list(World& world, DrawList& out);

// The world's draw list for the current frame, built on the first call in that frame (the scene as
// it stands after the frame's update).
DrawList& draw_list(World& world);

}  // namespace eng
