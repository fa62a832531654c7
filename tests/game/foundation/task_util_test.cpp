/*
 * Checks delayed calls, fades and time formatting by stepping a headless world frame by frame,
 * with no real waiting. Each fixture starts on frame 0, so a frame number is also the count of
 * steps since set-up, and durations turn into frames at 60 per second. Routines run on a host
 * component, and several tests disable, deactivate or stop that host, or destroy the fade's
 * target, to pin down when a callback must not come. Fades are judged by their alpha after a step
 * and by whether their completion callback ran.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/foundation/TaskUtil.h"
#include "platform/core/World.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"

namespace {

using Quorvel::Dravik::TaskUtil;

struct Host : eng::Component {};

// A headless world with one host; frame 0 has run, so the clock reads frame 0, time 0.
struct TaskWorld : ::testing::Test {
  eng::World world;
  // The references are initialised from `world` and from each other, so the declaration order of
  // these three members matters.
  eng::Node& node = world.create_node("Host");
  Host& host = node.add_component<Host>();
  void SetUp() override { world.step(); }
  // Steps until `done` or `limit` frames; returns the frame on which `done` became true, or -1.
  template <class F>
  std::int64_t StepUntil(F done, int limit = 600) {
    for (int i = 0; i < limit; ++i) {
      world.step();
      // The condition is tested after the step, so one that already holds on entry still costs a
      // frame.
      if (done()) return world.frame_count();
    }
    return -1;
  }
};

TEST_F(TaskWorld, DelaysLandOnThePredictedFrame) {
  struct Case {
    double delay;
    std::int64_t frame;
  };
  // From frame 0: the call comes on the first frame at or after the delay, and never on frame 0.
  for (const Case c : {Case{0.5, 30}, Case{0.0, 1}, Case{1.0 / 60.0, 1}, Case{0.1, 6}, Case{2.8, 168}}) {
    SCOPED_TRACE(c.delay);
    // Each delay gets its own world, so its clock starts at frame 0 and the expected frame can be
    // read directly: 0.1 s is frame 6 and 2.8 s is frame 168.
    eng::World w;
    Host& h = w.create_node("H").add_component<Host>();
    w.step();
    std::int64_t calledAt = -1;
    TaskUtil::Schedule(
        &h, [&] { calledAt = w.frame_count(); }, c.delay);
    EXPECT_EQ(calledAt, -1) << "the action never runs inside Schedule";
    // The limit of 200 is above the largest expected frame, 168, and ends the loop if the call
    // never comes.
    for (int i = 0; i < 200 && calledAt < 0; ++i) w.step();
    EXPECT_EQ(calledAt, c.frame);
  }
}

TEST_F(TaskWorld, NextFrameCallRunsOnTheFollowingFrameOnce) {
  int calls = 0;
  std::int64_t at = -1;
  TaskUtil::RunInNextFrame(&host, [&] {
    ++calls;
    at = world.frame_count();
  });
  EXPECT_EQ(calls, 0);
  world.step();
  // The second step would expose a call that repeats.
  world.step();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(at, 1);
}

TEST_F(TaskWorld, DroppedHostNeverCallsBack) {
  int calls = 0;
  TaskUtil::Schedule(
      &host, [&] { ++calls; }, 0.5);
  // Ten frames are well short of the 30 that the 0.5 s delay needs, so the call is still pending
  // when the node is deactivated.
  for (int i = 0; i < 10; ++i) world.step();
  node.set_active(false);
  node.set_active(true);  // activating again does not bring the dropped call back
  for (int i = 0; i < 60; ++i) world.step();
  EXPECT_EQ(calls, 0);

  TaskUtil::Schedule(
      &host, [&] { ++calls; }, 0.1);
  // Stopping the routines by hand drops a pending call in the same way as deactivating the node.
  host.stop_all_routines();
  for (int i = 0; i < 20; ++i) world.step();
  EXPECT_EQ(calls, 0);

  // An inactive host does not start it at all; a null host is harmless.
  node.set_active(false);
  EXPECT_FALSE(TaskUtil::Schedule(
                   &host, [&] { ++calls; }, 0)
                   .running());
  EXPECT_FALSE(TaskUtil::RunInNextFrame(nullptr, [&] { ++calls; }).running());
  // Activating the node and stepping shows that the refused call was not merely queued for later.
  node.set_active(true);
  for (int i = 0; i < 5; ++i) world.step();
  EXPECT_EQ(calls, 0);
}

TEST_F(TaskWorld, DisablingTheHostAloneKeepsItsCalls) {
  int calls = 0;
  TaskUtil::Schedule(
      &host, [&] { ++calls; }, 0.1);
  // This turns off the component and leaves its node active; the routine depends on the node, so
  // the call still comes.
  host.set_enabled(false);
  for (int i = 0; i < 10; ++i) world.step();
  EXPECT_EQ(calls, 1);
}

TEST_F(TaskWorld, ImageFadeInStartsFromZeroKeepsTheTintAndEndsAtTarget) {
  auto& image = node.create_child("Img").add_component<eng::Image>();
  image.set_color({0.2f, 0.4f, 0.6f, 1.0f});
  bool done = false;
  // The first step of the routine runs inside start_routine, so alpha is already 0 on the next
  // line, before any frame.
  host.start_routine(TaskUtil::FadeIn(image, 1.0f, 0.25f, [&] { done = true; }));
  EXPECT_EQ(image.color().a, 0.0f) << "an image already at 1 drops to 0 on the first step";
  image.set_color({1, 1, 1, image.color().a});  // someone else's tint is overwritten by the fade
  float last = 0;
  const auto end = StepUntil([&] {
    EXPECT_GE(image.color().a, last);
    last = image.color().a;
    return done;
  });
  // 0.25 s is 15 frames; one more is allowed because summed frame times may fall just short of the
  // duration.
  EXPECT_GE(end, 15);
  EXPECT_LE(end, 16);
  EXPECT_EQ(image.color(), (eng::Color{0.2f, 0.4f, 0.6f, 1.0f}));
}

TEST_F(TaskWorld, ImageFadeOutChangesOnlyAlphaAndDoesNotWriteZero) {
  auto& image = node.create_child("Img").add_component<eng::Image>();
  image.set_color({1, 1, 1, 0.8f});
  bool done = false;
  host.start_routine(TaskUtil::FadeOut(image, 0.25f, [&] { done = true; }));
  EXPECT_FLOAT_EQ(image.color().a, 0.8f);
  image.set_color({0.5f, 0.5f, 0.5f, image.color().a});  // re-read every step: the tint stays
  const auto end = StepUntil([&] { return done; });
  EXPECT_GE(end, 15);
  EXPECT_LE(end, 16);
  // The fade ends without a final write of 0, so a little alpha remains. A straight ramp over 15
  // frames would leave 0.8 / 15, about 0.053, which is under the 0.08 bound.
  EXPECT_GT(image.color().a, 0.0f);
  EXPECT_LT(image.color().a, 0.8f * 0.1f);
  EXPECT_EQ(image.color().r, 0.5f);
}

TEST_F(TaskWorld, ZeroAndNegativeDurations) {
  auto& image = node.create_child("Img").add_component<eng::Image>();
  auto& group = node.add_component<eng::CanvasGroup>();
  int doneIn = 0, doneOut = 0, doneGroupIn = 0, doneNeg = 0;
  image.set_color({1, 1, 1, 0.3f});
  host.start_routine(TaskUtil::FadeIn(image, 0.7f, 0.0f, [&] { ++doneIn; }));
  EXPECT_FLOAT_EQ(image.color().a, 0.7f);
  EXPECT_EQ(doneIn, 1) << "a fade-in of no duration completes when started";
  host.start_routine(TaskUtil::FadeIn(group, 0.4f, -1.0f, [&] { ++doneGroupIn; }));
  EXPECT_FLOAT_EQ(group.alpha(), 0.4f);
  EXPECT_EQ(doneGroupIn, 1);

  host.start_routine(TaskUtil::FadeOut(image, 0.0f, [&] { ++doneOut; }));
  // Nothing is written when the duration is zero, so alpha keeps the 0.7 set by the fade-in, even
  // after completion.
  EXPECT_FLOAT_EQ(image.color().a, 0.7f);
  EXPECT_EQ(doneOut, 0);
  world.step();
  EXPECT_EQ(doneOut, 1) << "a fade-out of no duration completes on the next frame";
  EXPECT_FLOAT_EQ(image.color().a, 0.7f);

  // A negative duration ends like a zero one instead of running forever.
  host.start_routine(TaskUtil::FadeOut(group, -0.5f, [&] { ++doneNeg; }));
  world.step();
  EXPECT_EQ(doneNeg, 1);
}

TEST_F(TaskWorld, GroupFadesReachTheirEnds) {
  auto& group = node.add_component<eng::CanvasGroup>();
  bool in = false, out = false;
  host.start_routine(TaskUtil::FadeIn(group, 0.6f, 0.5f, [&] { in = true; }));
  EXPECT_EQ(group.alpha(), 0.0f);
  EXPECT_NE(StepUntil([&] { return in; }), -1);
  EXPECT_FLOAT_EQ(group.alpha(), 0.6f);
  host.start_routine(TaskUtil::FadeOut(group, 0.5f, [&] { out = true; }));
  EXPECT_NE(StepUntil([&] { return out; }), -1);
  // 0.5 s is 30 frames, so the remainder is smaller than in the shorter image fade and a twentieth
  // of the start value is a fitting bound.
  EXPECT_LT(group.alpha(), 0.6f * 0.05f);
}

TEST_F(TaskWorld, FadeOfADestroyedImageStopsWithoutCompleting) {
  auto& imgNode = node.create_child("Img");
  auto& image = imgNode.add_component<eng::Image>();
  bool done = false;
  host.start_routine(TaskUtil::FadeIn(image, 1.0f, 0.5f, [&] { done = true; }));
  world.step();
  world.destroy(imgNode);
  // The result is ignored: `done` should stay false, so this simply runs 60 frames, twice the
  // length of the fade.
  StepUntil([&] { return done; }, 60);
  EXPECT_FALSE(done);
  // The routine has to end by itself once its image is gone, not linger on the host.
  EXPECT_EQ(host.routine_count(), 0u);
}

TEST_F(TaskWorld, DeactivatedHostLeavesTheFadeWhereItWas) {
  auto& image = node.create_child("Img").add_component<eng::Image>();
  eng::Node& other = world.create_node("Other");
  // The host sits on a separate node, so deactivating it stops the routine without touching the
  // image's own node.
  Host& fadeHost = other.add_component<Host>();
  bool done = false;
  fadeHost.start_routine(TaskUtil::FadeIn(image, 1.0f, 0.5f, [&] { done = true; }));
  for (int i = 0; i < 10; ++i) world.step();
  // Ten of the 30 frames have run, so alpha is part of the way up and must stay at exactly this
  // value.
  const float at = image.color().a;
  other.set_active(false);
  for (int i = 0; i < 60; ++i) world.step();
  EXPECT_FALSE(done);
  EXPECT_EQ(image.color().a, at);
  EXPECT_GT(at, 0.0f);
}

TEST(SecondsToString, CutsLeadingZeroComponents) {
  struct Case {
    double seconds;
    const char* text;
  };
  // Hours, minutes and days appear once they are reached, and fractions are cut, not rounded:
  // 59.99 gives "59". Days are not padded, unlike the other parts, so 86400 gives "1:00:00:00",
  // while 864003 is ten days and three seconds, "10:00:00:03".
  const Case cases[] = {
      {0, "00"},
      {5, "05"},
      {59, "59"},
      {60, "01:00"},
      {300, "05:00"},
      {600, "10:00"},
      {3599, "59:59"},
      {3600, "01:00:00"},
      {3605, "01:00:05"},
      {86400, "1:00:00:00"},
      {10 * 86400 + 3, "10:00:00:03"},
      {0.5, "00"},
      {59.99, "59"},
      {36000, "10:00:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(TaskUtil::SecondsToString(c.seconds), c.text) << c.seconds;
}

}  // namespace
