/*
 * Exercises the typed event bus through small listeners that append their names to a log, so the
 * order and number of calls can be compared as a list of strings. The list tests are table driven:
 * a row changes the subscriptions, or installs a callback that changes them in the middle of a
 * call, and the log is then matched with the expected one. A subscription lasts as long as its
 * eng::Connection, so listeners keep theirs in a vector and dropping one unsubscribes. Later tests
 * fetch events through an eng::World to check component lifetime and the records a dispatch sends
 * to the tracer.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/foundation/GameContext.h"
#include "game/foundation/Signals.h"
#include "game/foundation/ZintEvents.h"
#include "platform/core/World.h"
#include "support/RecordingTracer.h"

namespace {

using namespace Quorvel::Dravik;

// The gameplay folder owns these enumerations; the bus only needs their stored integers.
constexpr auto kClipPass = static_cast<ClipType>(1);
constexpr auto kClipFail = static_cast<ClipType>(2);
constexpr auto kBarFail = static_cast<ProgressBarItemType>(2);

// Private event types so tests never share handler lists with each other.
struct Ev0 : AZintEvent<> {};
struct Ev1 : AZintEvent<int> {};
struct Ev2 : AZintEvent<int, ClipType> {};

// Tests build it as {"a", &log, {}}: the third initialiser is an empty `during`, and `connections`
// starts empty. The log is borrowed and must outlive the listener.
struct Listener {
  std::string name;
  std::vector<std::string>* log;
  std::function<void()> during;              // what this listener does while it is being called
  std::vector<eng::Connection> connections;  // what it holds, oldest first
  void On() {
    // The name is logged before `during` runs, so a dispatch nested inside it logs after this
    // entry.
    log->push_back(name);
    // An empty std::function throws when called, hence the check for listeners that have nothing
    // extra to do.
    if (during) during();
  }
  void OnOther() { log->push_back(name + ".other"); }
  void OnInt(int v) { log->push_back(name + ":" + std::to_string(v)); }
  void OnPair(int v, ClipType t) { log->push_back(name + ":" + std::to_string(v) + "/" + std::to_string(int(t))); }
  void OnConst() const { log->push_back(name + ".const"); }
};

struct Base {
  virtual ~Base() = default;
  int calls = 0;
  void Hit() { ++calls; }
};
struct Other {
  int x = 0;
};
struct Derived : Other, Base {};

// Subscribes `l` and keeps the connection with it; Leave releases its newest one.
template <auto Method = &Listener::On, class Event>
void Listen(Event& e, Listener& l) {
  // The returned connection has to be stored, since destroying it ends the subscription. Method
  // comes first in the template list so that a caller can name it and still have Event deduced.
  l.connections.push_back(e.template AddListener<Method>(&l));
}
void Leave(Listener& l) {
  // The check makes a repeated Leave a no-op. Handlers rely on this when `during` calls Leave
  // again on a later dispatch, after the connection has already gone.
  if (!l.connections.empty()) l.connections.pop_back();
}

// A free function has no receiver to carry a log, so it writes through this pointer, which must be
// set before FreeHandler is dispatched.
std::vector<std::string>* g_free_log = nullptr;
void FreeHandler(int v) { g_free_log->push_back("free:" + std::to_string(v)); }

TEST(Signals, OneInstancePerTypeAndDistinctAcrossTypes) {
  eng::World world;
  EXPECT_EQ(&Signals::Get<WinEvent>(world), &Signals::Get<WinEvent>(world));
  // The two events have unrelated static types, so both are cast to their common base to make the
  // addresses comparable.
  EXPECT_NE(static_cast<IZintEvent*>(&Signals::Get<WinEvent>(world)),
            static_cast<IZintEvent*>(&Signals::Get<LoseEvent>(world)));
  // Fetching an event nobody has subscribed to still yields a usable object, with a count of zero.
  EXPECT_EQ(Signals::Get<StartAnimationEvent>(world).ListenerCount(), 0);
}

TEST(Handler, EqualityByReceiverAndFunctionAcrossRebuiltHandlers) {
  std::vector<std::string> log;
  Listener a{"a", &log, {}}, b{"b", &log, {}};
  using H = ZintHandler<>;
  // Each Bind builds a separate handler object, so equality has to come from the receiver and the
  // bound function together; changing either one, as in the next two checks, makes the handlers
  // differ.
  EXPECT_EQ(H::Bind<&Listener::On>(&a), H::Bind<&Listener::On>(&a));
  EXPECT_NE(H::Bind<&Listener::On>(&a), H::Bind<&Listener::On>(&b));
  EXPECT_NE(H::Bind<&Listener::On>(&a), H::Bind<&Listener::OnOther>(&a));
  // Binding a null receiver gives a handler that tests false, just like a default constructed one,
  // so the two can be treated alike as "empty".
  EXPECT_FALSE(H::Bind<&Listener::On>(nullptr));
  EXPECT_FALSE(H{});

  // A derived pointer and a base pointer name the same receiver (the base is not at offset 0).
  Derived d;
  EXPECT_EQ(H::Bind<&Base::Hit>(&d), H::Bind<&Base::Hit>(static_cast<Base*>(&d)));
  Ev0 ev;
  // The connection is named so that it lives past the dispatch; a discarded temporary would
  // unsubscribe before Hit could run.
  const eng::Connection connection = ev.AddListener<&Base::Hit>(&d);
  ev.Dispatch();
  EXPECT_EQ(d.calls, 1);
}

TEST(Bus, ThreeAritiesDeliverTheirPayloads) {
  std::vector<std::string> log;
  g_free_log = &log;
  Listener a{"a", &log, {}};
  Ev0 e0;
  Ev1 e1;
  Ev2 e2;
  Listen(e0, a);
  Listen<&Listener::OnConst>(e0, a);
  Listen<&Listener::OnInt>(e1, a);
  // The free function is bound without a receiver, but its connection still needs a holder, so it
  // is stored with a's.
  a.connections.push_back(e1.AddListener(ZintHandler<int>::Bind<&FreeHandler>()));
  Listen<&Listener::OnPair>(e2, a);
  e0.Dispatch();
  e1.Dispatch(7);
  e2.Dispatch(3, kClipFail);
  // The entries follow the dispatch order and, within one event, the order of adding. The last
  // one, "a:3/2", is the int 3 and kClipFail stored as 2.
  EXPECT_EQ(log, (std::vector<std::string>{"a", "a.const", "a:7", "free:7", "a:3/2"}));
}

// One row per list operation: the handlers added, what to do, what one dispatch then logs.
TEST(Bus, ListOperations) {
  struct Case {
    const char* what;
    std::function<void(Ev0&, Listener&, Listener&)> act;
    std::vector<std::string> expected;
    // Compared with ListenerCount after `act` and before the dispatch, so a wrong list shows up
    // even if the log happens to match.
    int count;
  };
  std::vector<std::string> log;
  const std::vector<Case> cases = {
      {"no handlers: dispatch does nothing", [](Ev0&, Listener&, Listener&) {}, {}, 0},
      {"order of adding",
       [](Ev0& e, Listener& a, Listener& b) {
         // Adding b before a makes the expected order differ from the alphabetical one, so a list
         // sorted by name would not pass.
         Listen(e, b);
         Listen(e, a);
       },
       {"b", "a"},
       2},
      {"added twice runs twice",
       [](Ev0& e, Listener& a, Listener&) {
         Listen(e, a);
         Listen(e, a);
       },
       {"a", "a"},
       2},
      {"releasing one connection of a duplicate leaves one",
       [](Ev0& e, Listener& a, Listener&) {
         Listen(e, a);
         Listen(e, a);
         Leave(a);
       },
       {"a"},
       1},
      {"a connection removes its own entry, the last here",
       [](Ev0& e, Listener& a, Listener& b) {
         Listen(e, a);
         Listen(e, b);
         Listen(e, a);
         // The list is a, b, a and the newest entry goes, leaving a, b. Removal by handler
         // equality could take the first a instead and leave b, a, which is what this row tells
         // apart.
         Leave(a);
       },
       {"a", "b"},
       2},
      {"a connection removes its own entry, the first here",
       [](Ev0& e, Listener& a, Listener& b) {
         Listen(e, a);
         Listen(e, b);
         Listen(e, a);
         // release() ends the subscription but leaves the spent connection in the vector. The
         // first a goes, so b, a remains.
         a.connections.front().release();
       },
       {"b", "a"},
       2},
      {"releasing twice removes one entry only",
       [](Ev0& e, Listener& a, Listener&) {
         Listen(e, a);
         Listen(e, a);
         // back() names the same connection both times, because release() does not shrink the
         // vector. If the second call searched for an equal handler it would remove the other
         // entry and the count would be 0 instead of 1.
         a.connections.back().release();
         a.connections.back().release();
       },
       {"a"},
       1},
      {"a moved connection is released once, by its new holder",
       [](Ev0& e, Listener& a, Listener& b) {
         Listen(e, a);
         Listen(e, a);
         // Ownership passes to b's vector while the handler still calls a, so the log shows "a"
         // twice and b is never called.
         b.connections.push_back(std::move(a.connections.back()));
         a.connections.pop_back();  // moved from: releases nothing
       },
       {"a", "a"},
       2},
      {"an empty connection releases nothing",
       [](Ev0& e, Listener& a, Listener&) {
         Listen(e, a);
         eng::Connection{}.release();
       },
       {"a"},
       1},
      {"empty handler is not added",
       [](Ev0& e, Listener& a, Listener&) {
         a.connections.push_back(e.AddListener(ZintHandler<>{}));
         // The connection returned for an empty handler exists but is not connected, so callers
         // can store it without a special case.
         EXPECT_FALSE(a.connections.back().connected());
       },
       {},
       0},
      {"clean removes all",
       [](Ev0& e, Listener& a, Listener& b) {
         Listen(e, a);
         Listen(e, b);
         e.CleanHandlers();
       },
       {},
       0},
      {"a connection of a cleaned list releases nothing else",
       [](Ev0& e, Listener& a, Listener& b) {
         Listen(e, a);
         e.CleanHandlers();
         Listen(e, b);
         // The connection from before the clean is stale. b now occupies the list, and releasing
         // a's old connection must not take b's entry by position.
         Leave(a);
       },
       {"b"},
       1},
      {"disable then enable again receives once",
       [](Ev0& e, Listener& a, Listener&) {
         Listen(e, a);
         Leave(a);
         Listen(e, a);
       },
       {"a"},
       1},
      {"a resubscription assigned over the old connection keeps one",
       [](Ev0& e, Listener& a, Listener&) {
         a.connections.emplace_back();
         a.connections[0] = e.AddListener<&Listener::On>(&a);
         // The right side subscribes first, so the list briefly holds two entries; the assignment
         // then releases the old connection and one is left.
         a.connections[0] = e.AddListener<&Listener::On>(&a);
       },
       {"a"},
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The log is shared by the rows, so it is emptied before each one.
    log.clear();
    Ev0 ev;
    // Declared after the event, so the listeners are destroyed first and their remaining
    // connections release while the event still exists.
    Listener a{"a", &log, {}}, b{"b", &log, {}};
    c.act(ev, a, b);
    EXPECT_EQ(ev.ListenerCount(), c.count);
    ev.Dispatch();
    EXPECT_EQ(log, c.expected);
  }
}

// Changes made by a handler during a dispatch: the running dispatch keeps its list, the next one
// sees the change.
TEST(Bus, ChangesDuringDispatchApplyFromTheNextDispatch) {
  struct Case {
    const char* what;
    // Installs `during` callbacks after a and b have subscribed, so any change they make happens
    // inside a dispatch.
    std::function<void(Ev0&, Listener&, Listener&, Listener&)> wire;  // a, b, c: a is called first
    std::vector<std::string> first, second;
  };
  const std::vector<Case> cases = {
      {"a removes itself",
       [](Ev0&, Listener& a, Listener&, Listener&) { a.during = [&] { Leave(a); }; },
       {"a", "b"},
       {"b"}},
      {"a removes b, which still runs this time",
       [](Ev0&, Listener& a, Listener& b, Listener&) { a.during = [&] { Leave(b); }; },
       {"a", "b"},
       {"a"}},
      {"a adds c, which runs only next time",
       [](Ev0& e, Listener& a, Listener&, Listener& c) {
         a.during = [&] {
           // The guard limits this to one subscription: the count is 2 in the first dispatch and 3
           // in the second, so c is not added again.
           if (e.ListenerCount() == 2) Listen(e, c);
         };
       },
       {"a", "b"},
       {"a", "b", "c"}},
      {"a clears the list, b still runs this time",
       [](Ev0& e, Listener& a, Listener&, Listener&) { a.during = [&] { e.CleanHandlers(); }; },
       {"a", "b"},
       {}},
      {"a dispatches again once: the inner dispatch runs the whole list first",
       [](Ev0& e, Listener& a, Listener&, Listener&) {
         // `depth` lives in the stored callable, hence `mutable`, and counts a's calls. The first
         // call sees 0 and dispatches, the inner call sees 1 and does not, giving a, a, b, b. In
         // the second dispatch it is already 2, so the result is a plain a, b.
         a.during = [&, depth = 0]() mutable {
           if (depth++ == 0) e.Dispatch();
         };
       },
       {"a", "a", "b", "b"},
       {"a", "b"}},
      {"a removes itself then dispatches: the inner dispatch sees the new list",
       [](Ev0& e, Listener& a, Listener&, Listener&) {
         a.during = [&] {
           // The outer dispatch keeps a, b while the inner one sees just b. The log is a, then b
           // from the inner run, then b from the outer one.
           Leave(a);
           e.Dispatch();
         };
       },
       {"a", "b", "b"},
       {"b"}},
      {"b adds c then removes a while a nested change is pending",
       [](Ev0& e, Listener& a, Listener& b, Listener& c) {
         b.during = [&] {
           // The first dispatch goes from a, b to a, b, c and then to b, c. In the second the
           // count is 2 again, so c is added once more and Leave(a) finds nothing; that extra c is
           // not called yet, so the log stays b, c.
           if (e.ListenerCount() == 2) {
             Listen(e, c);
             Leave(a);
           }
         };
       },
       {"a", "b"},
       {"b", "c"}},
  };
  for (const auto& cs : cases) {
    SCOPED_TRACE(cs.what);
    std::vector<std::string> log;
    Listener a{"a", &log, {}}, b{"b", &log, {}}, c{"c", &log, {}};
    // Declared after the listeners, so the event is destroyed first and their connections outlive
    // it.
    Ev0 ev;
    Listen(ev, a);
    Listen(ev, b);
    cs.wire(ev, a, b, c);
    ev.Dispatch();
    EXPECT_EQ(log, cs.first);
    log.clear();
    ev.Dispatch();
    EXPECT_EQ(log, cs.second);
  }
}

// A lone handler is dispatched without pinning the list: the same rule must hold.
TEST(Bus, ALoneHandlerChangingTheListDuringItsDispatch) {
  struct Case {
    const char* what;
    std::function<void(Ev0&, Listener&, Listener&)> wire;  // a is the lone handler, c a newcomer
    std::vector<std::string> first, second;
  };
  const std::vector<Case> cases = {
      {"a removes itself", [](Ev0&, Listener& a, Listener&) { a.during = [&] { Leave(a); }; }, {"a"}, {}},
      {"a adds c, which runs only next time",
       [](Ev0& e, Listener& a, Listener& c) {
         a.during = [&] {
           // The count is 1 in the first dispatch and 2 in the second, so c is subscribed once.
           if (e.ListenerCount() == 1) Listen(e, c);
         };
       },
       {"a"},
       {"a", "c"}},
      {"a clears the list", [](Ev0& e, Listener& a, Listener&) { a.during = [&] { e.CleanHandlers(); }; }, {"a"}, {}},
      {"a dispatches again once",
       [](Ev0& e, Listener& a, Listener&) {
         a.during = [&, depth = 0]() mutable {
           if (depth++ == 0) e.Dispatch();
         };
       },
       {"a", "a"},
       {"a"}},
      {"a swaps itself for c and dispatches: the inner dispatch sees c",
       [](Ev0& e, Listener& a, Listener& c) {
         a.during = [&] {
           Leave(a);
           Listen(e, c);
           // The outer dispatch began with a alone, so c is called once, by the inner dispatch;
           // the second dispatch then finds c as the lone handler.
           e.Dispatch();
         };
       },
       {"a", "c"},
       {"c"}},
  };
  for (const auto& cs : cases) {
    SCOPED_TRACE(cs.what);
    std::vector<std::string> log;
    Listener a{"a", &log, {}}, c{"c", &log, {}};
    Ev0 ev;
    Listen(ev, a);
    cs.wire(ev, a, c);
    ev.Dispatch();
    EXPECT_EQ(log, cs.first);
    log.clear();
    ev.Dispatch();
    EXPECT_EQ(log, cs.second);
  }
}

TEST(Bus, AThrowingHandlerStopsTheDispatchAndReachesTheDispatcher) {
  std::vector<std::string> log;
  // On() logs before it calls `during`, so "a" is recorded even though the handler throws, while b
  // is not reached.
  Listener a{"a", &log, [] { throw std::runtime_error("boom"); }}, b{"b", &log, {}};
  Ev0 ev;
  Listen(ev, a);
  Listen(ev, b);
  EXPECT_THROW(ev.Dispatch(), std::runtime_error);
  EXPECT_EQ(log, (std::vector<std::string>{"a"}));
  // The list is intact and can still be changed in place.
  Leave(a);
  ev.Dispatch();
  // The log was not cleared: "a" is left from the interrupted dispatch and "b" comes from the
  // second one.
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
}

// A component that subscribes in its enable hook and never removes anything by hand.
struct WinWatcher : eng::Component {
  int wins = 0;
  void OnWin(bool) { ++wins; }

 protected:
  void on_enable() override {
    // This runs on each enabling, so a cycle of disabling and enabling would leave two entries if
    // the first connection were not dropped on disable. The rows below expect one.
    subscriptions().add(Signals::Get<WinEvent>(world()).AddListener<&WinWatcher::OnWin>(this));
  }
};

// What the engine does to a subscribing component, and whether a later dispatch still reaches it.
TEST(Subscriptions, AComponentsConnectionsEndWhenItIsDisabledOrDestroyed) {
  struct Case {
    const char* what;
    std::function<void(eng::World&, eng::Node&, WinWatcher&)> act;
    int listeners;  // left on the event after `act`
    bool receives;
  };
  const std::vector<Case> cases = {
      {"enabled: receives", [](eng::World&, eng::Node&, WinWatcher&) {}, 1, true},
      {"component disabled", [](eng::World&, eng::Node&, WinWatcher& w) { w.set_enabled(false); }, 0, false},
      {"node deactivated", [](eng::World&, eng::Node& n, WinWatcher&) { n.set_active(false); }, 0, false},
      {"disabled then enabled again: one entry",
       [](eng::World&, eng::Node&, WinWatcher& w) {
         w.set_enabled(false);
         w.set_enabled(true);
       },
       1, true},
      {"deactivated then activated again: one entry",
       [](eng::World&, eng::Node& n, WinWatcher&) {
         n.set_active(false);
         n.set_active(true);
       },
       1, true},
      {"component destroyed at the end of the frame",
       [](eng::World& world, eng::Node&, WinWatcher& w) {
         world.destroy(w);
         // Destruction is deferred, so a frame must run before the component's connections are
         // gone.
         world.step();
       },
       0, false},
      {"node destroyed at the end of the frame",
       [](eng::World& world, eng::Node& n, WinWatcher&) {
         world.destroy(n);
         world.step();
       },
       0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    eng::World world;
    eng::Node& node = world.create_node("Watcher");
    WinWatcher& watcher = node.add_component<WinWatcher>();
    // Taken before `act`, because `watcher` may dangle afterwards; the Ref is what tells whether
    // the component still exists.
    eng::Ref<WinWatcher> ref = watcher.ref<WinWatcher>();
    // The component was enabled as it was added, so its subscription is already there.
    ASSERT_EQ(Signals::Get<WinEvent>(world).ListenerCount(), 1);
    c.act(world, node, watcher);
    EXPECT_EQ(Signals::Get<WinEvent>(world).ListenerCount(), c.listeners);
    Signals::Get<WinEvent>(world).Dispatch(true);  // reaching a destroyed watcher would be a use after free
    // A disabled watcher is still alive and must show 0 wins. A destroyed one gives null, and then
    // the row must not expect it to receive.
    if (WinWatcher* alive = ref.get()) EXPECT_EQ(alive->wins, c.receives ? 1 : 0);
    else EXPECT_FALSE(c.receives);
  }
}

TEST(Subscriptions, AConnectionOutlivingItsEventReleasesNothing) {
  std::vector<std::string> log;
  Listener a{"a", &log, {}};
  {
    Ev0 ev;
    Listen(ev, a);
    // connected() is checked on both sides of the scope, so the later false is known to come from
    // the end of the event.
    EXPECT_TRUE(a.connections.back().connected());
  }
  EXPECT_FALSE(a.connections.back().connected());
  Leave(a);  // the event is gone: nothing to touch
}

using test_support::RecordingTracer;

struct StageProbe : eng::Component {};
struct StageEvent : AZintEvent<eng::Component*> {};

TEST(BusTrace, EveryDispatchIsTracedWithTypeNameAndPayload) {
  eng::World world;
  RecordingTracer tracer;
  world.set_tracer(&tracer);
  eng::Node& node = world.create_node("Level");
  auto& probe = node.create_child("Stage1").add_component<StageProbe>();
  {
    Signals::Get<WinEvent>(world).Dispatch(true);  // no listener: still traced
    Signals::Get<ShowProgressBarEvent>(world).Dispatch(4, 2);
    Signals::Get<ChangeProgressBarEvent>(world).Dispatch(kBarFail);
    Signals::Get<TestClipEndEvent>(world).Dispatch(12, kClipPass);
    Signals::Get<StopAnimationEvent>(world).Dispatch();
    StageEvent& stageEvent = Signals::Get<StageEvent>(world);
    // A component payload is recorded as the path of its node, "Level/Stage1", and a null one as
    // an empty Value.
    stageEvent.Dispatch(&probe);
    stageEvent.Dispatch(nullptr);
    // The tracer is detached while it is still alive, and the dispatch after it must add no
    // record.
    world.set_tracer(nullptr);
    Signals::Get<WinEvent>(world).Dispatch(false);  // untraced
  }

  using eng::Value;
  // Builds one expected record: the "bus" channel name with an object holding the event's type
  // name and its arguments in order. Enumerations appear as integers, so kBarFail is Value(2).
  auto rec = [](const char* event, Value::Array args) {
    return std::make_pair(std::string("bus"),
                          Value::object({{"event", Value(event)}, {"args", Value(std::move(args))}}));
  };
  const std::vector<std::pair<std::string, Value>> expected = {
      rec("WinEvent", {Value(true)}),
      rec("ShowProgressBarEvent", {Value(4), Value(2)}),
      rec("ChangeProgressBarEvent", {Value(2)}),
      rec("TestClipEndEvent", {Value(12), Value(1)}),
      rec("StopAnimationEvent", {}),
      rec("StageEvent", {Value("Level/Stage1")}),
      rec("StageEvent", {Value()}),
  };
  EXPECT_EQ(tracer.records, expected);
}

TEST(BusTrace, NoWorldBoundMeansNoTraceAndNoFailure) {
  std::vector<std::string> log;
  Listener a{"a", &log, {}};
  // Constructed directly instead of through Signals::Get, so no world is attached and delivery has
  // to work without a tracer.
  Ev1 ev;
  Listen<&Listener::OnInt>(ev, a);
  ev.Dispatch(5);
  EXPECT_EQ(log, (std::vector<std::string>{"a:5"}));
}

}  // namespace
