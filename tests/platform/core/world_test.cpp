/*
 * Drives small worlds step by step and compares what happened with exact sequences or frame
 * numbers. The first tests cover the life cycle of nodes and components, expired references and
 * the check hook, sibling order and systems that remove themselves. The rest rely on the headless
 * clock, which advances a sixtieth of a second per step, so that a delay in seconds maps to a
 * known frame for routines and invokes. Most of them end by deactivating or destroying a host and
 * checking that its pending work stops.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Check.h"
#include "platform/core/World.h"

namespace {

using eng::Component;
using eng::Node;
using eng::World;

// Records every life-cycle call with its node name, so tests can compare whole sequences.
struct Recorder : Component {
  // The log belongs to the test and must outlive the component, whose disable and destroy hooks
  // still write to it. Updates are counted and not logged, so the sequences hold only life-cycle
  // changes.
  std::vector<std::string>* log = nullptr;
  explicit Recorder(std::vector<std::string>* l) : log(l) {}
  std::string who() const { return node().name(); }
  void awake() override { log->push_back(who() + ".awake"); }
  void on_enable() override { log->push_back(who() + ".enable"); }
  void start() override { log->push_back(who() + ".start"); }
  void update() override { ++updates; }
  void on_disable() override { log->push_back(who() + ".disable"); }
  void on_destroy() override { log->push_back(who() + ".destroy"); }
  void on_application_pause(bool p) override { log->push_back(who() + (p ? ".pause" : ".resume")); }
  int updates = 0;
};

TEST(World, LifecycleOrderOnCreateActivateAndDestroy) {
  World world;
  std::vector<std::string> log;
  Node& root = world.create_node("A");
  Node& child = root.create_child("B");
  child.set_active(false);
  root.add_component<Recorder>(&log);
  child.add_component<Recorder>(&log);
  // B's component was added under an inactive node, so it has not even awoken yet.
  EXPECT_EQ(log, (std::vector<std::string>{"A.awake", "A.enable"}));

  world.step();  // frame 0: the start-up resume report, then the first frame
  EXPECT_EQ(log, (std::vector<std::string>{"A.awake", "A.enable", "A.resume", "A.start"}));
  log.clear();

  child.set_active(true);
  EXPECT_EQ(log, (std::vector<std::string>{"B.awake", "B.enable"}));
  log.clear();
  root.set_active(false);
  // Deactivating the parent disables the child too, parent first, although B's own active flag is
  // not changed.
  EXPECT_EQ(log, (std::vector<std::string>{"A.disable", "B.disable"}));
  log.clear();
  root.set_active(true);
  world.destroy(root);
  EXPECT_EQ(log, (std::vector<std::string>{"A.enable", "B.enable"}));
  log.clear();
  ASSERT_NE(world.find("A/B"), nullptr);  // still there until the end of the frame
  world.step();
  // B became active after the first frame's starts, so its start is still due and runs before the
  // end-of-frame destruction. A has started already and does not start again when reactivated.
  EXPECT_EQ(log, (std::vector<std::string>{"B.start", "A.disable", "A.destroy", "B.disable", "B.destroy"}));
  EXPECT_EQ(world.find("A"), nullptr);
}

// A component destroyed before its first frame leaves the start queue with it (it was once started
// from freed memory on the next frame).
TEST(World, AComponentDestroyedBeforeItsFirstFrameNeverStarts) {
  std::vector<std::string> log;  // outlives the world, whose teardown still logs
  World world;
  // The component awakes and is queued for its start as soon as it is added, then is destroyed
  // before any step can run that queue.
  world.destroy_immediate(world.create_node("Gone").add_component<Recorder>(&log).node());
  world.add_system(eng::Phase::Systems, [&log](World& w) {
    // The system runs in every frame, so this limits the late node to the first one.
    if (w.frame_count() != 0) return;
    Node& late = w.create_node("Late");  // after this frame's starts ran, destroyed at its end
    late.add_component<Recorder>(&log);
    w.destroy(late);
  });
  world.create_node("Kept").add_component<Recorder>(&log);
  world.step();
  // The second step is the one that would start "Late" if its queue entry had survived it.
  world.step();
  EXPECT_EQ(log, (std::vector<std::string>{"Gone.awake", "Gone.enable", "Gone.disable", "Gone.destroy", "Kept.awake",
                                           "Kept.enable", "Kept.resume", "Kept.start", "Late.awake", "Late.enable",
                                           "Late.disable", "Late.destroy"}));
}

TEST(Ref, DereferencingAnExpiredRefStopsALoudBuild) {
  if (!eng::checks_are_loud()) GTEST_SKIP() << "a failed check does not stop this build";
  World world;
  const eng::Ref<Node> ref = world.create_node("Gone").ref();
  world.destroy_immediate(*ref);
  // get() reports the expired object as null without failing a check; the arrow operator below
  // does fail one.
  EXPECT_EQ(ref.get(), nullptr);
#if GTEST_HAS_DEATH_TEST
  EXPECT_DEATH((void)ref->name(), "Ref dereferenced after its object was destroyed");
#else
  GTEST_SKIP() << "no death tests on this platform (they need fork)";
#endif
}

// Every build tells the check hook, the quiet ones included.
TEST(Check, AFailedCheckTellsTheHookWithItsPlaceAndIsFalse) {
  // The hook lambda captures nothing, so it can only reach a list with static storage. A static
  // list survives a repeated run of the test, hence the clear.
  static std::vector<std::string> told;
  told.clear();
  const eng::CheckHook previous = eng::set_check_hook([](const eng::CheckFailure& f) {
    // The source position is reduced to whether it is positive, which gives the trailing 1 in the
    // expected texts and keeps them valid when code moves.
    told.push_back(std::string(f.message) + " (" + f.condition + ") " + std::to_string(f.line > 0));
  });
  World world;
  const eng::Ref<Node> ref = world.create_node("Gone").ref();
  world.destroy_immediate(*ref);
  const int* none = nullptr;
  const int one = 1;
  EXPECT_FALSE(ENG_CHECK(none, "none is never set"));
  EXPECT_TRUE(ENG_CHECK(&one, "one is set"));
  EXPECT_EQ(ref.operator->(), nullptr) << "the check's safe value";
  // The previous hook is put back before the last comparison, so later tests do not write into
  // this list.
  eng::set_check_hook(previous);
  EXPECT_EQ(told, (std::vector<std::string>{
                      "none is never set (none) 1",
                      "Ref dereferenced after its object was destroyed: test it (or use get()) first (object) 1"}));
}

TEST(World, LastSiblingKeepsTheNodeItsStateAndTheOthersOrder) {
  World world;
  Node& parent = world.create_node("P");
  Node& a = parent.create_child("A");
  parent.create_child("B");
  parent.create_child("C");
  a.set_active(false);
  a.transform().set_local_position({1, 2, 0});
  a.set_as_last_sibling();
  std::string order;
  for (std::size_t i = 0; i < parent.child_count(); ++i) order += parent.child(i)->name();
  EXPECT_EQ(order, "BCA");
  EXPECT_EQ(a.sibling_index(), 2u);
  EXPECT_FALSE(a.active_self());
  EXPECT_EQ(a.transform().local_position().y, 2.0f);
  Node& root = world.create_node("R");
  // P was created before R, so moving P last among the scene roots swaps their indices to 1 and 0.
  parent.set_as_last_sibling();  // scene roots too
  EXPECT_EQ(parent.sibling_index(), 1u);
  EXPECT_EQ(root.sibling_index(), 0u);
}

TEST(World, SystemsRemovedDuringAPhaseStopAtOnceAndTheRestStillRun) {
  World world;
  std::string ran;
  int b = 0;
  // The lambda refers to `a` inside the initialiser of `a`. That works because the reference is
  // read only when the system runs in step(), after the id has been stored; `b` is likewise
  // assigned before the first step.
  const int a = world.add_system(eng::Phase::BeforeUpdate, [&](World& w) {
    ran += "a";
    w.remove_system(a);  // itself
    w.remove_system(b);  // and the next one, before its turn
  });
  b = world.add_system(eng::Phase::BeforeUpdate, [&](World&) { ran += "b"; });
  world.add_system(eng::Phase::BeforeUpdate, [&](World&) { ran += "c"; });
  world.step();
  world.step();
  // The first step runs a and then c, since b is removed before its turn; the second runs c alone.
  EXPECT_EQ(ran, "acc");
}

TEST(World, HeadlessClockIsExactAndFixedStepsCatchUp) {
  World world;
  struct Fixed : Component {
    int steps = 0;
    void fixed_update() override { ++steps; }
  };
  auto& f = world.create_node("F").add_component<Fixed>();
  for (int i = 0; i < 31; ++i) world.step();
  // The first step is frame 0, so 31 steps end on frame 30, and 30 sixtieths are 0.5 seconds. The
  // time is compared without a tolerance, so a clock that gathered rounding errors would fail
  // here.
  EXPECT_EQ(world.frame_count(), 30);
  EXPECT_EQ(world.time(), 0.5);
  EXPECT_EQ(f.steps, 25);  // 0.02 ... 0.5: the step at time 0 runs before the component has started
}

// The routine holds plain pointers to the test's locals, so these must stay alive until it
// finishes or is dropped.
eng::Routine WaitThenMark(int* marks, std::vector<std::int64_t>* frames, World* w, double seconds) {
  co_await eng::WaitSeconds{seconds};
  ++*marks;
  frames->push_back(w->frame_count());
}

TEST(Routine, HalfSecondWaitEndsOnFrame30AndZeroDelayWaitsAFrame) {
  World world;
  Node& n = world.create_node("N");
  auto& host = n.add_component<Component>();
  int marks = 0;
  std::vector<std::int64_t> frames;
  host.start_routine(WaitThenMark(&marks, &frames, &world, 0.5));
  host.start_routine(WaitThenMark(&marks, &frames, &world, 0.0));
  EXPECT_EQ(marks, 0);  // nothing runs before the first wait is over
  world.run_until(1.0);
  // Half a second at 60 frames a second is 30 frames. The zero wait ends in frame 0, the first
  // step after the routine was started.
  EXPECT_EQ(frames, (std::vector<std::int64_t>{0, 30}));
}

TEST(Routine, DeactivationDropsRoutinesAndDisablingKeepsThem) {
  World world;
  Node& n = world.create_node("N");
  auto& host = n.add_component<Component>();
  int marks = 0;
  std::vector<std::int64_t> frames;
  host.start_routine(WaitThenMark(&marks, &frames, &world, 0.1));
  // Disabling the component does not suspend its routine: the 0.1 second wait still ends and marks
  // once.
  host.set_enabled(false);
  world.run_until(0.2);
  EXPECT_EQ(marks, 1);

  host.start_routine(WaitThenMark(&marks, &frames, &world, 0.1));
  // Switching the node off drops the routine for good. Activating it again right away does not
  // bring it back, so marks stays at 1.
  n.set_active(false);
  n.set_active(true);
  world.run_until(0.5);
  EXPECT_EQ(marks, 1);
  EXPECT_EQ(host.routine_count(), 0u);

  n.set_active(false);
  // An inactive host accepts no routine; the caller gets back a handle that is not running.
  EXPECT_FALSE(host.start_routine(WaitThenMark(&marks, &frames, &world, 0.0)).running());
}

eng::Routine MarkAfterFrames(std::vector<std::int64_t>* frames, World* w, std::int64_t count) {
  co_await eng::WaitFrames{count};
  frames->push_back(w->frame_count());
}

// The condition's captures (a shared answer) must live exactly as long as the wait.
eng::Routine WaitForAnswerThenChild(std::shared_ptr<bool> answer, std::vector<std::int64_t>* frames, World* w) {
  // The condition holds its own copy of the shared pointer, which lets the test observe through
  // use_count() when the wait lets go of it.
  eng::WaitUntil answered{[answer] { return *answer; }};
  co_await answered;
  frames->push_back(w->frame_count());
  auto child = MarkAfterFrames(frames, w, 2);
  co_await child;
  frames->push_back(w->frame_count());
}

TEST(Routine, ConditionWaitsAndChildRoutinesResumeOnTheirFrameAndReleaseTheirCaptures) {
  World world;
  auto& host = world.create_node("N").add_component<Component>();
  auto answer = std::make_shared<bool>(false);
  std::vector<std::int64_t> frames;
  world.step();  // frame 0
  host.start_routine(WaitForAnswerThenChild(answer, &frames, &world));
  EXPECT_EQ(answer.use_count(), 3);  // ours, the routine's parameter and the condition's copy
  world.step();
  world.step();
  EXPECT_TRUE(frames.empty());
  *answer = true;
  world.step();                      // frame 3: the condition holds
  // The local `answered` is still in scope inside the suspended routine, so a count of 2 shows
  // that finishing the wait released the condition, not the end of the routine.
  EXPECT_EQ(answer.use_count(), 2);  // the condition is gone with its wait
  for (int i = 0; i < 5; ++i) world.step();
  // The child starts at frame 3 and waits two frames; its parent resumes on the frame after it ends.
  EXPECT_EQ(frames, (std::vector<std::int64_t>{3, 5, 6}));
  // The finished routine's frame has been destroyed, and its parameter copy of the pointer with
  // it.
  EXPECT_EQ(answer.use_count(), 1);
  EXPECT_EQ(host.routine_count(), 0u);
}

// The host is switched off from inside its own routine, so the coroutine frame must survive until
// the next suspension. The first increment therefore happens and the second must not.
eng::Routine StopsOwnHost(Component* host, int* after) {
  co_await eng::NextFrame{};
  host->node().set_active(false);  // drops this very routine; it must not run on
  ++*after;
  co_await eng::NextFrame{};
  ++*after;
}

TEST(Routine, RoutineThatDeactivatesItsHostFinishesItsStepOnly) {
  World world;
  auto& host = world.create_node("N").add_component<Component>();
  int after = 0;
  host.start_routine(StopsOwnHost(&host, &after));
  // This covers about a dozen frames, enough for the second increment to show up if the routine
  // were resumed.
  world.run_until(0.2);
  EXPECT_EQ(after, 1);
}

TEST(Invoke, CallsRegisteredMethodAndStopsWithHost) {
  World world;
  struct Counter : Component {
    int calls = 0;
  };
  eng::ComponentType type{"Counter", {}};
  // The cast to Counter holds because this type description is given only to a Counter.
  type.methods["Tick"] = [](Component& c, const eng::Value&) {
    ++static_cast<Counter&>(c).calls;
    return eng::CallResult{};
  };
  Node& n = world.create_node("N");
  auto& c = n.add_component<Counter>();
  c.set_type(&type);
  c.invoke_repeating("Tick", 0.1, 0.1);
  // No method of this name is registered. The failed invoke raises the world's error count by one
  // and leaves the repeating call alone.
  c.invoke("Missing", 0.0);
  world.run_until(0.35);
  // Ticks fall due at 0.1, 0.2 and 0.3 seconds; the next, at 0.4, lies beyond the 0.35 run so far.
  EXPECT_EQ(c.calls, 3);
  EXPECT_EQ(world.error_count(), 1u);
  n.set_active(false);
  world.run_until(1.0);
  EXPECT_EQ(c.calls, 3);
}

// Code schedules its own member functions: no registry, no name to mistype.
TEST(Invoke, MemberFunctionsRunOnTheirFramesAndCancelByTheSameFunction) {
  struct Clock : Component {
    std::vector<std::string> log;
    void Tick() { log.push_back("tick " + std::to_string(world().frame_count())); }
    void Ring() { log.push_back("ring " + std::to_string(world().frame_count())); }
  };
  World world;
  Node& n = world.create_node("N");
  auto& c = n.add_component<Clock>();
  c.invoke_repeating(&Clock::Tick, 0.5, 0.5);
  c.invoke(&Clock::Ring, 0.25);
  c.invoke(&Clock::Ring, 2.0);
  c.cancel_invoke("Tick");  // a name cancels only invokes by name
  world.run_until(1.01);
  // At 60 frames a second, 0.25 s is frame 15, 0.5 s is frame 30 and 1.0 s is frame 60. Running to
  // 1.01 makes sure frame 60 is included, and both ticks appear although "Tick" was cancelled by
  // name.
  EXPECT_EQ(c.log, (std::vector<std::string>{"ring 15", "tick 30", "tick 60"}));
  c.cancel_invoke(&Clock::Tick);
  // The third tick would have come at 1.5 seconds, so reaching 1.6 with the log unchanged proves
  // the cancellation.
  world.run_until(1.6);
  EXPECT_EQ(c.log.size(), 3u);
  EXPECT_TRUE(c.is_invoking()) << "the second ring is still due";
  n.set_active(false);
  // The run passes 2.0 seconds, when the second ring would have sounded had the node stayed
  // active.
  world.run_until(3.0);
  EXPECT_EQ(c.log.size(), 3u) << "invokes stop with their host";
  EXPECT_EQ(world.error_count(), 0u);
}

}  // namespace
