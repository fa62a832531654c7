// The tree's rules for changes made while the engine walks it (see the top of Node.h), one test a rule.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/World.h"

namespace {

using eng::Component;
using eng::Node;
using eng::World;
using Log = std::vector<std::string>;

// Logs its hooks by node name and runs what a test gives it in any of them.
struct Hooked : Component {
  Log* log;
  std::function<void(Hooked&)> on_awake, on_enabled, on_disabled, on_update;
  explicit Hooked(Log* l) : log(l) {}
  std::string who() const { return node().name(); }
  void awake() override { hook(".awake", on_awake); }
  void on_enable() override { hook(".enable", on_enabled); }
  void start() override { log->push_back(who() + ".start"); }
  void update() override { hook(".update", on_update); }
  void on_disable() override { hook(".disable", on_disabled); }
  void on_destroy() override { log->push_back(who() + ".destroy"); }
  // The entry is logged before the callback runs, so whatever the callback triggers appears after
  // it in the log.
  void hook(const char* what, const std::function<void(Hooked&)>& fn) {
    log->push_back(who() + what);
    if (fn) fn(*this);
  }
};

// An inactive parent P with children A, B, C, each with a Hooked component (none awoken yet).
struct Family {
  Log log;  // outlives the world, whose teardown still logs
  World world;
  // Members initialise in declaration order, so the world must come before P and P before its
  // children. P is made inactive before a child exists, which keeps add_component from awaking
  // anything until a test activates P.
  Node& p = inactive_root();
  Hooked& a = child("A");
  Hooked& b = child("B");
  Hooked& c = child("C");
  Node& inactive_root() {
    Node& n = world.create_node("P");
    n.set_active(false);
    return n;
  }
  Hooked& child(const char* name) { return p.create_child(name).add_component<Hooked>(&log); }
  std::string order() const {
    std::string s;
    for (std::size_t i = 0; i < p.child_count(); ++i) s += p.child(i)->name();
    return s;
  }
};

// A moves to the end while P's children are being walked. A walk by plain index would then step
// over B, which slid into A's place, and meet A a second time.
TEST(TreeRules, ActivationVisitsAChildThatMovesItselfLastOnceAndItsNextSiblingToo) {
  Family f;
  f.a.on_awake = [](Hooked& h) { h.node().set_as_last_sibling(); };
  f.p.set_active(true);
  EXPECT_EQ(f.order(), "BCA");
  EXPECT_EQ(f.log, (Log{"A.awake", "A.enable", "B.awake", "B.enable", "C.awake", "C.enable"}));
  for (Hooked* h : {&f.a, &f.b, &f.c}) EXPECT_TRUE(h->node().active_in_hierarchy()) << h->who();
}

// B leaves the activated subtree before its turn. Its new parent is inactive, so it must stay
// unawoken, and its departure must not make the walk miss C.
TEST(TreeRules, ActivationLeavesAChildAHookMovedUnderAnInactiveNode) {
  Family f;
  Node& shelf = f.world.create_node("Shelf");
  shelf.set_active(false);
  f.a.on_awake = [&](Hooked&) { f.b.node().set_parent(&shelf); };
  f.p.set_active(true);
  EXPECT_EQ(f.log, (Log{"A.awake", "A.enable", "C.awake", "C.enable"}));
  EXPECT_FALSE(f.b.awoken());
}

// P already counts as active inside A's awake, so D awakes and enables as soon as its component is
// added, between A's two hooks. The walk must not awake it again later.
TEST(TreeRules, ActivationAwakesAChildAHookCreatesOnce) {
  Family f;
  f.a.on_awake = [&](Hooked&) { f.child("D"); };
  f.p.set_active(true);
  EXPECT_EQ(f.log, (Log{"A.awake", "D.awake", "D.enable", "A.enable", "B.awake", "B.enable", "C.awake", "C.enable"}));
}

// P is inactive again by the time A's awake returns, so A is not enabled and B and C are not
// reached.
TEST(TreeRules, ActivationStopsBelowANodeAHookDeactivates) {
  Family f;
  f.a.on_awake = [&](Hooked&) { f.p.set_active(false); };
  f.p.set_active(true);
  EXPECT_EQ(f.log, (Log{"A.awake"}));
  EXPECT_FALSE(f.b.awoken());
  f.log.clear();
  // Without the callback the second activation can run through. A goes straight to enable, because
  // awake runs once in a component's life.
  f.a.on_awake = nullptr;
  f.p.set_active(true);  // the next activation finishes the job
  EXPECT_EQ(f.log, (Log{"A.enable", "B.awake", "B.enable", "C.awake", "C.enable"}));
}

// Destruction inside a hook has two parts: the node can no longer be found at once, but its memory
// stays until the walk has unwound. A has no disable entry because it was never enabled.
TEST(TreeRules, ActivationStopsBelowANodeAHookDestroysAtOnceAndFreesItAfterTheWalk) {
  Family f;
  f.a.on_awake = [&](Hooked&) {
    f.world.destroy_immediate(f.p);
    f.log.push_back(f.world.find("P") ? "P still found" : "P gone");
  };
  f.p.set_active(true);
  EXPECT_EQ(f.log, (Log{"A.awake", "P gone", "A.destroy"}))
      << "freed once the activation returned; B and C, never awoken, get no destroy hook";
  EXPECT_EQ(f.world.root_count(), 0u);
}

// The same reordering hazard as in activation, here for the walk that disables.
TEST(TreeRules, DeactivationDisablesAChildThatMovesItselfLastOnceAndItsNextSiblingToo) {
  Family f;
  f.p.set_active(true);
  f.log.clear();
  f.a.on_disabled = [](Hooked& h) { h.node().set_as_last_sibling(); };
  f.p.set_active(false);
  EXPECT_EQ(f.log, (Log{"A.disable", "B.disable", "C.disable"}));
  for (Hooked* h : {&f.a, &f.b, &f.c}) EXPECT_FALSE(h->is_active_and_enabled()) << h->who();
}

// The nested activation wins: A is enabled again and the outer deactivation stops there, so B and
// C are never disabled and log nothing.
TEST(TreeRules, DeactivationEndsWhenAHookActivatesTheNodeAgain) {
  Family f;
  f.p.set_active(true);
  f.log.clear();
  bool once = true;
  f.a.on_disabled = [&](Hooked&) {
    if (std::exchange(once, false)) f.p.set_active(true);
  };
  f.p.set_active(false);
  EXPECT_EQ(f.log, (Log{"A.disable", "A.enable"}));
  EXPECT_TRUE(f.p.active_self());
  for (Hooked* h : {&f.a, &f.b, &f.c}) EXPECT_TRUE(h->is_active_and_enabled()) << h->who();
}

// Disabling takes effect inside the call, so C.disable lands between the two updates and C loses
// its turn in this frame.
TEST(TreeRules, UpdateSkipsAComponentDisabledEarlierInTheSameFrame) {
  Family f;
  f.p.set_active(true);
  f.world.step();
  f.log.clear();
  f.a.on_update = [&](Hooked&) { f.c.set_enabled(false); };
  f.world.step();
  EXPECT_EQ(f.log, (Log{"A.update", "C.disable", "B.update"}));
}

TEST(TreeRules, UpdateStartsAComponentEnabledDuringItOnTheNextFrame) {
  Family f;
  // Disabled before P is activated, C awakes without being enabled, so the first step does not
  // start it.
  f.c.set_enabled(false);
  f.p.set_active(true);
  f.world.step();
  f.log.clear();
  f.a.on_update = [&](Hooked&) { f.c.set_enabled(true); };
  f.world.step();
  EXPECT_EQ(f.log, (Log{"A.update", "C.enable", "B.update"}));
  f.a.on_update = nullptr;
  f.log.clear();
  f.world.step();
  // Starts run ahead of the frame's updates, so C.start comes first although C is last among the
  // siblings.
  EXPECT_EQ(f.log, (Log{"C.start", "A.update", "B.update", "C.update"}));
}

TEST(TreeRules, DestroyedNodesRunUntilTheEndOfTheFrameAndAreDestroyedThere) {
  Family f;
  f.p.set_active(true);
  f.world.step();
  f.log.clear();
  // destroy() only marks the node: B still gets its update in this frame, and its disable and
  // destroy hooks wait until C has updated too.
  f.a.on_update = [&](Hooked&) { f.world.destroy(f.b.node()); };
  f.world.step();
  EXPECT_EQ(f.log, (Log{"A.update", "B.update", "C.update", "B.disable", "B.destroy"}));
  EXPECT_EQ(f.order(), "AC");
}

// Destroying a node at once from its own update once freed it under the running update.
TEST(TreeRules, ANodeDestroyedAtOnceFromItsOwnUpdateLeavesTheSceneAndIsFreedAtTheEndOfTheFrame) {
  Family f;
  f.p.set_active(true);
  f.world.step();
  f.log.clear();
  // The callback still reads the node's name after destroying it, which works only because the
  // memory is kept until the end of the frame. B.disable is logged at once, while B.destroy
  // follows C.update.
  f.b.on_update = [&](Hooked& h) {
    f.world.destroy_immediate(h.node());
    h.log->push_back(h.who() + (f.world.find("P/B") ? " found" : " gone from the scene"));
  };
  f.world.step();
  EXPECT_EQ(f.log, (Log{"A.update", "B.update", "B.disable", "B gone from the scene", "C.update", "B.destroy"}));
  f.log.clear();
  f.world.step();
  EXPECT_EQ(f.log, (Log{"A.update", "C.update"}));
}

TEST(TreeRules, ARoutineThatDestroysItsHostAtOnceFinishesItsStep) {
  Family f;
  f.p.set_active(true);
  bool finished_step = false;
  // The coroutine reaches its captures through the lambda object, so the lambda is kept in a local
  // that lives as long as the routine can resume.
  auto routine = [&]() -> eng::Routine {
    co_await eng::NextFrame{};
    f.world.destroy_immediate(f.a.node());
    finished_step = true;
    co_await eng::NextFrame{};
    ADD_FAILURE() << "a routine of a destroyed host never resumes";
  };
  f.a.start_routine(routine());
  f.world.step();
  f.world.step();
  EXPECT_TRUE(finished_step);
  EXPECT_EQ(f.order(), "BC");
  // One more step gives a routine that was wrongly kept the chance to resume and report the
  // failure.
  f.world.step();
}

// With no hook or update on the stack there is nothing to protect, so both hooks run before the
// call returns.
TEST(TreeRules, ImmediateDestructionOutsideAnyHookIsImmediate) {
  Family f;
  f.p.set_active(true);
  f.log.clear();
  f.world.destroy_immediate(f.b.node());
  EXPECT_EQ(f.log, (Log{"B.disable", "B.destroy"}));
  EXPECT_EQ(f.order(), "AC");
}

}  // namespace
