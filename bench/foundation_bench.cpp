// Bus dispatch, frame updates and frame routines against plain loops. Heap allocations are counted by
// by the bench executable; the bus should make none per dispatch.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "game/foundation/AZintEvent.h"
#include "platform/core/World.h"
#include "support/AllocationCount.h"

namespace {

using Quorvel::Dravik::AZintEvent;

struct BenchEvent : AZintEvent<int> {};

// Each listener adds to its own sum, so a dispatch to 100 handlers writes to 100 objects, while
// the plain handlers share g_sum.
struct Receiver {
  std::int64_t sum = 0;
  void On(int v) { sum += v; }
};

std::int64_t g_sum = 0;
void PlainHandler(int v) { g_sum += v; }

// Call it after the timed loop, when state.iterations() holds the final count. The caller reads
// before just ahead of the loop, and per is the dispatches in one iteration: 500 allocations over
// 1000 iterations with per 1 give 0.5.
void AllocationCounter(benchmark::State& state, std::uint64_t before, std::int64_t per) {
  const auto made = bench::allocation_count() - before;
  state.counters["allocs_per_dispatch"] =
      benchmark::Counter(static_cast<double>(made) / static_cast<double>(state.iterations() * per));
}

void BusDispatch(benchmark::State& state, int handlers) {
  BenchEvent event;
  // Sized once and not grown afterwards, because the subscriptions below keep the addresses of its
  // elements.
  std::vector<Receiver> receivers(static_cast<std::size_t>(handlers));
  // Declared after event and receivers, so it is destroyed before either of them.
  eng::Subscriptions held;
  for (auto& r : receivers) held.add(event.AddListener<&Receiver::On>(&r));
  event.Dispatch(1);  // warm
  // Read after the warm dispatch, so allocations made by subscribing or by the first dispatch stay
  // out of the figure.
  const auto before = bench::allocation_count();
  for (auto _ : state) {
    event.Dispatch(1);
    benchmark::ClobberMemory();
  }
  AllocationCounter(state, before, 1);
  // An item is one handler call, not one dispatch, so rates for 1, 10 and 100 handlers compare
  // directly.
  state.SetItemsProcessed(state.iterations() * handlers);
  benchmark::DoNotOptimize(receivers.data());
}

void BusDispatchBaseline(benchmark::State& state, int handlers) {
  std::vector<void (*)(int)> fns(static_cast<std::size_t>(handlers), &PlainHandler);
  // Lets the pointer table escape, so the compiler can't assume every entry is still PlainHandler
  // and inline the calls.
  benchmark::DoNotOptimize(fns.data());
  const auto before = bench::allocation_count();
  for (auto _ : state) {
    for (auto* f : fns) f(1);
    benchmark::ClobberMemory();
  }
  AllocationCounter(state, before, 1);
  state.SetItemsProcessed(state.iterations() * handlers);
}

// --- frame loop ---

std::int64_t g_updates = 0;

struct Trivial : eng::Component {
 protected:
  void update() override { ++g_updates; }
};

// The benchmark names below spell out 10000, so change them together with this.
constexpr int kComponents = 10000;

void FrameUpdate(benchmark::State& state) {
  eng::World world;
  eng::Node& root = world.create_node("Root");
  for (int i = 0; i < kComponents; ++i) root.add_component<Trivial>();
  world.step();  // starts them
  for (auto _ : state) world.step();
  state.SetItemsProcessed(state.iterations() * kComponents);
  benchmark::DoNotOptimize(g_updates);
}

struct Updatable {
  virtual ~Updatable() = default;
  virtual void Update() = 0;
};
// Two kinds, so the call stays an indirect one as a component list's would (one kind alone lets the
// optimiser see through the loop).
struct TrivialUpdatable : Updatable {
  void Update() override { ++g_updates; }
};
struct OtherUpdatable : Updatable {
  void Update() override { g_updates += 2; }
};

void FrameUpdateBaseline(benchmark::State& state) {
  std::vector<std::unique_ptr<Updatable>> items;
  for (int i = 0; i < kComponents; ++i) {
    // Hits i = 0, 97, ... 9991, which makes 104 of the 10000 objects the other kind.
    if (i % 97 == 0) items.push_back(std::make_unique<OtherUpdatable>());
    else items.push_back(std::make_unique<TrivialUpdatable>());
  }
  // Bare pointers for the loop to walk; items keeps ownership and has to stay alive and unchanged.
  std::vector<Updatable*> list;
  for (auto& p : items) list.push_back(p.get());
  for (auto _ : state) {
    for (Updatable* u : list) {
      // Hides where the pointer came from, so the virtual call can't be resolved at compile time.
      benchmark::DoNotOptimize(u);
      u->Update();
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kComponents);
}

// --- routines ---

struct Host : eng::Component {};

// Never finishes, so one coroutine frame is resumed again and again. The counter is held by
// reference and must outlive the last resume.
eng::Routine EveryFrame(std::int64_t& counter) {
  for (;;) {
    ++counter;
    co_await eng::NextFrame{};
  }
}

// RoutineStart stops these while they are still at the wait, so there the increment is not
// reached.
eng::Routine WaitOneFrame(std::int64_t& counter) {
  co_await eng::NextFrame{};
  ++counter;
}

constexpr int kRoutines = 1000;

void RoutineResume(benchmark::State& state) {
  eng::World world;
  Host& host = world.create_node("Host").add_component<Host>();
  std::int64_t counter = 0;
  for (int i = 0; i < kRoutines; ++i) host.start_routine(EveryFrame(counter));
  world.step();
  for (auto _ : state) world.step();
  state.SetItemsProcessed(state.iterations() * kRoutines);
  benchmark::DoNotOptimize(counter);
}

void RoutineStart(benchmark::State& state) {
  eng::World world;
  Host& host = world.create_node("Host").add_component<Host>();
  // Takes the world's first step before counting and timing begin.
  world.step();
  std::int64_t counter = 0;
  const auto before = bench::allocation_count();
  for (auto _ : state) {
    // Each start runs the routine up to its wait; dropping them frees their frames.
    for (int i = 0; i < kRoutines; ++i) host.start_routine(WaitOneFrame(counter));
    host.stop_all_routines();
    // Timed as well, so one iteration is 1000 starts, one stop and one step.
    world.step();
  }
  const auto made = bench::allocation_count() - before;
  // Allocations made by the stop and the step are spread over the starts too: 2000 in 2 iterations
  // reads as 1 per start.
  state.counters["allocs_per_start"] = static_cast<double>(made) / static_cast<double>(state.iterations() * kRoutines);
  state.SetItemsProcessed(state.iterations() * kRoutines);
  benchmark::DoNotOptimize(counter);
}

// Baseline for both routine benchmarks: kRoutines calls per iteration, so its items match resumes
// in one and starts in the other.
void StdFunctionCall(benchmark::State& state) {
  std::int64_t counter = 0;
  std::function<void()> fn = [&counter] { ++counter; };
  benchmark::DoNotOptimize(fn);
  for (auto _ : state) {
    for (int i = 0; i < kRoutines; ++i) fn();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kRoutines);
  benchmark::DoNotOptimize(counter);
}

// The lambda runs while statics are initialised, which registers the benchmarks before main. Each
// n is passed on as the handler count, and "/baseline" added to a name marks its partner.
const bool registered = [] {
  for (int n : {1, 10, 100}) {
    const std::string name = "Bus/Dispatch/" + std::to_string(n);
    benchmark::RegisterBenchmark(name.c_str(), BusDispatch, n);
    benchmark::RegisterBenchmark((name + "/baseline").c_str(), BusDispatchBaseline, n);
  }
  benchmark::RegisterBenchmark("Frame/Update/10000", FrameUpdate);
  benchmark::RegisterBenchmark("Frame/Update/10000/baseline", FrameUpdateBaseline);
  benchmark::RegisterBenchmark("Routine/Resume", RoutineResume);
  benchmark::RegisterBenchmark("Routine/Resume/baseline", StdFunctionCall);
  benchmark::RegisterBenchmark("Routine/Start", RoutineStart);
  benchmark::RegisterBenchmark("Routine/Start/baseline", StdFunctionCall);
  return true;
}();

}  // namespace
