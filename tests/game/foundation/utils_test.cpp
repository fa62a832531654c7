/*
 * Checks the Utils helpers one by one: rounding, camera size, banner gap, shuffling, null-skipping
 * views, ad availability and level lookup. Pure helpers run on tables of cases, while helpers that
 * depend on a game get a World built inside the test, so nothing carries over between them.
 * BoundWorld attaches a World to the game context first. The level tests share a fixture holding
 * real resource files and a configuration manager, and they change that manager's level
 * configuration to steer where a level path comes from.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "game/foundation/GameContext.h"
#include "game/foundation/ObjTag.h"
#include "game/foundation/Utils.h"
#include "game/state/GameConfigManager.h"
#include "platform/core/World.h"
#include "platform/data/Registry.h"
#include "platform/data/Resources.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"

namespace {

using namespace Quorvel::Dravik;

// Gives a World (optionally) resources, as the app does.
struct BoundWorld {
  // The attachment is made once, here, and no destructor undoes it, so resources passed in have to
  // outlive their use through the World.
  explicit BoundWorld(eng::World& world, eng::Resources* resources = nullptr) {
    GameContext::Attach(world, nullptr, resources, nullptr);
  }
};

// The flags are looked up through a World and can be assigned through the call, as the gameplay
// tests do with IsTestRepeat. A new World therefore has to read false for all four, or a test that
// sets none would run in a test mode.
TEST(Utils, TestFlagsStartCleared) {
  eng::World world;
  EXPECT_FALSE(Utils::IsTestAutoRun(world));
  EXPECT_FALSE(Utils::IsTestTimer(world));
  EXPECT_FALSE(Utils::IsTestRepeat(world));
  EXPECT_FALSE(Utils::IsTestRepeatStoryIntro(world));
}

TEST(Utils, RoundHalvesToEven) {
  struct Case {
    float value;
    int digits;
    float expected;
  };
  // Ties go to the even neighbour, so 2.5 gives 2 but 3.5 gives 4. With two digits, 0.5625 becomes
  // 56.25, then 56, then 0.56.
  const Case cases[] = {
      {2.5f, 0, 2.0f},     {3.5f, 0, 4.0f},   {0.5f, 0, 0.0f},          {1.5f, 0, 2.0f},         {-2.5f, 0, -2.0f},
      {-1.5f, 0, -2.0f},   {-0.5f, 0, 0.0f},  {2.4f, 0, 2.0f},          {-2.6f, 0, -3.0f},       {9.64f, 1, 9.6f},
      {0.5625f, 2, 0.56f}, {0.56f, 2, 0.56f}, {9.0f / 16.0f, 2, 0.56f}, {0.47368422f, 2, 0.47f}, {12.0f, 0, 12.0f},
  };
  // The comparison is exact, so the result must be the same float as the literal. Zero compares
  // equal to minus zero, so the sign of the -0.5 result is left open.
  for (const auto& c : cases) EXPECT_EQ(Utils::Round(c.value, c.digits), c.expected) << c.value << " to " << c.digits;
}

TEST(Utils, OrthographicSizeFitsTheReferenceDesign) {
  // The size is half the visible height: 1080 pixels at 100 per unit are 10.8 units across, and
  // 10.8 / (2 * 0.56) is about 9.643.
  EXPECT_NEAR(Utils::CalculateOrthographicSize(0.56f, 100), 1080.0f / 112.0f, 1e-4);
  // The width formula alone would give 1080 / 90 = 12 here, but the result stops at 2280 / 200 =
  // 11.4.
  EXPECT_FLOAT_EQ(Utils::CalculateOrthographicSize(0.45f, 100), 11.4f);  // longer than the design: its full height
  EXPECT_FLOAT_EQ(Utils::CalculateOrthographicSize(Utils::MIN_SUPPORT_RATIO, 100), 11.4f);
  EXPECT_FLOAT_EQ(Utils::Round(Utils::CalculateOrthographicSize(0.56f, 100), 1), 9.6f);
}

TEST(Utils, BannerGapByScreenAspect) {
  struct Case {
    int width, height;
    float gap;
  };
  // 0.50, 0.55, 0.56, a raw 9:16 (0.5625), 0.57, the reference design, a tablet.
  const Case cases[] = {{1000, 2000, 80}, {1100, 2000, 50}, {1120, 2000, 30}, {1080, 1920, 30},
                        {1140, 2000, 20}, {1080, 2280, 80}, {1536, 2048, 20}};
  // The raw 9:16 screen (0.5625) must land on the same 30 as 0.56, although 0.57 already gives 20.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    eng::World world;
    world.service<eng::Screen>() = eng::Screen{c.width, c.height};
    BoundWorld bound(world);
    // No camera exists yet, so this answer has to come from the Screen service alone.
    EXPECT_EQ(Utils::GetBannerOptionsGapY(world), c.gap);
    // The same through a main camera.
    eng::Node& cam = world.create_node("Main Camera");
    cam.set_tag(std::string(ObjTag::MainCamera));
    cam.add_component<eng::Camera>();
    EXPECT_EQ(Utils::GetBannerOptionsGapY(world), c.gap);
  }
}

TEST(Utils, ShuffleMovesEveryElement) {
  eng::Random random(7);
  std::vector<int> empty;
  Utils::Shuffle(empty, random);
  EXPECT_TRUE(empty.empty());
  std::vector<int> one{4};
  Utils::Shuffle(one, random);
  EXPECT_EQ(one, std::vector<int>{4});
  // A plain shuffle would leave two elements in place about half the time, so fifty runs make such
  // a result practically certain to show.
  for (int run = 0; run < 50; ++run) {
    std::vector<int> two{0, 1};
    Utils::Shuffle(two, random);
    EXPECT_EQ(two, (std::vector<int>{1, 0}));
    std::vector<int> three{0, 1, 2};
    Utils::Shuffle(three, random);
    // These two rotations are the only orders of three elements in which none keeps its place.
    EXPECT_TRUE(three == (std::vector<int>{1, 2, 0}) || three == (std::vector<int>{2, 0, 1}))
        << three[0] << three[1] << three[2];
    std::vector<int> many(9);
    std::iota(many.begin(), many.end(), 0);
    Utils::Shuffle(many, random);
    for (int i = 0; i < 9; ++i) EXPECT_NE(many[static_cast<std::size_t>(i)], i);
    // Checking positions alone would miss a lost or doubled element, so the contents are compared
    // too.
    EXPECT_TRUE(std::is_permutation(many.begin(), many.end(), std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}.begin()));
  }
}

TEST(Utils, ShuffleReplaysWithTheWorldSeed) {
  // Shuffling twice from the World's one generator checks that its state also advances the same
  // way between calls.
  auto order = [](std::uint64_t seed) {
    eng::World world(eng::WorldOptions{1.0 / 60.0, 0.02, seed, true});
    BoundWorld bound(world);
    std::vector<int> v(8);
    std::iota(v.begin(), v.end(), 0);
    Utils::Shuffle(v, world.random());
    Utils::Shuffle(v, world.random());
    return v;
  };
  EXPECT_EQ(order(5), order(5));
  EXPECT_NE(order(5), order(6));
}

struct Probe : eng::Component {};

TEST(Utils, NoNullsSkipsEmptyAndDestroyed) {
  eng::World world;
  eng::Node& a = world.create_node("A");
  eng::Node& b = world.create_node("B");
  eng::Node& c = world.create_node("C");
  Probe& pa = a.add_component<Probe>();
  Probe& pb = b.add_component<Probe>();
  std::vector<eng::Ref<eng::Node>> refs{a.ref(), nullptr, b.ref(), c.ref()};
  std::vector<Probe*> raw{&pa, nullptr, &pb};
  world.destroy(b);  // pending: already counts as gone
  std::vector<std::string> names;
  // The raw pointers have to be walked before the step below: until then the destroyed component
  // can still be examined, afterwards its pointer must not be read.
  for (auto& p : Utils::NoNulls(raw)) names.push_back(p->node().name());
  EXPECT_EQ(names, std::vector<std::string>{"A"});
  world.step();  // B is gone now
  names.clear();
  // The empty reference and the one to B are both skipped, and the remaining nodes keep their
  // order.
  for (auto& r : Utils::NoNulls(refs)) names.push_back(r->name());
  EXPECT_EQ(names, (std::vector<std::string>{"A", "C"}));

  std::vector<std::optional<int>> opts{1, std::nullopt, 3};
  int sum = 0;
  for (auto& o : Utils::NoNulls(opts)) sum += *o;
  EXPECT_EQ(sum, 4);
  // Lazy: an element set after the view was made is seen.
  std::vector<Probe*> later{nullptr};
  auto view = Utils::NoNulls(later);
  later[0] = &pa;
  // The element was replaced in place, so the vector did not reallocate; the view has to test it
  // during iteration, not when it was made.
  EXPECT_EQ(std::distance(view.begin(), view.end()), 1);
}

TEST(Utils, RewardedAdsNeedANetworkAndAReadyVideo) {
  using R = eng::NetworkReachability;
  struct Case {
    R reachability;
    bool ready;
    bool available;
    int asked;
  };
  // The first row has a ready video but no network, so the network check must win and the callback
  // count must stay at 0.
  const Case cases[] = {{R::NotReachable, true, false, 0},
                        {R::NotReachable, false, false, 0},
                        {R::ViaCarrierDataNetwork, true, true, 1},
                        {R::ViaLocalAreaNetwork, true, true, 1},
                        {R::ViaLocalAreaNetwork, false, false, 1}};
  for (const auto& c : cases) {
    int asked = 0;
    EXPECT_EQ(Utils::RewardedAdsAvailable(c.reachability,
                                          [&] {
                                            ++asked;
                                            return c.ready;
                                          }),
              c.available);
    EXPECT_EQ(asked, c.asked) << "offline, the ad manager is not asked";
  }
}

// Level resources from tests/fixtures/foundation: the configuration there has levelStart 3, read by
// the World's configuration manager.
struct LevelResources : ::testing::Test {
  // Members are built in this order and destroyed in reverse: resources need the registry, and the
  // World has to go before the resources it was bound to.
  eng::Registry registry;
  eng::Resources resources{DRAVIK_FIXTURE_DIR "/foundation", registry};
  eng::World world;
  BoundWorld bound{world, &resources};
  // The component belongs to its node in the World, so this reference is unusable once that node
  // is destroyed.
  Quorvel::Config::GameConfigManager& manager =
      world.create_node("Config").add_component<Quorvel::Config::GameConfigManager>();
};

TEST_F(LevelResources, PathsFromTheGameConfiguration) {
  // The number in the name is levelStart plus the id: 3 + 0 gives Level3 and 3 + 2 gives Level5.
  EXPECT_EQ(Utils::LevelResourcePath(world, 0), "LevelNormal/Level3");
  EXPECT_EQ(Utils::LevelResourcePath(world, 2), "LevelNormal/Level5");
  // Three levels in the list: an id past it has no path, whatever files there are.
  EXPECT_EQ(Utils::LevelResourcePath(world, 3), std::nullopt);
  EXPECT_EQ(Utils::LevelResourcePath(world, -1), std::nullopt);
  ASSERT_TRUE(Utils::LoadLevelResource(world, 0));
  EXPECT_EQ(Utils::LoadLevelResource(world, 0)->path, "LevelNormal/Level3");
  EXPECT_FALSE(Utils::LoadLevelResource(world, 5)) << "past the last level: nothing";
  EXPECT_FALSE(Utils::LoadLevelResource(world, -100));
  EXPECT_TRUE(resources.take_report().empty()) << "a missing level is an answer, not a problem";
  // Id 1 maps to Level4. Unlike an id outside the list, it leaves one line in the report.
  EXPECT_FALSE(Utils::LoadLevelResource(world, 1)) << "a resource without a level component is no level";
  EXPECT_EQ(resources.take_report().size(), 1u);
}

TEST_F(LevelResources, PathsFromTheLevelConfiguration) {
  auto levels = std::make_shared<Quorvel::Config::LevelConfig>();
  // A level configuration lists its paths outright, without the levelStart offset. The second
  // entry has a path but nothing to load, so path lookup and loading can differ.
  levels->levelObjects = {"LevelNormal/Intro", "LevelNormal/Missing"};
  manager.levelConfig = levels;
  EXPECT_EQ(Utils::LevelResourcePath(world, 0), "LevelNormal/Intro");
  ASSERT_TRUE(Utils::LoadLevelResource(world, 0));
  EXPECT_FALSE(Utils::LoadLevelResource(world, 1));
  EXPECT_EQ(Utils::LevelResourcePath(world, 2), std::nullopt) << "an index outside the configuration";
  EXPECT_FALSE(Utils::LoadLevelResource(world, 2));
  EXPECT_FALSE(Utils::LoadLevelResource(world, -1));
  // Without a level configuration the lookup falls back to the numbered names.
  manager.levelConfig = nullptr;
  EXPECT_EQ(Utils::LevelResourcePath(world, 0), "LevelNormal/Level3");
  world.destroy_immediate(manager.node());
  EXPECT_EQ(Utils::LevelResourcePath(world, 0), std::nullopt) << "no configuration, no level list";
}

TEST(Utils, NoResourcesBoundMeansNoLevel) {
  // This World is never attached to a game context, so the lookup has to give up quietly.
  eng::World world;
  EXPECT_FALSE(Utils::LoadLevelResource(world, 0));
}

}  // namespace
