// The win popup's fireworks: pieces shoot out from the middle to their authored places and fade,
// again and again while shown; the rating-style burst flies once and stays; hiding puts every piece
// back as authored.
#include <gtest/gtest.h>

#include "game/ui/FireworkBurst.h"
#include "platform/core/World.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace {

using Quorvel::Dravik::FireworkBurst;

// Two pieces under one inactive root, each with an authored place and an alpha of 0.8, so that a
// test can tell a value the burst wrote from the one it must put back.
struct Burst {
  eng::World world;
  eng::Node* root = nullptr;
  FireworkBurst* burst = nullptr;
  eng::Node* pieces[2] = {};

  explicit Burst(bool once) {
    root = &world.create_node("FireWork");
    // Inactive until the test activates it, so both pieces are in place before the first burst and
    // t0 is its start.
    root->set_active(false);
    root->add_component<eng::RectTransform>();
    burst = &root->add_component<FireworkBurst>();
    burst->once = once;
    const eng::Vec2 at[2] = {{200, 100}, {-150, 50}};
    for (int i = 0; i < 2; ++i) {
      eng::Node& p = root->create_child("Piece");
      p.add_component<eng::RectTransform>().set_anchored_position(at[i]);
      p.add_component<eng::Image>().set_alpha(0.8f);
      pieces[i] = &p;
    }
  }
  // Steps whole frames until the clock reaches t and may end up to a frame past it; the 1e-9 keeps
  // a rounding error from costing one more frame.
  void RunTo(double t) {
    while (world.time() + 1e-9 < t) world.step();
  }
  [[nodiscard]] eng::Vec2 At(int i) const {
    return pieces[i]->get_component<eng::RectTransform>()->anchored_position();
  }
  [[nodiscard]] float Alpha(int i) const { return pieces[i]->get_component<eng::Image>()->alpha(); }
};

TEST(FireworkBurst, PiecesShootOutFadeAndBurstAgain) {
  Burst b(false);
  b.world.step();
  const double t0 = b.world.time();
  b.root->set_active(true);
  EXPECT_EQ(b.At(0).x, 0.0f) << "from the middle";
  EXPECT_EQ(b.pieces[0]->transform().local_scale().x, 0.0f);
  // Flight time plus one stagger, so that a piece that sets off later than the other has arrived
  // too.
  b.RunTo(t0 + b.burst->flySeconds + b.burst->stagger);
  EXPECT_NEAR(b.At(0).x, 200, 1) << "at its authored place";
  EXPECT_NEAR(b.At(1).x, -150, 1);
  EXPECT_NEAR(b.Alpha(0), 0.8f, 0.05f) << "as bright as authored";
  b.RunTo(t0 + b.burst->flySeconds + b.burst->fadeSeconds * 0.5);
  EXPECT_LT(b.At(0).y, 100) << "falling";
  EXPECT_LT(b.Alpha(0), 0.8f) << "fading";
  b.RunTo(t0 + b.burst->flySeconds + b.burst->fadeSeconds + 0.05);
  EXPECT_EQ(b.Alpha(0), 0.0f) << "gone until the next burst";
  b.RunTo(t0 + b.burst->period + 0.2);
  EXPECT_GT(b.Alpha(0), 0.0f) << "the next burst";
  EXPECT_LT(b.At(0).x, 200);

  // Hidden about 0.2 s into the second burst, with piece 0 still short of x = 200, so the exact
  // values below come from the restore and not from a finished flight.
  b.root->set_active(false);
  EXPECT_EQ(b.At(0), (eng::Vec2{200, 100})) << "hidden, every piece is back as authored";
  EXPECT_EQ(b.Alpha(1), 0.8f);
  EXPECT_EQ(b.pieces[1]->transform().local_scale().x, 1.0f);
}

TEST(FireworkBurst, OnceFliesOutAndStays) {
  Burst b(true);
  b.world.step();
  const double t0 = b.world.time();
  b.root->set_active(true);
  b.RunTo(t0 + 5);
  EXPECT_NEAR(b.At(0).x, 200, 0.01);
  EXPECT_NEAR(b.At(1).y, 50, 0.01);
  EXPECT_NEAR(b.Alpha(1), 0.8f, 1e-4);
  EXPECT_NEAR(b.pieces[0]->transform().local_scale().x, 1.0f, 1e-4);
}

}  // namespace
