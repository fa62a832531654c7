/*
 * Checks how prefabs and other assets are loaded by path, turned into node trees and reported on
 * when they are broken. Files under a fixture folder go through Resources, which looks up
 * component types in a Registry and builds the nodes in a World. Probe hooks and callbacks leave
 * lines in the shared g_log, so tests read the order of calls from it and clear it between stages.
 * Problems gather in a report that take_report() empties, so a test takes it before causing the
 * next one. A last fixture does the same for a field marked as required.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Probe.h"
#include "platform/core/World.h"
#include "platform/data/Json.h"
#include "platform/data/Registry.h"
#include "platform/data/Resources.h"

namespace {

using probe::g_log;
using probe::Probe;
using Lines = std::vector<std::string>;

// Gives each test a fresh registry, cache and world. g_log is shared across tests, so the
// constructor clears what an earlier test left there.
class ResourcesTest : public ::testing::Test {
 protected:
  ResourcesTest() {
    probe::register_probe(registry);
    g_log.clear();
  }
  // The path is looked up from the roots of the world, so it begins with a root's name, as in
  // "Level/Root/A".
  Probe& probe_at(const char* path) {
    eng::Node* n = world.find(path);
    EXPECT_NE(n, nullptr) << path;
    return *n->get_component<Probe>();
  }

  // Declared before the resources because members are built in this order and the next initialiser
  // takes the registry. The world comes last and so is destroyed first, while the other two still
  // exist.
  eng::Registry registry;
  eng::Resources resources{DRAVIK_FIXTURE_DIR "/data", registry};
  eng::World world;
};

TEST_F(ResourcesTest, InstantiateBuildsTheTreeThenAwakesAndEnablesPreOrderBeforeReturning) {
  eng::Node& level = world.create_node("Level");
  eng::Node* root = resources.instantiate("good/Three", world, &level);
  ASSERT_NE(root, nullptr) << ::testing::PrintToString(resources.take_report());
  // Every reference is resolved before the first awake, backwards and forwards alike; A1's probe
  // is disabled (awoken, not enabled) and B is inactive (nothing).
  EXPECT_EQ(g_log,
            (Lines{"root.awake target=A1 peer=b", "root.enable", "a.awake target=Root", "a.enable", "a1.awake"}));
  // Drops the awake and enable lines, so that the log then holds just the first frame. A1's probe
  // is disabled and B is inactive, so neither gets a start.
  g_log.clear();
  world.step();
  EXPECT_EQ(g_log, (Lines{"root.start", "a.start"}));  // first frame comes after instantiation

  EXPECT_EQ(root->parent(), &level);
  EXPECT_EQ(root->path(), "Level/Root");
  eng::Node* a = root->find("A");
  EXPECT_EQ(a->tag(), "Player");
  EXPECT_EQ(a->layer(), 3);
  EXPECT_EQ(a->transform().local_position(), (eng::Vec3{1, 2, 3}));
  EXPECT_EQ(a->transform().local_rotation(), (eng::Vec3{0, 0, 90}));
  EXPECT_EQ(a->transform().local_scale(), (eng::Vec3{2, 2, 1}));
  EXPECT_FALSE(root->find("B")->active_self());
  EXPECT_EQ(probe_at("Level/Root").mood, probe::Mood::Angry);
  EXPECT_EQ(probe_at("Level/Root/A/A1").speed, 7);
  EXPECT_FALSE(probe_at("Level/Root/A/A1").enabled());
  EXPECT_EQ(probe_at("Level/Root/A").ratio, 0.5f);  // omitted fields keep their defaults
  EXPECT_TRUE(resources.take_report().empty());

  // The authored callback list calls, in order, the components its entries name.
  Probe& b = probe_at("Level/Root/B");
  g_log.clear();
  // The list is called although B is inactive: invoking it does not depend on the state of the
  // node that owns it.
  b.onDone.invoke();
  EXPECT_EQ(g_log, (Lines{"a.Hit", "root.Add(5)", "a1.Hit"}));
  // The list's third entry names A1. Once that node is destroyed and a frame has passed, its entry
  // is skipped and the two before it still run.
  world.destroy(*root->find("A/A1"));
  world.step();
  g_log.clear();
  b.onDone.invoke();
  EXPECT_EQ(g_log, (Lines{"a.Hit", "root.Add(5)"}));
}

TEST_F(ResourcesTest, InstancesAreSeparateAndThePrefabIsLoadedOnce) {
  auto first = resources.load<eng::Prefab>("good/Three");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->file, "good/Three.json");
  // Equal pointers show that the second load came from the cache and did not make another Prefab.
  EXPECT_EQ(resources.load<eng::Prefab>("good/Three"), first);
  eng::Node* x = resources.instantiate(*first, world);
  eng::Node* y = resources.instantiate(*first, world);
  ASSERT_TRUE(x && y);
  EXPECT_NE(x, y);
  // The root's peer names B by a path in the prefab. Each copy has to find its own B; if
  // references were resolved once for the whole prefab, y would point into x.
  EXPECT_EQ(x->get_component<Probe>()->peer.get(), x->find("B")->get_component<Probe>());
  EXPECT_EQ(y->get_component<Probe>()->peer.get(), y->find("B")->get_component<Probe>());
}

// A resource that fails to load is read once: every later reference gets the same error (a broken
// 10 MB sound referenced 81 times was read 81 times).
TEST_F(ResourcesTest, AResourceThatFailsIsReadOnceAndEveryReferenceGetsItsError) {
  int reads = 0;
  // The kind claims ".json", so the path "good/Three" leads to the existing good/Three.json and
  // the loader runs. The loader sets just the pointer and the message; the file name in the
  // expected line is added by Resources.
  resources.register_kind("odd", {".json"},
                          [&reads](eng::Resources&, const std::filesystem::path&, std::string_view,
                                   eng::LoadError& error) -> std::shared_ptr<eng::Asset> {
                            ++reads;
                            error.pointer = "/kind";
                            error.message = "not an odd asset";
                            return nullptr;
                          });
  eng::LoadError first, second;
  EXPECT_FALSE(resources.load("odd", "good/Three", first));
  EXPECT_FALSE(resources.load("odd", "good/Three", second));
  EXPECT_EQ(reads, 1);
  EXPECT_EQ(first.line(), "good/Three.json: /kind: not an odd asset");
  EXPECT_EQ(second, first);
}

TEST_F(ResourcesTest, ReleasingForgetsOnlyWhatNothingElseHolds) {
  auto held = resources.load<eng::Prefab>("good/Three");
  ASSERT_TRUE(resources.instantiate("good/Screen", world));  // Screen and the nested Popup: cache only
  // Three, Screen and Popup make 3. The held pointer keeps Three, so 2 are released and 1 stays.
  // The tree made from Screen is still in the world, but that does not keep its prefabs in the
  // cache.
  ASSERT_EQ(resources.cached_count(), 3u);
  EXPECT_EQ(resources.release_unused(), 2u);
  EXPECT_EQ(resources.cached_count(), 1u);
  EXPECT_EQ(resources.load<eng::Prefab>("good/Three"), held);  // still the same asset
  // Drops the last pointer outside the cache, so the next release_unused() lets Three go as well.
  held.reset();
  EXPECT_EQ(resources.release_unused(), 1u);
  EXPECT_TRUE(resources.load<eng::Prefab>("good/Three"));  // loads again when asked for
}

TEST_F(ResourcesTest, UnderAnInactiveParentNothingWakesUntilItIsActivated) {
  eng::Node& holder = world.create_node("Holder");
  // Has to come before instantiating: under an active parent the hooks would run inside
  // instantiate() and the log would not be empty.
  holder.set_active(false);
  ASSERT_NE(resources.instantiate("good/Popup", world, &holder), nullptr);
  EXPECT_TRUE(g_log.empty());
  holder.set_active(true);
  // Activation wakes the tree within the call, without a step, and the parent is both awoken and
  // enabled before its child is awoken.
  EXPECT_EQ(g_log, (Lines{"popup.awake target=Button", "popup.enable", "button.awake", "button.enable"}));
}

TEST_F(ResourcesTest, NestedPrefabsResolveAgainstTheirOwnRootAndTakeOverrides) {
  eng::Node* screen = resources.instantiate("good/Screen", world);
  ASSERT_NE(screen, nullptr) << ::testing::PrintToString(resources.take_report());
  eng::Node* popup = screen->find("WinPopup");
  ASSERT_NE(popup, nullptr);
  // Popup is active when instantiated by itself. Here the node in Screen that nests it sets the
  // name WinPopup and the inactive flag over the prefab's own values.
  EXPECT_FALSE(popup->active_self());
  EXPECT_EQ(popup->transform().local_position(), (eng::Vec3{0, 5, 0}));
  // The popup's own reference is resolved from the popup's root, while Other, which lies outside
  // it, reaches the same Button through the outer tree.
  EXPECT_EQ(popup->get_component<Probe>()->target.get(), screen->find("WinPopup/Button"));
  EXPECT_EQ(probe_at("Screen/Other").target.get(), screen->find("WinPopup/Button"));
  // The popup is inactive, so its probes log nothing, although the checks above found its
  // references resolved already.
  EXPECT_EQ(g_log, (Lines{"other.awake target=Button", "other.enable"}));
}

TEST_F(ResourcesTest, PathsStartingWithASlashAreLookedUpInTheScene) {
  // Main has to be in the world first: Hud's references name '/Main/UI', which is looked up from
  // the world's roots and not in Hud's own tree.
  ASSERT_NE(resources.instantiate("good/Main", world), nullptr);
  eng::Node* hud = resources.instantiate("good/Hud", world);
  ASSERT_NE(hud, nullptr) << ::testing::PrintToString(resources.take_report());
  EXPECT_EQ(hud->get_component<Probe>()->target.get(), world.find("Main/UI"));
  EXPECT_EQ(hud->get_component<Probe>()->peer.get(), &probe_at("Main/UI"));

  // The prefab that just worked fails in a world without Main, so scene paths are resolved anew
  // for each instantiation. Both references are reported: one bad path does not hide the next.
  eng::World empty;
  EXPECT_EQ(resources.instantiate("good/Hud", empty), nullptr);
  EXPECT_EQ(resources.take_report(), (Lines{
                                         "good/Hud.json: /components/0/target/node: no node at path '/Main/UI'",
                                         "good/Hud.json: /components/0/peer: no node at path '/Main/UI'",
                                     }));
}

// Each bad input: exactly one line naming the file and the JSON pointer, nothing left in the
// world, no component hook run, and the same line traced when a world is attached.
TEST_F(ResourcesTest, EveryBadInputGivesOneLineAndLoadsNothing) {
  struct Case {
    const char* path;
    const char* line;
  };
  // A line reads file, JSON pointer, message. Where a file was read its name carries ".json"; a
  // path that is refused or has no file is given as the caller wrote it. The pointer "/" stands
  // for a problem of the resource as a whole.
  const Case cases[] = {
      {"bad/Malformed", "bad/Malformed.json: /: line 3, column 18: unexpected '}'; expected '[', '{', or a literal"},
      {"bad/UnknownType",
       "bad/UnknownType.json: /children/0/components/1/type: unknown component type 'Nope' (one of: Other, Probe)"},
      {"bad/UnknownField",
       "bad/UnknownField.json: /components/0/sped: Probe has no field 'sped'; did you mean 'speed'? (one of: enabled, "
       "speed, ratio, label, offset, tint, mood, numbers, target, peer, onDone)"},
      {"bad/UnknownMethod", "bad/UnknownMethod.json: /components/0/onDone/0/method: Probe has no method 'Jump'"},
      {"bad/MissingNode", "bad/MissingNode.json: /children/0/components/0/target/node: no node at path 'Nope/Z'"},
      {"bad/MissingComponent",
       "bad/MissingComponent.json: /components/0/peer: node 'Empty' has no component of the field's type"},
      {"bad/WrongType", "bad/WrongType.json: /components/1/speed: expected an integer, found string"},
      {"bad/SelfNest", "bad/SelfNest.json: /children/0/children/0/prefab: prefab 'bad/SelfNest' contains itself"},
      {"good/Nope", "good/Nope: /: no prefab file (looked for good/Nope.json)"},
      {"../data/good/Three", "../data/good/Three: /: '..' segments are refused"},
      {"/etc/passwd", "/etc/passwd: /: absolute paths are refused"},
      {"good\\Three", "good\\Three: /: backslashes are refused"},
      {"good//Three", "good//Three: /: empty path segments are refused"},
      {"good/Three/", "good/Three/: /: empty path segments are refused"},
      {"", ": /: an empty resource path"},
  };
  resources.attach_world(&world);
  std::vector<std::string> traced;
  // The listener gets the place and the message apart. Joined with ": " they must equal the line
  // in the report.
  world.set_error_listener([&](std::string_view where, std::string_view message) {
    traced.push_back(std::string(where) + ": " + std::string(message));
  });
  // Parsed ahead on another thread or not, a resource says the same.
  for (const bool ahead : {false, true})
    for (const auto& c : cases) {
      // Both logs start empty in each round, and take_report() below empties the report, so a line
      // from one case cannot be counted for the next.
      g_log.clear();
      traced.clear();
      // Nothing is checked right after the prefetch: a failure has to surface in instantiate(),
      // once and in the same words as without it.
      if (ahead) resources.prefetch_prefab(c.path);
      EXPECT_EQ(resources.instantiate(c.path, world), nullptr) << c.path << (ahead ? " (prefetched)" : "");
      EXPECT_EQ(resources.take_report(), (Lines{c.line})) << c.path << (ahead ? " (prefetched)" : "");
      EXPECT_EQ(traced, (Lines{c.line})) << c.path;
      EXPECT_EQ(world.root_count(), 0u) << c.path;
      EXPECT_TRUE(g_log.empty()) << c.path << ": " << ::testing::PrintToString(g_log);
    }
}

TEST_F(ResourcesTest, APrefetchedPrefabLoadsOnceAsAPlainOneDoes) {
  const auto plain = resources.load<eng::Prefab>("good/Three");
  ASSERT_TRUE(plain);
  eng::Registry other_registry;
  probe::register_probe(other_registry);
  // A second Resources with its own cache, because the fixture's one already holds the prefab and
  // would answer from there.
  eng::Resources ahead{DRAVIK_FIXTURE_DIR "/data", other_registry};
  ahead.prefetch_prefab("good/Three");
  ahead.prefetch_prefab("good/Three");  // once on its way, asking again changes nothing
  const auto fetched = ahead.load<eng::Prefab>("good/Three");
  ASSERT_TRUE(fetched);
  EXPECT_EQ(fetched->file, plain->file);
  EXPECT_EQ(fetched->path, plain->path);
  // The two caches hold separate objects, so the parsed contents are compared as text and not by
  // pointer.
  EXPECT_EQ(eng::to_json(fetched->root), eng::to_json(plain->root));
  EXPECT_EQ(ahead.load<eng::Prefab>("good/Three"), fetched);  // cached as any other
  EXPECT_TRUE(ahead.instantiate(*fetched, world));
}

// The shape of a tree, as far as the data sets it: names, flags, transforms, components, fields.
std::string describe(const eng::Node& node, int depth = 0) {
  // The indent is two spaces a level, so A1, two levels below the root, starts with four. Position
  // enters with x and y, scale with x.
  const auto& t = node.transform();
  std::string out = std::string(static_cast<std::size_t>(depth) * 2, ' ') + node.name() +
                    (node.active_self() ? "" : " (inactive)") + " " + node.tag() + " " + std::to_string(node.layer()) +
                    " " + std::to_string(t.local_position().x) + "," + std::to_string(t.local_position().y) + " " +
                    std::to_string(t.local_scale().x);
  for (const auto& c : node.components()) {
    out += " [" + std::string(c->type_name());
    // A component of another type adds its type name alone. References are printed by name or
    // label and not by address, so two trees built separately can give equal texts.
    if (const auto* p = dynamic_cast<const Probe*>(c.get()))
      out += " " + p->label + " " + std::to_string(p->speed) + (p->target ? " ->" + p->target->name() : "") +
             (p->peer ? " =>" + p->peer->label : "");
    out += "]";
  }
  out += "\n";
  // Children follow their parent in index order, so a different order of siblings gives a
  // different text.
  for (std::size_t i = 0; i < node.child_count(); ++i) out += describe(*node.child(i), depth + 1);
  return out;
}

// A build spread over many steps, one node each, gives what a one-go instantiation gives: the same
// tree, the same hooks in the same order, the same problems; until then the scene does not see it.
TEST_F(ResourcesTest, ABuildSpreadOverStepsGivesWhatInstantiatingAtOnceGives) {
  ASSERT_NE(resources.instantiate("good/Main", world), nullptr);  // what "/Main/UI" paths find
  // Makes a prefab from text, without a file or the cache; its problems are told under the name
  // t.json. The text has to be well-formed JSON, since the parse result is dereferenced at once.
  // Mistakes belong in the node data.
  const auto inline_prefab = [](const char* json) {
    auto prefab = std::make_shared<eng::Prefab>();
    prefab->file = "t.json";
    prefab->root = *eng::parse_json(json);
    return eng::AssetPtr<eng::Prefab>(prefab);
  };
  const struct {
    eng::AssetPtr<eng::Prefab> prefab;
    // A lower bound on the calls to advance() that return false; the call that finishes the build
    // is not counted. With 0 a case may finish in its first call.
    int steps;  // at least, one node a step (a nested prefab is one step)
  } cases[] = {
      {resources.load<eng::Prefab>("good/Three"), 2},
      {resources.load<eng::Prefab>("good/Screen"), 1},  // nested prefabs
      {resources.load<eng::Prefab>("good/Hud"), 0},     // paths into the scene
      {inline_prefab(R"({"name": "X", "children": [{"name": "A", "children": [3]}, {"name": "B", "colour": 1}]})"), 2},
      // a scene path into the tree itself
      {inline_prefab(R"({"name": "Self", "components": [{"type": "Probe", "label": "s", "target": {"node": "/Self/A"}}],
                         "children": [{"name": "A"}]})"),
       0},
  };
  for (const auto& [prefab, least] : cases) {
    ASSERT_TRUE(prefab);
    SCOPED_TRACE(prefab->file);
    g_log.clear();
    // The at-once tree hangs under a holder, so its own name stays free among the world's roots
    // for the find() check further down.
    eng::Node& at_once = world.create_node("AtOnce");
    eng::Node* one = resources.instantiate(*prefab, world, &at_once);
    // Taking the report also clears it, so the one checked after the build holds nothing from this
    // instantiation. A prefab with a mistake gives a null root here, and its build must later fail
    // with the same lines.
    const Lines hooks = g_log, report = resources.take_report();
    const std::string tree = one ? describe(*one) : "";

    g_log.clear();
    // Counted after AtOnce is made and before Spread, so the final count is exactly one higher:
    // Spread itself, with the built tree beneath it.
    const std::size_t roots = world.root_count();
    auto build = resources.begin_build(prefab, world);
    ASSERT_NE(build, nullptr);
    int steps = 0;
    // advance() returns true once the build is complete, and even with 0 each call has to make
    // progress. The limit of 1000 turns a build that stands still into a failure instead of an
    // endless loop.
    while (!build->advance(0)) {
      ++steps;
      ASSERT_LT(steps, 1000);
      EXPECT_EQ(world.root_count(), roots) << "the tree being built is out of the scene";
    }
    EXPECT_GE(steps, least) << "one node a step";
    // When the at-once instantiation failed there is no root to ask for a name, so "X" is used,
    // the root's name in the inline prefab with the bad child.
    EXPECT_EQ(world.find(one ? one->name() : "X"), nullptr);
    EXPECT_TRUE(g_log.empty()) << "no component code runs while building";
    EXPECT_TRUE(resources.take_report().empty()) << "problems are told when the tree is instantiated";
    eng::Node& spread = world.create_node("Spread");
    // The parent is given here and not to begin_build(). Hooks run and problems are told within
    // this call, so both can be set against what the at-once run gave.
    eng::Node* built = resources.instantiate(*build, &spread);
    EXPECT_EQ(g_log, hooks);
    EXPECT_EQ(resources.take_report(), report);
    ASSERT_EQ(built != nullptr, one != nullptr);
    if (built) {
      EXPECT_EQ(describe(*built), tree);
    }
    EXPECT_EQ(world.root_count(), roots + 1);
  }
}

TEST_F(ResourcesTest, AnUnfinishedBuildCanBeInstantiatedOrDroppedAndIsUsedOnce) {
  const auto prefab = resources.load<eng::Prefab>("good/Three");
  ASSERT_TRUE(prefab);
  auto build = resources.begin_build(prefab, world);
  // A single call with 0 leaves this prefab of several nodes unfinished; the assertion after it
  // makes sure that the test starts from that state.
  build->advance(0);
  ASSERT_FALSE(build->done());
  // A null parent puts the tree at the top of the world, where find("Root") sees it below.
  eng::Node* root = resources.instantiate(*build, nullptr);  // the rest is built now
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->find("A/A1")->get_component<Probe>()->speed, 7);
  // A build hands its tree over once. The second attempt returns null and reports the reason under
  // the prefab's file name.
  EXPECT_EQ(resources.instantiate(*build, nullptr), nullptr);
  EXPECT_EQ(resources.take_report(), (Lines{"good/Three.json: /: this build was instantiated already"}));
  build.reset();
  EXPECT_EQ(world.find("Root"), root) << "an instantiated tree belongs to the scene";

  // Lets the first tree run its start hooks now. Without this frame they would be logged by the
  // step after the drop, and the log expected to be empty there would not be.
  world.step();
  g_log.clear();
  const std::size_t roots = world.root_count();
  auto dropped = resources.begin_build(prefab, world);
  dropped->advance(0);
  // Dropping the build must take its half-built nodes with it. The step that follows would bring
  // out a hook still waiting to run, and the root count a node left in the scene.
  dropped.reset();
  world.step();
  EXPECT_EQ(world.root_count(), roots);
  EXPECT_TRUE(g_log.empty());
  EXPECT_TRUE(resources.take_report().empty());

  // A World that goes first frees what it was building; the build is then dropped quietly.
  std::unique_ptr<eng::PrefabBuild> outlived;
  {
    // Declared inside the block, after outlived, so the world is destroyed while the unfinished
    // build still exists. The reset that follows must then not touch nodes that are gone.
    eng::World gone;
    outlived = resources.begin_build(prefab, gone);
    outlived->advance(0);
  }
  outlived.reset();
}

TEST_F(ResourcesTest, MalformedNodesInAuthoredData) {
  struct Case {
    const char* json;
    const char* line;
  };
  // Mistakes in the outer text are told under t.json. A nested prefab with no file is reported at
  // the outer "prefab" member, with the inner error in parentheses, while a mistake inside a
  // nested prefab that was found is told under that file's own name and pointer.
  const Case cases[] = {
      {R"({"name": "X", "colour": 1})",
       "t.json: /colour: unknown node member 'colour' (one of: name, active, tag, layer, transform, components, "
       "children, prefab)"},
      {R"({"name": "X", "components": [{"speed": 1}]})",
       "t.json: /components/0/type: expected the component's type name as a string"},
      {R"({"name": "X", "children": [3]})", "t.json: /children/0: expected a node object, found integer"},
      {R"({"name": "X", "children": [{"active": true}]})", "t.json: /children/0: a node needs a \"name\""},
      {R"({"components": []})", "t.json: /: a node needs a \"name\""},
      {R"({"name": "X", "transform": {"pos": [1, 2]}})",
       "t.json: /transform/pos: unknown transform member 'pos' (one of: position, rotation, scale)"},
      {R"({"name": "X", "active": "yes"})", "t.json: /active: expected a boolean, found string"},
      {R"({"name": "X", "children": [{"prefab": "good/Popup", "children": []}]})",
       "t.json: /children/0/children: a nested prefab takes only name, active, tag, layer and transform"},
      {R"({"name": "X", "children": [{"prefab": "good/Missing"}]})",
       "t.json: /children/0/prefab: cannot load prefab 'good/Missing' (good/Missing: /: no prefab file (looked for "
       "good/Missing.json))"},
      {R"({"name": "X", "children": [{"prefab": "bad/UnknownField"}]})",
       "bad/UnknownField.json: /components/0/sped: Probe has no field 'sped'; did you mean 'speed'? (one of: enabled, "
       "speed, ratio, label, offset, tint, mood, numbers, target, peer, onDone)"},
      {R"({"name": "X", "components": [{"type": "Probe", "tint": {"sprite": "a"}}]})",
       "t.json: /components/0/tint/sprite: unknown colour component 'sprite'"},
  };
  for (const auto& c : cases) {
    // Each case is a Prefab filled in by hand and passed to instantiate() directly, so no path is
    // looked up for the outer text.
    eng::Prefab prefab;
    prefab.file = "t.json";
    prefab.root = *eng::parse_json(c.json);
    EXPECT_EQ(resources.instantiate(prefab, world), nullptr) << c.json;
    EXPECT_EQ(resources.take_report(), (Lines{c.line})) << c.json;
    EXPECT_EQ(world.root_count(), 0u);
    EXPECT_TRUE(g_log.empty()) << c.json;
  }
}

TEST_F(ResourcesTest, ConfigurationAssetsAndExistence) {
  auto config = resources.load_json("good/Config");
  ASSERT_TRUE(config);
  EXPECT_EQ(eng::to_json(*config), R"({"runningMode":0,"levelCount":40,"levelStart":1,"levelPerChapter":5})");
  EXPECT_FALSE(resources.load_json("good/Nope"));
  EXPECT_FALSE(resources.load_json("../etc/passwd"));
  EXPECT_FALSE(resources.load_json("bad/Malformed"));
  // The three failures gather in the report in the order of the calls. A missing file is named
  // with its extension here, "good/Nope.json", where instantiate() gives the bare path
  // "good/Nope".
  EXPECT_EQ(resources.take_report(),
            (Lines{
                "good/Nope.json: /: no such file",
                "../etc/passwd: /: '..' segments are refused",
                "bad/Malformed.json: /: line 3, column 18: unexpected '}'; expected '[', '{', or a literal",
            }));
  EXPECT_TRUE(resources.exists("prefab", "good/Three"));
  EXPECT_FALSE(resources.exists("prefab", "good/Nope"));
  // Resolved, this path would lead to the existing Three; the '..' segment rules it out all the
  // same.
  EXPECT_FALSE(resources.exists("prefab", "good/../good/Three"));
  EXPECT_FALSE(resources.exists("sprite", "good/Three"));  // no such kind
}

TEST_F(ResourcesTest, ValidateAllListsEveryProblemOnceAndRunsNoComponent) {
  // The problems are handed back as the result and not left in the report, as the last check
  // shows. They come in the order of the file names, and the prefabs under good/ add none.
  const Lines lines = resources.validate_all();
  EXPECT_EQ(
      lines,
      (Lines{
          "bad/Malformed.json: /: line 3, column 18: unexpected '}'; expected '[', '{', or a literal",
          "bad/MissingComponent.json: /components/0/peer: node 'Empty' has no component of the field's type",
          "bad/MissingNode.json: /children/0/components/0/target/node: no node at path 'Nope/Z'",
          // Texts from the content never split a problem over lines.
          "bad/NewlineInPath.json: /children/0/components/0/target/node: no node at path "
          "'Two\\nLines\\tand\\u0001'",
          "bad/SelfNest.json: /children/0/children/0/prefab: prefab 'bad/SelfNest' contains itself",
          "bad/UnknownField.json: /components/0/sped: Probe has no field 'sped'; did you mean 'speed'? (one of: "
          "enabled, speed, ratio, label, offset, tint, mood, numbers, target, peer, onDone)",
          "bad/UnknownMethod.json: /components/0/onDone/0/method: Probe has no method 'Jump'",
          "bad/UnknownType.json: /children/0/components/1/type: unknown component type 'Nope' (one of: Other, Probe)",
          "bad/WrongType.json: /components/1/speed: expected an integer, found string",
      }));
  EXPECT_TRUE(g_log.empty()) << ::testing::PrintToString(g_log);  // good/Hud found /Main/UI in good/Main
  EXPECT_TRUE(resources.take_report().empty());
}

}  // namespace

namespace {

// A component that cannot work without its target: the field is marked required.
struct Needy : eng::Component {
  eng::Ref<eng::Node> target;
  int speed = 0;
};

// Has a folder and a registry of its own. validate_all() goes through the folder, so a broken
// prefab added there also needs its line in the expected list.
class RequiredFieldTest : public ::testing::Test {
 protected:
  RequiredFieldTest() {
    // The mark applies to target alone. speed carries none, so a prefab may leave it out and the
    // field keeps its default 0.
    registry.add<Needy>("Needy").field("target", &Needy::target, eng::required).field("speed", &Needy::speed);
  }
  eng::Registry registry;
  eng::Resources resources{DRAVIK_FIXTURE_DIR "/required", registry};
  eng::World world;
};

TEST_F(RequiredFieldTest, ALeftOutOrNullRequiredFieldIsALoadErrorWithItsPlace) {
  struct Case {
    const char* path;
    const char* line;  // "" when it loads
  };
  // Left out and null are told apart in the message, though both leave the component without a
  // target. Deep has the same mistake one level down, which puts /children/0 in front of the
  // pointer.
  const Case cases[] = {
      {"LeftOut", "LeftOut.json: /components/0/target: Needy needs 'target': it is required and was left out"},
      {"Null", "Null.json: /components/0/target: Needy needs 'target': it is required and was null"},
      {"Deep", "Deep.json: /children/0/components/0/target: Needy needs 'target': it is required and was left out"},
      {"Given", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    eng::Node* root = resources.instantiate(c.path, world);
    if (*c.line) {
      EXPECT_EQ(root, nullptr);
      EXPECT_EQ(resources.take_report(), (Lines{c.line}));
    } else {
      ASSERT_NE(root, nullptr);
      // A required reference is resolved like an ordinary one: it points to the child A of the
      // tree just built.
      EXPECT_EQ(root->get_component<Needy>()->target.get(), root->find("A"));
      EXPECT_TRUE(resources.take_report().empty());
    }
  }
  // validate sees the same problems, each once, and the good prefab none.
  EXPECT_EQ(resources.validate_all(),
            (Lines{"Deep.json: /children/0/components/0/target: Needy needs 'target': it is required and was left out",
                   "LeftOut.json: /components/0/target: Needy needs 'target': it is required and was left out",
                   "Null.json: /components/0/target: Needy needs 'target': it is required and was null"}));
}

}  // namespace
