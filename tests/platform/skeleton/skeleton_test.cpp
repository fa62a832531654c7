/*
 * Drives skeletal animation from loading to drawing and checks the pose and the notices at chosen
 * times. JSON text becomes shared SkeletonData; an AnimationState built on it advances its tracks
 * and applies them to a Skeleton, whose bones and slots the tests read. Most tests share a fixture
 * that loads one hero file and logs each notice, and some run the same data through a
 * SkeletonAnimation component in a World. Expected values rest on one timing rule: the first
 * update of an entry shows its first frame, and only later updates move its time.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Node.h"
#include "platform/core/World.h"
#include "platform/data/Json.h"
#include "platform/render/DrawList.h"
#include "platform/skeleton/AnimationState.h"
#include "platform/skeleton/Skeleton.h"
#include "platform/skeleton/SkeletonAnimation.h"
#include "platform/skeleton/SkeletonData.h"

namespace {

using eng::TrackEvent;

// A file that can't be opened gives an empty string and no error of its own.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every attachment gets a fresh sprite that carries its path, so tests can tell them apart.
const eng::SpriteLookup kSprites = [](std::string_view path, eng::LoadError&) {
  auto sprite = std::make_shared<eng::Sprite>();
  sprite->path = std::string(path);
  return eng::AssetPtr<eng::Sprite>(std::move(sprite));
};

// A JSON syntax error is copied into the LoadError, so callers look in one place whichever stage
// failed. Null means failure in both cases. The default lookup resolves each path, which keeps
// missing sprites out of tests that aren't about them.
std::shared_ptr<eng::SkeletonData> parse(const std::string& text, eng::LoadError& error,
                                         std::vector<eng::LoadError>* warnings = nullptr,
                                         const eng::SpriteLookup& sprites = kSprites) {
  eng::JsonError json_error;
  auto json = eng::parse_json(text, &json_error);
  if (!json) {
    error.message = json_error.message;
    return nullptr;
  }
  return eng::read_skeleton_json(*json, sprites, error, warnings);
}

std::shared_ptr<eng::SkeletonData> load_hero() {
  eng::LoadError error;
  auto data = parse(read_file(std::string(DRAVIK_FIXTURE_DIR) + "/skeleton/Hero.json"), error);
  // A fatal ASSERT can't be used in a function that returns a value, so a failed load is recorded
  // here and the null is still returned.
  EXPECT_TRUE(data) << error.message;
  return data;
}

// Hero: bones root > body (y 0.5) > arm (x 0.2, 10 degrees); slots body (torso, half alpha) and
// hat (cap); skin "royal" swaps the cap. Animations: walk (body x 0 -> 1 over 1 s), wave (arm +0 ->
// +90 over 0.5 s), crowned (hat shows the crown, body turns red), idle (2 s of setup pose).
struct SkeletonTest : ::testing::Test {
  // Members are initialised in the order they are declared, so data has to stay first: the state,
  // the skeleton and both bone lookups read it.
  std::shared_ptr<eng::SkeletonData> data = load_hero();
  eng::AnimationState state{data};
  eng::Skeleton skeleton{data};
  std::vector<std::pair<TrackEvent, std::string>> notices;
  int body = data->find_bone("body");
  int arm = data->find_bone("arm");

  SkeletonTest() {
    state.add_listener([this](const eng::AnimationNotice& n) {
      // The empty animation is logged under a label of its own, so its notices can be counted like
      // those of a named one.
      notices.emplace_back(n.type, n.entry->is_empty_animation() ? "<empty>" : n.entry->animation().name);
    });
  }
  // Moves time on, then writes the result into the skeleton. The order matters: applying first
  // would leave the pose one step behind the time the tests reckon with.
  void step(float seconds) {
    state.update(seconds);
    state.apply(skeleton);
  }
  [[nodiscard]] float body_x() const { return skeleton.pose().bones[static_cast<std::size_t>(body)].x; }
  [[nodiscard]] float arm_rotation() const { return skeleton.pose().bones[static_cast<std::size_t>(arm)].rotation; }
  [[nodiscard]] int count(TrackEvent type, const std::string& name) const {
    int n = 0;
    // Both comparisons bind before && and that before +=, so a notice adds 1 when type and name
    // match and 0 otherwise.
    for (const auto& [t, a] : notices) n += t == type && a == name;
    return n;
  }
};

TEST_F(SkeletonTest, DataReadsBonesInUnitsAndFindsAnimationsWithTheirDurations) {
  ASSERT_EQ(data->bones.size(), 3u);
  EXPECT_EQ(data->bones[static_cast<std::size_t>(arm)].parent, body);
  EXPECT_FLOAT_EQ(data->bones[static_cast<std::size_t>(body)].setup.y, 0.5f);  // 50 px at 100 px a unit
  struct Case {
    const char* name;
    float duration;
  };
  // Without a "duration" an animation lasts until its last key.
  for (const Case& c : {Case{"walk", 1}, Case{"wave", 0.5f}, Case{"crowned", 0}, Case{"idle", 2}}) {
    const eng::Animation* a = state.find_animation(c.name);
    ASSERT_NE(a, nullptr) << c.name;
    EXPECT_FLOAT_EQ(a->duration, c.duration) << c.name;
  }
  EXPECT_EQ(state.find_animation("run"), nullptr);
  EXPECT_EQ(state.find_animation("Walk"), nullptr);  // names are exact
  // The world transform follows the chain: the arm sits 0.2 right of the body, which is 0.5 up.
  skeleton.update_world_transform();
  // The arm's own 10 degrees turn what hangs from it, not its own origin, so they don't show in
  // these two numbers.
  EXPECT_NEAR(skeleton.bone_world(static_cast<std::size_t>(arm)).tx, 0.2f, 1e-6);
  EXPECT_NEAR(skeleton.bone_world(static_cast<std::size_t>(arm)).ty, 0.5f, 1e-6);
}

TEST_F(SkeletonTest, ALoopingAnimationWrapsAndReportsEveryCycle) {
  eng::TrackEntry* walk = state.set_animation(0, "walk", true);
  ASSERT_NE(walk, nullptr);
  EXPECT_TRUE(walk->loop());
  step(0.25f);  // the first update shows the first frame
  EXPECT_FLOAT_EQ(body_x(), 0);
  // The step above set the starting point without adding time, so these three bring the track to 3
  // * 0.25 = 0.75 s.
  for (int i = 0; i < 3; ++i) step(0.25f);
  EXPECT_NEAR(body_x(), 0.75f, 1e-5);
  EXPECT_EQ(count(TrackEvent::Complete, "walk"), 0);
  step(0.25f);  // one second played: a cycle ends and the next starts from the first frame
  EXPECT_NEAR(body_x(), 0, 1e-5);
  EXPECT_EQ(count(TrackEvent::Complete, "walk"), 1);
  EXPECT_TRUE(walk->is_complete());
  // Five more steps reach 2.25 s in total: a second cycle has ended and the third stands at 0.25
  // s.
  for (int i = 0; i < 5; ++i) step(0.25f);
  EXPECT_NEAR(body_x(), 0.25f, 1e-5);
  EXPECT_EQ(count(TrackEvent::Complete, "walk"), 2);
  // Each finished cycle sends Complete. End is kept for an entry that leaves its track, which
  // looping doesn't do.
  EXPECT_EQ(count(TrackEvent::End, "walk"), 0);
  EXPECT_EQ(state.current(0), walk);
}

TEST_F(SkeletonTest, AOneShotReportsOnceThatItHasPlayedAndHoldsItsLastFrame) {
  eng::TrackEntry* wave = state.set_animation(0, "wave", false);
  ASSERT_NE(wave, nullptr);
  int played = 0;
  // A callback on the entry works beside the listener on the state; both are counted below and
  // both must fire once.
  wave->on_complete = [&](eng::TrackEntry& e) {
    ++played;
    EXPECT_EQ(&e, wave);
  };
  step(0.2f);  // the first frame
  step(0.2f);
  EXPECT_NEAR(arm_rotation(), 10 + 90 * 0.4f, 1e-4);  // 0.2 s of 0.5 s
  // 0.4 s of 0.5 s have played, so completion must not be reported yet.
  step(0.2f);
  EXPECT_EQ(played, 0);
  EXPECT_FALSE(wave->is_complete());
  step(0.1f);
  EXPECT_EQ(played, 1);
  EXPECT_TRUE(wave->is_complete());
  // Two more seconds past the end: a one-shot neither reports again nor moves off 10 + 90 = 100
  // degrees.
  for (int i = 0; i < 10; ++i) step(0.2f);
  EXPECT_EQ(played, 1);
  EXPECT_EQ(count(TrackEvent::Complete, "wave"), 1);
  EXPECT_NEAR(arm_rotation(), 100, 1e-4);
  EXPECT_EQ(state.current(0), wave);  // it stays on its track until replaced or cleared
}

TEST_F(SkeletonTest, ANewAnimationCrossfadesOverTheMixSetOnItsEntryThenTheOldOneEnds) {
  state.set_animation(0, "walk", false);
  step(0.25f);
  step(0.25f);  // walk at 0.25 s
  eng::TrackEntry* idle = state.set_animation(0, "idle", true);
  ASSERT_NE(idle, nullptr);
  idle->mix_duration = 0.5f;  // set after the call, before the next update
  step(0.25f);                // idle shows its first frame at weight 0; walk goes on to 0.5 s
  EXPECT_NEAR(body_x(), 0.5f, 1e-5);
  // The replaced entry isn't dropped at once. It hangs from the new one and keeps playing until
  // the mix is over.
  ASSERT_NE(idle->mixing_from(), nullptr);
  EXPECT_EQ(idle->mixing_from()->animation().name, "walk");
  step(0.25f);  // weight 0.5 of idle (setup pose) over walk at 0.75 s
  EXPECT_NEAR(idle->mix_alpha(), 0.5f, 1e-5);
  // Walk alone would give 0.75 and the setup pose gives 0, so half weight leaves 0.75 * 0.5 =
  // 0.375.
  EXPECT_NEAR(body_x(), 0.375f, 1e-5);
  EXPECT_EQ(count(TrackEvent::End, "walk"), 0);
  // The mix has now run 0.5 s of 0.5 s, so the old entry is released and its End is sent in this
  // step.
  step(0.25f);  // the mix is over
  EXPECT_NEAR(body_x(), 0, 1e-5);
  EXPECT_EQ(idle->mixing_from(), nullptr);
  EXPECT_EQ(count(TrackEvent::End, "walk"), 1);
  // Another second of play shows that neither End nor Start is repeated after the mix.
  for (int i = 0; i < 4; ++i) step(0.25f);
  EXPECT_EQ(count(TrackEvent::End, "walk"), 1);
  EXPECT_EQ(count(TrackEvent::Start, "idle"), 1);
}

TEST_F(SkeletonTest, AnEmptyAnimationMixesTheTrackOutToTheSetupPoseAndLeavesItEmpty) {
  state.set_animation(0, "wave", false);
  // The first step shows frame one and the other three add 0.75 s, past wave's 0.5 s, so the arm
  // rests at its last key.
  for (int i = 0; i < 4; ++i) step(0.25f);
  EXPECT_NEAR(arm_rotation(), 100, 1e-4);
  eng::TrackEntry* empty = state.set_empty_animation(0, 0.5f);
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(empty->is_empty_animation());
  // The first update of the empty entry has weight 0, so the arm hasn't moved yet.
  step(0.25f);
  EXPECT_NEAR(arm_rotation(), 100, 1e-4);
  step(0.25f);
  // Halfway from 100 to 10 is 100 - 90 * 0.5 = 55.
  EXPECT_NEAR(arm_rotation(), 55, 1e-4);  // halfway back to the setup 10 degrees
  // The empty entry holds the track while it mixes; only when the mix is complete does the track
  // become free.
  EXPECT_NE(state.current(0), nullptr);
  step(0.25f);
  EXPECT_NEAR(arm_rotation(), 10, 1e-4);
  EXPECT_EQ(state.current(0), nullptr);
  EXPECT_EQ(count(TrackEvent::End, "wave"), 1);
  // The empty entry ends together with the animation it mixed out, each with one notice.
  EXPECT_EQ(count(TrackEvent::End, "<empty>"), 1);
}

TEST_F(SkeletonTest, AHigherTrackPlaysOverALowerOneAndAnEmptyMixOnItRevealsTheLowerAgain) {
  state.set_animation(0, "walk", true);
  state.set_animation(1, "wave", false);
  step(0.25f);
  step(0.25f);
  EXPECT_NEAR(body_x(), 0.25f, 1e-5);          // track 0 keys the body
  // Wave is at 0.25 s of 0.5 s, so half of its 90 degrees is added to the setup 10.
  EXPECT_NEAR(arm_rotation(), 10 + 45, 1e-4);  // track 1 keys the arm
  // A mix of 0 s has no steps in between: the next update already shows the setup rotation and
  // frees the track, while track 0 plays on.
  state.set_empty_animation(1, 0);
  step(0.25f);
  EXPECT_NEAR(arm_rotation(), 10, 1e-4);
  EXPECT_NEAR(body_x(), 0.5f, 1e-5);
  EXPECT_EQ(state.current(1), nullptr);
}

TEST_F(SkeletonTest, AnUnknownAnimationNameChangesNothingAndSaysSoByItsResult) {
  eng::TrackEntry* walk = state.set_animation(0, "walk", true);
  step(0.25f);
  step(0.25f);
  // Drops the notices from starting walk, so the list at the end shows only what the refused calls
  // caused.
  notices.clear();
  EXPECT_EQ(state.set_animation(0, "run", true), nullptr);
  EXPECT_EQ(state.set_animation(2, "", false), nullptr);
  EXPECT_EQ(state.add_animation(0, "run", false), nullptr);
  // A negative track index is refused in the same way as an unknown name, with a null result.
  EXPECT_EQ(state.set_animation(-1, "walk", false), nullptr);
  EXPECT_EQ(state.current(0), walk);
  EXPECT_EQ(state.current(2), nullptr);
  step(0.25f);
  // Walk stood at 0.25 s before the refused calls and is at 0.5 s now, so they neither restarted
  // nor paused it.
  EXPECT_NEAR(body_x(), 0.5f, 1e-5);
  EXPECT_TRUE(notices.empty());

  // A component naming an unknown animation still builds its skeleton, in the setup pose, with
  // nothing reported.
  eng::World world;
  auto& node = world.create_node("Hero");
  auto& anim = node.add_component<eng::SkeletonAnimation>();
  anim.skeleton_data_ = data;
  anim.animation_name_ = "run";
  anim.initialize();
  world.step();
  world.step();
  ASSERT_TRUE(anim.valid());
  EXPECT_EQ(anim.state()->current(0), nullptr);
  EXPECT_EQ(anim.find_animation("run"), nullptr);
  EXPECT_NE(anim.find_animation("walk"), nullptr);
  EXPECT_FLOAT_EQ(anim.skeleton()->pose().bones[static_cast<std::size_t>(body)].x, 0);
  EXPECT_EQ(world.error_count(), 0u);
}

TEST_F(SkeletonTest, SkinsSwapAttachmentsAndFallBackToTheDefaultSkin) {
  // Goes through the skeleton's current skin and pose. A slot showing nothing, or an attachment
  // without a sprite, gives an empty string.
  auto sprite_of = [&](const char* slot) -> std::string {
    const eng::AttachmentData* a = skeleton.attachment(static_cast<std::size_t>(data->find_slot(slot)));
    return a && a->sprite ? a->sprite->path : "";
  };
  EXPECT_EQ(sprite_of("hat"), "Sprites/Cap");
  EXPECT_TRUE(skeleton.set_skin("royal"));
  EXPECT_EQ(sprite_of("hat"), "Sprites/RoyalCap");
  EXPECT_EQ(sprite_of("body"), "Sprites/Torso");  // royal has no torso: the default one shows
  // An unknown skin is refused by the result, and the skin set before stays in place.
  EXPECT_FALSE(skeleton.set_skin("pirate"));
  EXPECT_EQ(sprite_of("hat"), "Sprites/RoyalCap");  // unchanged
  // An attachment only the default skin has shows through any skin.
  state.set_animation(0, "crowned", false);
  // No time has to pass: the crown is keyed on the first frame, which the first update shows.
  step(0);
  EXPECT_EQ(sprite_of("hat"), "Sprites/Crown");
  EXPECT_TRUE(skeleton.set_skin(""));
  // With no track left to key the slot, the next apply brings back its setup attachment. Without
  // this the crown would still be applied.
  state.clear_tracks();
  step(0);
  EXPECT_EQ(sprite_of("hat"), "Sprites/Cap");
}

TEST_F(SkeletonTest, SlotsToSetupPoseRestoreAttachmentsAndColoursButLeaveBones) {
  state.set_animation(0, "crowned", false);
  state.set_animation(1, "walk", false);
  // Starts both entries on their first frame; the next step then moves walk to 0.5 s.
  step(0);
  step(0.5f);
  const auto hat = static_cast<std::size_t>(data->find_slot("hat"));
  const auto torso = static_cast<std::size_t>(data->find_slot("body"));
  // The pose holds an index into the slot's attachment names, so the name is looked up before
  // comparing.
  EXPECT_EQ(data->slots[hat].attachment_names[static_cast<std::size_t>(skeleton.pose().slots[hat].attachment)],
            "crown");
  EXPECT_EQ(skeleton.pose().slots[torso].color, (eng::Color{1, 0, 0, 1}));
  skeleton.set_slots_to_setup_pose();
  EXPECT_EQ(data->slots[hat].attachment_names[static_cast<std::size_t>(skeleton.pose().slots[hat].attachment)], "cap");
  EXPECT_EQ(skeleton.pose().slots[torso].color, (eng::Color{1, 1, 1, 0.5f}));
  // The bone keeps the 0.5 that walk gave it, since only slots were reset.
  EXPECT_NEAR(body_x(), 0.5f, 1e-5);
}

TEST_F(SkeletonTest, TheSkeletonAlphaTintsEverySlotAndHidesThemAtZero) {
  eng::World world;
  auto& node = world.create_node("Hero");
  auto& anim = node.add_component<eng::SkeletonAnimation>();
  EXPECT_FLOAT_EQ(anim.alpha(), 1);  // no skeleton yet
  anim.set_alpha(0.3f);              // and nothing to change
  anim.skeleton_data_ = data;
  anim.initialize();
  ASSERT_TRUE(anim.valid());
  // Each call emits into a new list, so the size is that of a single drawing.
  auto drawn = [&] {
    std::vector<eng::DrawQuad> quads;
    eng::DrawEmitter out(quads);
    anim.emit(out);
    return quads;
  };
  // One quad for each slot with something to show, the body's first and the hat's second.
  ASSERT_EQ(drawn().size(), 2u);
  anim.set_alpha(0.5f);
  EXPECT_FLOAT_EQ(anim.alpha(), 0.5f);
  const auto quads = drawn();
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_FLOAT_EQ(quads[0].color.a, 0.25f);  // the torso slot's own half alpha, halved
  EXPECT_FLOAT_EQ(quads[1].color.a, 0.5f);
  // The alpha doesn't darken the colour: red stays at 1.
  EXPECT_FLOAT_EQ(quads[1].color.r, 1);
  anim.set_alpha(0);
  // At zero no quads are emitted at all, rather than fully transparent ones.
  EXPECT_TRUE(drawn().empty());
}

TEST_F(SkeletonTest, TimeScalesOfComponentStateAndEntryMultiply) {
  struct Case {
    float component, state, entry, played;
  };
  // 30 frames at 60 a second after the first one: half a second of game time.
  const std::vector<Case> cases{
      {1, 1, 1, 0.5f}, {2, 1, 1, 1}, {1, 0.5f, 1, 0.25f}, {1, 1, 0.5f, 0.25f}, {2, 0.5f, 0.5f, 0.25f}, {0, 1, 1, 0},
  };
  for (const Case& c : cases) {
    eng::World world;
    auto& node = world.create_node("Hero");
    auto& anim = node.add_component<eng::SkeletonAnimation>();
    anim.skeleton_data_ = data;
    anim.initialize();
    anim.set_time_scale(c.component);
    // The state is built by initialize, so its scale and the entry's can only be set after that
    // call.
    anim.state()->time_scale = c.state;
    // Looping has to be off: the case that plays a full second would otherwise wrap and show the
    // body at 0 again.
    eng::TrackEntry* entry = anim.state()->set_animation(0, "walk", false);
    entry->time_scale = c.entry;
    for (int i = 0; i < 31; ++i) world.step();
    // The product scales the half second: 0.5 * 2 * 0.5 * 0.5 = 0.25 for the fifth case.
    EXPECT_NEAR(entry->track_time(), c.played, 1e-4) << c.component << " " << c.state << " " << c.entry;
    // Walk moves the body one unit a second, so its x equals the time played.
    EXPECT_NEAR(anim.skeleton()->pose().bones[static_cast<std::size_t>(body)].x, c.played, 1e-4);
  }
}

TEST(SkeletonData, BadDataIsRefusedWithWhereAndWhatAndAMissingSpriteOnlyWarns) {
  struct Case {
    const char* json;
    const char* error;
  };
  // Parents must be listed before their children: in the second case bone b exists, but after a,
  // and counts as not found. For keys out of order the pointer names the later of the two, here
  // index 1.
  const std::vector<Case> cases{
      {R"({"bones": []})", "/bones: a skeleton needs at least one bone"},
      {R"({"bones": [{"name": "a", "parent": "b"}, {"name": "b"}]})", "/bones/0/parent: no bone 'b'"},
      {R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a", "attachment": "x"}]})",
       "/slots/0/attachment: no skin has an attachment 'x'"},
      {R"({"bones": [{"name": "a"}], "animations": {"go": {"bones": {"a": {"translate":
          [{"time": 1}, {"time": 0.5}]}}}}})",
       "/animations/go/bones/a/translate/1/time: keys must come in time order"},
      {R"({"bones": [{"name": "a"}], "animations": {"go": {"bones": {"a": {"spin": []}}}}})",
       "/animations/go/bones/a/spin: unknown bone timeline"},
      {R"({"bones": [{"name": "a"}], "animations": {"go": {"duration": -1}}})", "/animations/go/duration: must not"},
  };
  for (const Case& c : cases) {
    eng::LoadError error;
    EXPECT_EQ(parse(c.json, error), nullptr) << c.json;
    // Only the start of the message is compared, so an expected text may stop early, as "must not"
    // does.
    EXPECT_EQ(error.pointer_and_message().rfind(c.error, 0), 0u) << "got: " << error.pointer_and_message();
  }
  // Stands for a lookup that finds nothing: it sets a message and returns an empty pointer.
  const eng::SpriteLookup none = [](std::string_view, eng::LoadError& sprite_error) {
    sprite_error.message = "not found";
    return eng::AssetPtr<eng::Sprite>();
  };
  eng::LoadError error;
  std::vector<eng::LoadError> warnings;
  auto data = parse(R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a", "attachment": "x"}],
                        "skins": {"default": {"s": {"x": "Sprites/Gone"}}}})",
                    error, &warnings, none);
  // Data still comes back with a sprite missing; the gap is reported through the warnings list and
  // not as an error.
  ASSERT_NE(data, nullptr) << error.message;
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].pointer_and_message().rfind("/skins/default/s/x: sprite 'Sprites/Gone' is missing", 0), 0u)
      << warnings[0].pointer_and_message();
}

TEST(SkeletonAnimationComponent, AListenerMayReinitialiseItsSkeletonWhileTheFrameAdvancesIt) {
  eng::LoadError error;
  auto data = parse(read_file(std::string(DRAVIK_FIXTURE_DIR) + "/skeleton/Hero.json"), error);
  ASSERT_TRUE(data) << error.message;
  eng::World world;
  auto& anim = world.create_node("Hero").add_component<eng::SkeletonAnimation>();
  anim.skeleton_data_ = data;
  anim.animation_name_ = "wave";
  anim.initialize();
  int resets = 0;
  // The lambda takes itself as an argument so that it can register again from inside its own
  // listener. The listener captures that copy by value and everything else by reference.
  auto listen = [&](auto& self) -> void {
    anim.state()->add_listener([&, self](const eng::AnimationNotice& n) {
      // Limits the test to one reset. The counter goes up before initialize, so a notice sent
      // during that call would return here.
      if (n.type != TrackEvent::Complete || resets > 0) return;
      ++resets;
      anim.initialize();  // a new state and skeleton, in the middle of the old state's update
      self(self);
    });
  };
  listen(listen);
  // 40 frames at 60 a second play about 0.65 s, enough for wave's 0.5 s to complete once and for
  // the new state to advance a few frames.
  for (int i = 0; i < 40; ++i) world.step();
  EXPECT_EQ(resets, 1);
  ASSERT_TRUE(anim.valid());
  ASSERT_NE(anim.state()->current(0), nullptr);
  // The new state started the animation named on the component by itself; the listener didn't set
  // one.
  EXPECT_EQ(anim.state()->current(0)->animation().name, "wave");
}

}  // namespace
