// A small UI scene for the tests: a root canvas on a 1080x2280 screen and helpers to add rectangles.
#pragma once
#include "platform/core/World.h"
#include "platform/render/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiTree.h"

namespace ui_test {

struct UiScene {
  eng::World world;
  eng::Node* canvas = nullptr;

  explicit UiScene(int width = 1080, int height = 2280) {
    world.service<eng::Screen>() = {width, height};
    canvas = &world.create_node("UI");
    canvas->add_component<eng::RectTransform>();
    canvas->add_component<eng::Canvas>();
    canvas->add_component<eng::CanvasScaler>();
  }

  // A rectangle under `parent` (the canvas when null) with point anchors at `anchor`.
  eng::Node& rect(const char* name, eng::Vec2 position, eng::Vec2 size, eng::Node* parent = nullptr,
                  eng::Vec2 anchor = {0.5f, 0.5f}) {
    eng::Node& n = (parent ? parent : canvas)->create_child(name);
    auto& rt = n.add_component<eng::RectTransform>();
    rt.anchor_min_ = rt.anchor_max_ = anchor;
    rt.anchored_position_ = position;
    rt.size_delta_ = size;
    return n;
  }
  // The same with an Image that catches the pointer.
  eng::Node& image(const char* name, eng::Vec2 position, eng::Vec2 size, eng::Node* parent = nullptr) {
    eng::Node& n = rect(name, position, size, parent);
    n.add_component<eng::Image>();
    return n;
  }
};

}  // namespace ui_test
