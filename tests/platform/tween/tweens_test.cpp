/*
 * Exercises the tween service of a headless World: tweens are made through the fixture or through
 * a World local to a case, the clock is stepped a known number of frames, and the written values,
 * completion callbacks and handles are compared with numbers worked out by hand. Single tweens
 * come first, then loops, control calls, sequences, and finally kills and node destruction in
 * mid-flight. Expected frames follow from seconds times 60, so a half-second step lasts 30 frames.
 * Setters and callbacks hold references to test locals, so those locals must outlive the last step
 * in which their tween is alive.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/Node.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"

namespace {

using eng::Ease;
using eng::LoopType;
using eng::Vec3;

// A headless World at 60 frames a second: frame n runs at n/60 s, the first step is frame 0. A tween
// made before a step first advances in it, so a 1 s tween made before frame 0 ends on frame 60.
struct TweenTest : ::testing::Test {
  // Must stay above tw: members are initialised in declaration order, and tw is obtained from this
  // World.
  eng::World world;
  eng::Tweens& tw = eng::tweens(world);
  float value = 0;

  // Counts relative to now, where to_frame takes an absolute frame and does nothing if that frame
  // has already run.
  void frames(int n) {
    for (int i = 0; i < n; ++i) world.step();
  }
  // Steps until frame `f` (absolute) has run.
  void to_frame(std::int64_t f) {
    while (world.frame_count() < f) world.step();
  }
  // Both lambdas go through `this`, so a test can change value while a tween is waiting and the
  // tween will read the changed number as its start.
  eng::Tween float_tween(float end, float seconds) {
    return tw.to([this] { return value; }, [this](float v) { value = v; }, end, seconds);
  }
};

TEST_F(TweenTest, AFloatTweenEndsOnTheFrameItsDurationSaysWithDefaultOutQuad) {
  int done = 0;
  std::int64_t done_frame = -1;
  // The callback stores the frame it runs in, so the test can check when completion happened as
  // well as how often.
  float_tween(10, 1).on_complete([&] { ++done, done_frame = world.frame_count(); });
  to_frame(30);
  // No ease is set, so this pins the default: OutQuad at 0.5 is 0.75, which gives 7.5, where a
  // linear tween would read 5.
  EXPECT_NEAR(value, 10 * eng::evaluate(Ease::OutQuad, 0.5f), 1e-4);
  to_frame(59);
  EXPECT_EQ(done, 0);
  EXPECT_LT(value, 10);
  to_frame(60);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(done_frame, 60);
  EXPECT_FLOAT_EQ(value, 10);
  // Half a second more would reveal a second completion, or a finished tween that was still
  // counted as alive.
  frames(30);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(tw.alive_count(), 0u);
}

TEST_F(TweenTest, EveryStoredEaseValueDrivesTheTweenThroughItsCurve) {
  frames(1);  // from here each tween is made between frames and takes a full frame on its first step
  // Starts at -1 so that a negative stored number takes the same path as the valid ones.
  for (int v = -1; v <= eng::kEaseCount; ++v) {
    value = 0;
    const Ease ease = eng::ease_from_int(v);
    // The id is kept because only a quarter of the tween is played. Without the kill below, its
    // remaining 45 frames would go on writing value during the following rounds.
    const auto id = float_tween(1, 1).ease(ease).id();
    frames(15);
    EXPECT_NEAR(value, eng::evaluate(ease, 0.25f), 1e-4) << "stored ease " << v;
    tw.kill(id);
  }
  // Unset and out-of-range values evaluate as OutQuad; internal curves as Linear.
  EXPECT_FLOAT_EQ(eng::evaluate(eng::ease_from_int(0), 0.25f), eng::evaluate(Ease::OutQuad, 0.25f));
  EXPECT_FLOAT_EQ(eng::evaluate(eng::ease_from_int(36), 0.25f), 0.25f);
  EXPECT_FLOAT_EQ(eng::evaluate(eng::ease_from_int(37), 0.25f), 0.25f);
}

TEST_F(TweenTest, TransformTweensWriteLocalValuesAndEndExactly) {
  auto& parent = world.create_node("Parent");
  // The parent's offset of 100 separates local from world x, so a tween that worked in world space
  // would miss the local values expected below.
  parent.transform().set_local_position({100, 0, 0});
  auto& n = world.create_node("N", &parent);
  n.transform().set_local_position({1, 2, 0});
  tw.local_move(n, {3, 6, 0}, 0.5f).ease(Ease::Linear);
  tw.local_scale(n, {2, 3, 1}, 0.5f).ease(Ease::Linear);
  to_frame(15);
  // Halfway: x is 1 + (3 - 1) / 2 = 2, y is 2 + (6 - 2) / 2 = 4, and the x scale is 1 + (2 - 1) /
  // 2 = 1.5.
  EXPECT_NEAR(n.transform().local_position().x, 2, 1e-4);
  EXPECT_NEAR(n.transform().local_position().y, 4, 1e-4);
  EXPECT_NEAR(n.transform().local_scale().x, 1.5, 1e-4);
  to_frame(30);
  // Compared exactly, unlike the halfway values: the last write must be the end value itself,
  // without rounding left over from interpolation.
  EXPECT_EQ(n.transform().local_position(), (Vec3{3, 6, 0}));
  EXPECT_EQ(n.transform().local_scale(), (Vec3{2, 3, 1}));
}

TEST_F(TweenTest, RotationTakesTheShortestWayOnEachAxisInWorldSpace) {
  frames(1);  // each tween below is made between frames: 15 steps are a quarter second
  struct Case {
    // parent_z and from_z are local angles, while to_z is the world angle passed to rotate. NAN in
    // half_world_z turns the halfway check off.
    float parent_z, from_z, to_z, half_world_z;
  };
  // In the last row the start is 30 + 0 = 30 in world space, so halfway to 120 is 75; treating the
  // local 0 as the start would give 60.
  const std::vector<Case> cases{
      {0, 350, 10, 360},  // across zero: forwards through 360, not back through 180
      {0, 10, 350, 0},    // backwards through zero
      {90, 0, 270, NAN},  // world 90 -> 270 is half a turn either way: only the end is fixed
      {30, 0, 120, 75},   // the parent's turn counts: world 30 -> 120
  };
  for (const Case& c : cases) {
    auto& p = world.create_node("P");
    p.transform().set_local_rotation({0, 0, c.parent_z});
    auto& n = world.create_node("N", &p);
    n.transform().set_local_rotation({0, 0, c.from_z});
    tw.rotate(n, {0, 0, c.to_z}, 0.5f).ease(Ease::Linear);
    frames(15);
    const float half = n.transform().rotation().z;
    frames(15);
    const float end = n.transform().rotation().z;
    // The same orientation counts: compare modulo 360.
    auto same_angle = [](float a, float b) { return std::abs(std::remainder(a - b, 360.0f)) < 1e-3f; };
    // std::remainder measures to the nearest multiple of 360, so 370 matches 10 and -10 matches
    // 350.
    EXPECT_TRUE(same_angle(end, c.to_z)) << c.from_z << "->" << c.to_z << " ended at " << end;
    if (!std::isnan(c.half_world_z)) {
      EXPECT_TRUE(same_angle(half, c.half_world_z)) << c.from_z << "->" << c.to_z << " halfway at " << half;
    }
    // Here the angle is deliberately not reduced. From 350 to 10 the node has to read about 370, a
    // turn of 20; reading 10 would count as a turn of 340 and fail. The extra 0.001 leaves room
    // for rounding in the half-turn case.
    EXPECT_LE(std::abs(end - (c.parent_z + c.from_z)), 180.001f) << "turned more than half a circle";
  }
}

TEST_F(TweenTest, AJumpArcsAboveTheStraightLineAndLandsOnTheEnd) {
  auto& n = world.create_node("N");
  // The arguments after the end are the height, the number of jumps and the seconds. Two jumps in
  // 60 frames take 30 each, so the peaks fall on frames 15 and 45.
  tw.local_jump(n, {4, 0, 0}, 2, 2, 1).ease(Ease::Linear);
  to_frame(15);  // the peak of the first jump
  // x moves evenly along the straight line while y arcs: a quarter of the way to 4 is 1.
  EXPECT_NEAR(n.transform().local_position().x, 1, 1e-4);
  EXPECT_NEAR(n.transform().local_position().y, 2, 1e-4);
  to_frame(30);  // between the jumps: on the ground
  EXPECT_NEAR(n.transform().local_position().y, 0, 1e-4);
  to_frame(45);
  EXPECT_NEAR(n.transform().local_position().y, 2, 1e-4);
  to_frame(60);
  EXPECT_EQ(n.transform().local_position(), (Vec3{4, 0, 0}));
}

// Records a shake's local positions, one per frame, in a fresh World seeded with `seed`.
std::vector<Vec3> shake_path(std::uint64_t seed, Vec3 strength, bool snapping, bool fade_out, int vibrato = 10,
                             float randomness = 90) {
  // A World of its own for each call means that no earlier random draw can shift the path; only
  // the seed and the arguments decide it.
  eng::World w(eng::WorldOptions{.seed = seed});
  auto& n = w.create_node("N");
  // A start away from the origin shows that the shake is added to the position. The tests subtract
  // this 5 to get the offset.
  n.transform().set_local_position({5, 5, 0});
  eng::tweens(w).shake_position(n, 1, strength, vibrato, randomness, snapping, fade_out);
  std::vector<Vec3> path;
  // 62 steps cover frames 0 to 61, so an index in the path is also a frame number: 60 is the end
  // and 61 shows that nothing is written after it.
  for (int i = 0; i < 62; ++i) {
    w.step();
    path.push_back(n.transform().local_position());
  }
  return path;
}

TEST_F(TweenTest, AShakeIsReplayedExactlyFromTheSeedStaysWithinItsStrengthAndEndsWhereItBegan) {
  const Vec3 strength{3, 1, 0};
  const auto a = shake_path(7, strength, false, true);
  const auto b = shake_path(7, strength, false, true);
  const auto c = shake_path(8, strength, false, true);
  // Exact equality of floats: a replay has to give identical numbers, not merely close ones.
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  bool moved = false;
  for (const Vec3& p : a) {
    // The limits apply per axis, 3 for x and 1 for y, with a little slack for rounding. A strength
    // of 0 on z must leave z untouched, hence the exact comparison there.
    EXPECT_LE(std::abs(p.x - 5), 3.0001f);
    EXPECT_LE(std::abs(p.y - 5), 1.0001f);
    EXPECT_EQ(p.z, 0);
    // Without this a shake that never moved the node would satisfy all the limits above.
    moved = moved || std::abs(p.x - 5) > 0.5f;
  }
  EXPECT_TRUE(moved);
  // Still displaced one frame before the end, so the return to the start belongs to frame 60 and
  // not to an earlier one.
  EXPECT_NE(a[59], (Vec3{5, 5, 0}));
  EXPECT_EQ(a[60], (Vec3{5, 5, 0}));  // frame 60: the end
  EXPECT_EQ(a.back(), (Vec3{5, 5, 0}));
}

TEST_F(TweenTest, AShakeFadesOutUnlessToldNotToAndSnapsToWholeUnits) {
  // The largest x offset on frames 40 to 57, late enough for fading to show and short of the final
  // return to the start, where both paths would read 0.
  auto late_peak = [](const std::vector<Vec3>& path) {
    float m = 0;
    for (std::size_t i = 40; i < 58; ++i) m = std::max(m, std::abs(path[i].x - 5));
    return m;
  };
  // Both paths use seed 3 and the same strength, so the fade-out flag is their only difference.
  const auto faded = shake_path(3, {4, 4, 0}, false, true);
  const auto full = shake_path(3, {4, 4, 0}, false, false);
  EXPECT_LT(late_peak(faded), late_peak(full));
  // The start at 5 is itself whole, so whole-unit offsets give whole positions.
  for (const Vec3& p : shake_path(3, {4, 4, 0}, true, true)) {
    EXPECT_EQ(p.x, std::round(p.x));
    EXPECT_EQ(p.y, std::round(p.y));
  }
}

TEST_F(TweenTest, ColourGroupCameraAndSliderTweensWriteTheirValues) {
  auto& n = world.create_node("N");
  auto& sprite = n.add_component<eng::SpriteRenderer>();
  auto& image = n.add_component<eng::Image>();
  auto& group = n.add_component<eng::CanvasGroup>();
  auto& camera = n.add_component<eng::Camera>();
  auto& slider = n.add_component<eng::Slider>();
  // The channels have different values, so a fade that rewrote the colour rather than its alpha
  // would show in green.
  sprite.set_color({1, 0.5f, 0.25f, 1});
  tw.fade(sprite, 0, 0.5f).ease(Ease::Linear);
  tw.fade(image, 0.5f, 0.5f).ease(Ease::Linear);
  tw.fade(group, 0, 0.5f).ease(Ease::Linear);
  tw.ortho_size(camera, 9, 0.5f).ease(Ease::Linear);
  tw.value(slider, slider.max_value(), 0.5f).ease(Ease::Linear);
  to_frame(15);
  EXPECT_NEAR(sprite.color().a, 0.5f, 1e-4);
  EXPECT_FLOAT_EQ(sprite.color().g, 0.5f);  // only alpha changes
  // From a full alpha of 1 to 0.5, halfway is 0.75.
  EXPECT_NEAR(image.color().a, 0.75f, 1e-4);
  EXPECT_NEAR(group.alpha(), 0.5f, 1e-4);
  // The camera starts from its default size of 5: (5 + 9) / 2 = 7.
  EXPECT_NEAR(camera.orthographic_size(), 7, 1e-4);
  to_frame(30);
  EXPECT_FLOAT_EQ(sprite.color().a, 0);
  EXPECT_FLOAT_EQ(image.color().a, 0.5f);
  EXPECT_FLOAT_EQ(group.alpha(), 0);
  EXPECT_FLOAT_EQ(camera.orthographic_size(), 9);
  EXPECT_FLOAT_EQ(slider.value(), slider.max_value());
}

TEST_F(TweenTest, TextIsTypedOneCodePointAtATimeAndOnlyChangesAreWritten) {
  std::vector<std::string> seen;
  // The accented letter takes two bytes in UTF-8, so cutting the text by bytes would hand out half
  // a character. In the literal, the hex escape ends at the l because that is not a hex digit; a
  // following letter from a to f would be absorbed into it.
  tw.text([&](const std::string& s) { seen.push_back(s); }, "h\xC3\xA9llo", 0.5f).ease(Ease::Linear);
  to_frame(12);  // 0.4 of the way: two of five code points
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), "h\xC3\xA9");
  to_frame(40);
  EXPECT_EQ(seen.back(), "h\xC3\xA9llo");
  // Five code points in 30 frames take six frames each, yet the setter hears of each text once.
  // The leading empty string is the write at the start, before the first letter is due.
  const std::vector<std::string> expected{"", "h", "h\xC3\xA9", "h\xC3\xA9l", "h\xC3\xA9ll", "h\xC3\xA9llo"};
  EXPECT_EQ(seen, expected);
}

TEST_F(TweenTest, ADelayHoldsTheStartAndTheStartValueIsReadWhenItEnds) {
  value = 0;
  // Delay and duration add up: 30 frames of waiting, then 30 of movement.
  float_tween(10, 0.5f).delay(0.5f).ease(Ease::Linear);
  to_frame(10);
  EXPECT_EQ(value, 0);  // nothing written during the delay
  value = 4;            // changed meanwhile: the tween starts from here
  to_frame(30);
  EXPECT_NEAR(value, 4, 1e-4);
  to_frame(45);
  // Halfway from the changed start: 4 + (10 - 4) / 2 = 7. A start captured when the tween was made
  // would give 5.
  EXPECT_NEAR(value, 7, 1e-4);
  to_frame(60);
  EXPECT_FLOAT_EQ(value, 10);
  EXPECT_EQ(tw.alive_count(), 0u);
}

TEST_F(TweenTest, LoopTypesAndCounts) {
  struct Case {
    LoopType type;
    int loops;
    // Frame 120 is the boundary after four loops. The finite cases have ended and hold their last
    // value; an endless restart has just jumped back to 0, an endless yoyo has finished its second
    // way back, and an endless incremental has gained 1 per loop and reads 4.
    float at45, at75, at120;
    bool alive_at120;
  };
  // A 0.5 s linear tween 0 -> 1: frame 45 is halfway through loop 2, frame 75 halfway through loop 3.
  const std::vector<Case> cases{
      {LoopType::Restart, 2, 0.5f, 1, 1, false},
      {LoopType::Yoyo, 2, 0.5f, 0, 0, false},  // loop 2 runs back and ends at the start
      {LoopType::Yoyo, 3, 0.5f, 0.5f, 1, false},
      {LoopType::Incremental, 3, 1.5f, 2.5f, 3, false},
      {LoopType::Restart, -1, 0.5f, 0.5f, 0, true},
      {LoopType::Yoyo, -1, 0.5f, 0.5f, 0, true},
      {LoopType::Incremental, -1, 1.5f, 2.5f, 4, true},
  };
  for (const Case& c : cases) {
    // A new World for each case starts the frame count afresh, so the absolute frames below mean
    // the same in all of them.
    eng::World w;
    auto& t = eng::tweens(w);
    float v = 0;
    const auto id = t.from_to(
                         0, 1, [&v](float x) { v = x; }, 0.5f)
                        .ease(Ease::Linear)
                        .loops(c.loops, c.type)
                        .id();
    auto run = [&](std::int64_t f) {
      while (w.frame_count() < f) w.step();
    };
    run(45);
    EXPECT_NEAR(v, c.at45, 1e-4) << int(c.type) << "x" << c.loops;
    run(75);
    EXPECT_NEAR(v, c.at75, 1e-4) << int(c.type) << "x" << c.loops;
    run(120);
    EXPECT_NEAR(v, c.at120, 1e-4) << int(c.type) << "x" << c.loops;
    // A finite loop frees its handle after the last round; a count of -1 keeps it alive.
    EXPECT_EQ(t.alive(id), c.alive_at120) << int(c.type) << "x" << c.loops;
  }
}

TEST_F(TweenTest, LoopsWithoutATypeUseTheDefaultRestart) {
  EXPECT_EQ(tw.default_loop_type_, LoopType::Restart);
  float_tween(1, 0.5f).ease(Ease::Linear).loops(2);
  // Halfway through loop 2 restart and yoyo both read 0.5, so this frame cannot tell them apart;
  // frame 52 can.
  to_frame(45);
  EXPECT_NEAR(value, 0.5f, 1e-4);
  to_frame(52);  // a yoyo would read 1 - 22/30 here
  EXPECT_NEAR(value, 22.0f / 30, 1e-4);
}

TEST_F(TweenTest, PausePlayAndIsPlaying) {
  const auto id = float_tween(1, 1).ease(Ease::Linear).id();
  EXPECT_TRUE(tw.is_playing(id));
  to_frame(30);
  tw.pause(id);
  EXPECT_FALSE(tw.is_playing(id));
  EXPECT_TRUE(tw.alive(id));
  const float held = value;
  // Sixty paused frames are as long as the whole tween, so if time still counted while paused it
  // would have finished by now.
  to_frame(90);
  EXPECT_EQ(value, held);
  tw.play(id);
  EXPECT_TRUE(tw.is_playing(id));
  to_frame(119);
  EXPECT_LT(value, 1);
  to_frame(120);  // 30 frames played before the pause, 30 after
  EXPECT_FLOAT_EQ(value, 1);
  // A paused tween is alive but not playing; a finished one is neither.
  EXPECT_FALSE(tw.is_playing(id));
  EXPECT_FALSE(tw.alive(id));
}

TEST_F(TweenTest, CompleteAndKillWithAndWithoutCompletion) {
  struct Case {
    int action;
    bool callback;
    // A negative number means that the tween must leave value where it stood; otherwise this is
    // the value expected right after the call.
    float value;
  };  // 0 complete, 1 kill, 2 kill(true)
  const std::vector<Case> cases{{0, true, 8}, {1, false, -1}, {2, true, 8}};
  for (const Case& c : cases) {
    value = 0;
    int done = 0;
    const auto id = float_tween(8, 1).on_complete([&] { ++done; }).id();
    frames(10);
    const float before = value;
    if (c.action == 0) {
      EXPECT_TRUE(tw.complete(id));
    } else {
      tw.kill(id, c.action == 2);
    }
    // No step lies between the call and these checks: the end value, the callback and the release
    // of the handle all have to happen inside complete or kill.
    EXPECT_FALSE(tw.alive(id));
    EXPECT_EQ(done, c.callback ? 1 : 0) << c.action;
    EXPECT_FLOAT_EQ(value, c.value < 0 ? before : c.value) << c.action;
    // Ten frames have been played, so 70 more pass the tween's natural end at 60, where a second
    // completion would show.
    frames(70);
    EXPECT_EQ(done, c.callback ? 1 : 0) << "the callback ran again, action " << c.action;
    EXPECT_FALSE(tw.complete(id));  // stale handle
  }
}

TEST_F(TweenTest, KillAllWithAndWithoutCompletionCountsTheLiving) {
  for (bool complete : {false, true}) {
    int done = 0;
    // The setters refer to locals of this round, so all three tweens must be gone before the body
    // ends.
    float a = 0, b = 0;
    tw.from_to(
          0, 1, [&a](float v) { a = v; }, 1)
        .on_complete([&] { ++done; });
    tw.from_to(
          0, 2, [&b](float v) { b = v; }, 1)
        .on_complete([&] { ++done; });
    tw.from_to(
          0, 3, [](float) {}, 1)
        .loops(-1)
        .on_complete([&] { ++done; });  // endless: no completion
    frames(5);
    // The result counts the tweens that were alive, whether they complete or are merely killed, so
    // the endless one is included in both rounds.
    EXPECT_EQ(tw.kill_all(complete), 3);
    EXPECT_EQ(tw.alive_count(), 0u);
    EXPECT_EQ(done, complete ? 2 : 0);
    if (complete) {
      EXPECT_EQ((std::pair{a, b}), (std::pair{1.0f, 2.0f}));
    }
    frames(5);
    EXPECT_EQ(tw.kill_all(complete), 0);
  }
}

TEST_F(TweenTest, CompletingAnEndlessLoopIsRefusedAndKillWithCompletionKillsItWhereItStands) {
  int done = 0;
  const auto id = float_tween(1, 0.5f).ease(Ease::Linear).loops(-1, LoopType::Yoyo).on_complete([&] { ++done; }).id();
  to_frame(40);
  // An endless loop has no end value to jump to, so complete returns false and leaves the tween
  // running.
  EXPECT_FALSE(tw.complete(id));
  EXPECT_TRUE(tw.alive(id));
  EXPECT_TRUE(tw.is_playing(id));
  const float at = value;
  tw.kill(id, true);
  EXPECT_FALSE(tw.alive(id));
  EXPECT_EQ(done, 0);
  // Frame 40 is ten frames into the way back, so the value is about 0.67. Killing with completion
  // leaves it there rather than moving it to either end.
  EXPECT_EQ(value, at);
  frames(10);
  EXPECT_EQ(value, at);
}

TEST_F(TweenTest, ASequenceRunsAppendJoinIntervalAndCallbackStepsOnTheirFrames) {
  auto& n = world.create_node("N");
  float b = 0;
  std::vector<std::pair<std::string, std::int64_t>> log;
  auto note = [&](std::string what) { log.emplace_back(std::move(what), world.frame_count()); };
  auto seq = tw.sequence();
  // The timeline in frames: the move takes 0 to 30 with the joined tween alongside for its first
  // 15, the interval 30 to 45, the callback step falls on 45, and the last tween takes 45 to 60.
  seq.append(tw.local_move(n, {1, 0, 0}, 0.5f).ease(Ease::Linear).on_complete([&] { note("move"); }))
      .join(tw.from_to(
                  0, 1, [&b](float v) { b = v; }, 0.25f)
                .ease(Ease::Linear))
      .append_interval(0.25f)
      .append_callback([&] { note("callback"); })
      .append(float_tween(2, 0.25f).ease(Ease::Linear))
      .on_complete([&] { note("sequence"); });
  to_frame(15);
  EXPECT_NEAR(n.transform().local_position().x, 0.5f, 1e-4);
  EXPECT_FLOAT_EQ(b, 1);  // the joined tween ran alongside and is done
  EXPECT_EQ(value, 0);    // the last step has not begun
  to_frame(51);
  // Six of the last tween's 15 frames have run: 2 * 6 / 15 = 0.8.
  EXPECT_NEAR(value, 0.8f, 1e-4);
  to_frame(60);
  EXPECT_FLOAT_EQ(value, 2);
  const std::vector<std::pair<std::string, std::int64_t>> expected{{"move", 30}, {"callback", 45}, {"sequence", 60}};
  // Compares order as well as frames, and shows that a tween placed in a sequence still runs its
  // own completion callback.
  EXPECT_EQ(log, expected);
  // The tweens inside are released along with the sequence.
  EXPECT_EQ(tw.alive_count(), 0u);
}

TEST_F(TweenTest, ALoopingSequenceRestartsOrRunsBackAndItsCallbackStepRunsOncePerCycle) {
  struct Case {
    LoopType type;
    // Values of A and B in the middle and at the end of the second cycle. A restart has to rewind
    // B to 0 before A plays again, while a yoyo keeps A at 1 until B has run back.
    float a75, b75, a120, b120;
  };
  // [A 0->1, 0.5 s][callback][B 0->1, 0.5 s], two loops; frame 75 is 0.25 s into the second cycle.
  const std::vector<Case> cases{
      {LoopType::Restart, 0.5f, 0, 1, 1},
      {LoopType::Yoyo, 1, 0.5f, 0, 0},         // the second cycle runs back to the start
      {LoopType::Incremental, 0.5f, 0, 1, 1},  // a sequence has no range to move on: it restarts
  };
  for (const Case& c : cases) {
    eng::World w;
    auto& t = eng::tweens(w);
    float a = 0, b = 0;
    int calls = 0, done = 0;
    auto seq = t.sequence();
    seq.append(t.from_to(
                    0, 1, [&a](float v) { a = v; }, 0.5f)
                   .ease(Ease::Linear))
        .append_callback([&] { ++calls; })
        .append(t.from_to(
                     0, 1, [&b](float v) { b = v; }, 0.5f)
                    .ease(Ease::Linear))
        .loops(2, c.type)
        .on_complete([&] { ++done; });
    auto run = [&](std::int64_t f) {
      while (w.frame_count() < f) w.step();
    };
    run(75);
    EXPECT_NEAR(a, c.a75, 1e-4) << int(c.type);
    EXPECT_NEAR(b, c.b75, 1e-4) << int(c.type);
    // The callback step lies in the middle of a cycle, so its second call is due on frame 90
    // whether the cycle runs forwards or backwards.
    EXPECT_EQ(calls, 1) << int(c.type);
    run(119);
    // The sequence's completion belongs to the end of the last loop, not to the end of each cycle.
    EXPECT_EQ(done, 0) << int(c.type);
    run(120);
    EXPECT_NEAR(a, c.a120, 1e-4) << int(c.type);
    EXPECT_NEAR(b, c.b120, 1e-4) << int(c.type);
    EXPECT_EQ(calls, 2) << int(c.type);
    EXPECT_EQ(done, 1) << int(c.type);
    EXPECT_FALSE(seq.alive());
  }
}

TEST_F(TweenTest, NestedLoopsCountInTheSequenceAndCompletingItSkipsCallbackStepsItDidNotReach) {
  for (bool complete_early : {false, true}) {
    eng::World w;
    auto& t = eng::tweens(w);
    float a = 0, b = 0;
    int calls = 0, done = 0;
    std::int64_t done_frame = -1;
    // [A 0->1 yoyo twice: 1 s][callback][B 0->2, 0.5 s]: 1.5 s in all.
    auto seq = t.sequence();
    // Both loops count towards the step's length, 2 * 0.5 s, so the callback step falls on frame
    // 60 and B ends on frame 90.
    seq.append(t.from_to(
                    0, 1, [&a](float v) { a = v; }, 0.5f)
                   .ease(Ease::Linear)
                   .loops(2, LoopType::Yoyo))
        .append_callback([&] { ++calls; })
        .append(t.from_to(
                     0, 2, [&b](float v) { b = v; }, 0.5f)
                    .ease(Ease::Linear))
        .on_complete([&] { ++done, done_frame = w.frame_count(); });
    auto run = [&](std::int64_t f) {
      while (w.frame_count() < f) w.step();
    };
    run(45);
    EXPECT_NEAR(a, 0.5f, 1e-4) << "on its way back";
    EXPECT_EQ(b, 0);
    if (complete_early) {
      EXPECT_TRUE(seq.complete());
      EXPECT_FLOAT_EQ(a, 0);  // the end of a yoyo pair is the start
      EXPECT_FLOAT_EQ(b, 2);
      // Completing moves the tweens to their ends but does not run the callback step, which was
      // still 15 frames ahead; the sequence's own completion does run.
      EXPECT_EQ(calls, 0);
      EXPECT_EQ(done, 1);
      EXPECT_EQ(done_frame, 45);
    } else {
      run(60);
      EXPECT_EQ(calls, 1);
      run(90);
      EXPECT_FLOAT_EQ(b, 2);
      EXPECT_EQ(done_frame, 90);
    }
    // Goes well past frame 90, so that a sequence completed early would be caught if it finished a
    // second time.
    run(150);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(calls, complete_early ? 0 : 1);
  }
}

TEST_F(TweenTest, AnEndlessTweenInsideASequenceCountsAsOneLoop) {
  std::int64_t done_frame = -1;
  auto seq = tw.sequence();
  // Inside a sequence the count of -1 is played as one round of 30 frames; otherwise the tween
  // appended next would never begin.
  seq.append(tw.from_to(
                   0, 1, [](float) {}, 0.5f)
                 .loops(-1))
      .append(float_tween(1, 0.5f))
      .on_complete([&] { done_frame = world.frame_count(); });
  to_frame(70);
  EXPECT_EQ(done_frame, 60);
  EXPECT_FLOAT_EQ(value, 1);
}

TEST_F(TweenTest, KillingATweenInsideASequenceDetachesItAndTheSequenceKeepsItsTiming) {
  float a = 0;
  int a_done = 0, seq_done = 0;
  std::int64_t seq_frame = 0;
  const auto first = tw.from_to(
                           0, 1, [&a](float v) { a = v; }, 0.5f)
                         .ease(Ease::Linear)
                         .on_complete([&] { ++a_done; })
                         .id();
  auto seq = tw.sequence();
  seq.append(first).append(float_tween(1, 0.5f).ease(Ease::Linear)).on_complete([&] {
    ++seq_done;
    seq_frame = world.frame_count();
  });
  to_frame(15);
  // a stands at 0.5 here and has to stay there: detaching the tween neither moves it to its end
  // nor runs its callback.
  tw.kill(first, true);  // nested: no completion of its own
  EXPECT_FALSE(tw.alive(first));
  EXPECT_TRUE(seq.alive());
  const float held = a;
  to_frame(45);
  EXPECT_EQ(a, held);
  EXPECT_EQ(a_done, 0);
  // The killed tween's time is still waited out, so the second one starts on frame 30 and is
  // halfway on frame 45.
  EXPECT_NEAR(value, 0.5f, 1e-4);
  to_frame(60);
  EXPECT_EQ(seq_done, 1);
  EXPECT_EQ(seq_frame, 60);
  // Control calls on a nested tween do nothing.
  auto seq2 = tw.sequence();
  const auto inner = float_tween(3, 0.5f).id();
  seq2.append(inner);
  // Once appended, a tween is controlled by its sequence: complete is refused, and the pause below
  // has no effect.
  EXPECT_FALSE(tw.complete(inner));
  tw.pause(inner);
  EXPECT_TRUE(tw.is_playing(inner));  // plays with its sequence
}

TEST_F(TweenTest, KillingOtherTweensFromACallbackTakesEffectAtOnceEitherSideInTheStep) {
  float before = 0, after = 0;
  int before_done = 0, after_done = 0;
  // Made first (stepped before the killer) and last (stepped after it).
  const auto early = tw.from_to(
                           0, 1, [&before](float v) { before = v; }, 1)
                         .on_complete([&] { ++before_done; })
                         .id();
  // Declared before the killer so that its callback can refer to it, and assigned before the first
  // step, long before the callback runs on frame 30.
  eng::TweenId late;
  tw.from_to(
        0, 1, [](float) {}, 0.5f)
      .on_complete([&] {
        tw.kill(early);
        tw.kill(late);
      });
  late = tw.from_to(
               0, 1, [&after](float v) { after = v; }, 1)
             .on_complete([&] { ++after_done; })
             .id();
  to_frame(29);
  // Taken one frame early because late comes after the killer in the step and must not write on
  // frame 30 at all. early has already written by then, so its value is read after that frame.
  const float after_29 = after;
  to_frame(30);
  EXPECT_FALSE(tw.alive(early));
  EXPECT_FALSE(tw.alive(late));
  EXPECT_EQ(after, after_29) << "a tween killed earlier in the step wrote again";
  const float b = before;
  to_frame(90);
  EXPECT_EQ(before, b);
  EXPECT_EQ(before_done + after_done, 0);
  // The freed slots are reused by new tweens; the old handles stay stale.
  const auto fresh = float_tween(1, 1).id();
  EXPECT_TRUE(tw.alive(fresh));
  EXPECT_FALSE(tw.alive(early));
  EXPECT_FALSE(tw.alive(late));
  // Killing through a stale handle must do nothing, even when a new tween now occupies the slot
  // the handle once named.
  tw.kill(early);
  tw.kill(late);
  EXPECT_TRUE(tw.alive(fresh));
}

TEST_F(TweenTest, KillAllFromACallbackKillsEveryoneAliveThenAndSparesWhatItsCallbacksMake) {
  int done = 0;
  float spared = 0;
  eng::TweenId made_in_callback;
  tw.from_to(
        0, 1, [](float) {}, 1)
      .on_complete([&] {
        ++done;
        // Made while kill_all is running, so it must not be among the tweens that the call kills.
        made_in_callback = tw.from_to(
                                 0, 5, [&spared](float v) { spared = v; }, 0.5f)
                               .id();
      });
  eng::TweenId killer;
  killer = tw.from_to(
                 0, 1, [](float) {}, 0.5f)
               .loops(-1)
               .id();
  const auto trigger =
      tw.from_to(
            0, 1, [](float) {}, 0.25f)
          .on_complete([&] {
            EXPECT_EQ(tw.kill_all(true),
                      2);  // the finite one completes, the endless one is killed; this one is already done
          })
          .id();
  to_frame(15);
  EXPECT_FALSE(tw.alive(trigger));
  EXPECT_FALSE(tw.alive(killer));
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(tw.alive(made_in_callback));
  to_frame(45);
  // It was made on frame 15 and first advances on frame 16, so its 30 frames end on 45.
  EXPECT_FLOAT_EQ(spared, 5);

  // kill_all from inside a tween's own completion, mid-step, with others stepped after it.
  int later_writes = 0;
  tw.from_to(
        0, 1, [](float) {}, 0.25f)
      .on_complete([&] { tw.kill_all(); });
  tw.from_to(
      0, 1, [&later_writes](float) { ++later_writes; }, 1);
  // The kill happens on the last of these 15 frames; the 30 that follow must add no writes.
  frames(15);
  const int writes = later_writes;
  frames(30);
  EXPECT_EQ(later_writes, writes);
  EXPECT_EQ(tw.alive_count(), 0u);
}

TEST_F(TweenTest, ACompletionCallbackRunsOnceWhateverItCalls) {
  int done = 0;
  // Declared first because the callback refers to it; it holds the real handle by the time the
  // callback runs.
  eng::TweenId self;
  self = float_tween(1, 0.25f)
             .on_complete([&] {
               ++done;
               // The tween already counts as dead when its callback runs, which is what keeps the
               // calls below from completing it again.
               EXPECT_FALSE(tw.alive(self));
               EXPECT_FALSE(tw.complete(self));
               tw.kill(self, true);
               tw.kill_all(true);
             })
             .id();
  frames(30);
  EXPECT_EQ(done, 1);
  // complete() from outside, then the frame that would have ended it.
  int done2 = 0;
  const auto id = float_tween(1, 0.25f).on_complete([&] { ++done2; }).id();
  EXPECT_TRUE(tw.complete(id));
  EXPECT_FALSE(tw.complete(id));
  frames(30);
  EXPECT_EQ(done2, 1);
  // A sequence completed from its own callback step.
  int seq_done = 0;
  auto seq = tw.sequence();
  // A plain id for the callback step, which completes the very sequence that is running it.
  const eng::TweenId seq_id = seq;
  seq.append(float_tween(1, 0.25f))
      .append_callback([&] { tw.complete(seq_id); })
      .append_interval(0.5f)
      .on_complete([&] { ++seq_done; });
  // Past the 45 frames the sequence would have needed with its interval, so a second completion at
  // the natural end would be counted.
  frames(60);
  EXPECT_EQ(seq_done, 1);
}

TEST_F(TweenTest, ATweenWhoseNodeIsDestroyedMidFlightStopsWithoutCompletion) {
  auto* n = &world.create_node("N");
  auto* m = &world.create_node("M");
  auto& sprite = m->add_component<eng::SpriteRenderer>();
  int done = 0;
  const auto move = tw.local_move(*n, {5, 0, 0}, 1).on_complete([&] { ++done; }).id();
  const auto fade = tw.fade(sprite, 0, 1).on_complete([&] { ++done; }).id();
  float bound_value = 0;
  // from_to knows only a setter, so bind is what ties this tween's life to the node.
  const auto bound = tw.from_to(
                           0, 1, [&bound_value](float v) { bound_value = v; }, 1)
                         .bind(*n)
                         .id();
  // A sequence with one step on the doomed node and one on the fixture's value, to show that
  // losing the first does not stop the second.
  auto seq = tw.sequence();
  seq.append(tw.local_scale(*n, {2, 2, 2}, 0.5f)).append(float_tween(1, 0.5f).ease(Ease::Linear));
  to_frame(10);
  world.destroy(*n);
  world.destroy(*m);
  to_frame(11);  // destroyed at the end of frame 11
  // Read after frame 11 because the node still exists during that frame and the tween may write
  // once more.
  const float held = bound_value;
  to_frame(12);
  EXPECT_FALSE(tw.alive(move));
  EXPECT_FALSE(tw.alive(fade));
  EXPECT_FALSE(tw.alive(bound));
  EXPECT_EQ(bound_value, held);
  EXPECT_TRUE(seq.alive());  // the sequence goes on; its nested tween writes nothing
  to_frame(45);
  // The second step still begins on frame 30, although the node of the first has been gone since
  // frame 11.
  EXPECT_NEAR(value, 0.5f, 1e-4);
  to_frame(90);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(tw.alive_count(), 0u);
}

TEST_F(TweenTest, KillTargetKillsTheTweensOfOneNode) {
  auto& a = world.create_node("A");
  auto& b = world.create_node("B");
  tw.local_move(a, {1, 0, 0}, 1);
  tw.local_scale(a, {2, 2, 2}, 1);
  const auto other = tw.local_move(b, {1, 0, 0}, 1).id();
  EXPECT_EQ(tw.kill_target(a), 2);
  EXPECT_TRUE(tw.alive(other));
  to_frame(60);
  // Killed before any step, so the node has not moved: kill_target does not bring the tweens to
  // their ends.
  EXPECT_EQ(a.transform().local_position(), (Vec3{0, 0, 0}));
  EXPECT_EQ(b.transform().local_position(), (Vec3{1, 0, 0}));
}

TEST_F(TweenTest, ATweenMadeDuringTheStepFirstAdvancesOnTheNextFrame) {
  std::int64_t first_write = -1;
  float_tween(1, 0.25f).on_complete([&] {
    tw.from_to(
        0, 1,
        [&](float) {
          // Keeps the first write only, since the setter runs again on later frames.
          if (first_write < 0) first_write = world.frame_count();
        },
        1);
  });
  to_frame(20);
  // The outer tween ends on frame 15 and makes the new one within that step. A write on 15 would
  // mean that the new tween had joined the step already in progress.
  EXPECT_EQ(first_write, 16);
}

}  // namespace
