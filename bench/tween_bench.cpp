// What the tween library costs per tween: a frame of 64,000 float tweens, a frame of 64,000 position
// tweens writing node transforms, and creating a tween once the pool is warm. Each is measured
// against tweeny stepping the same tweens in the same run.
#include <benchmark/benchmark.h>
#include <tweeny/tweeny.h>

#include <cstdint>
#include <vector>

#include "platform/core/Node.h"
#include "platform/core/World.h"
#include "platform/tween/Tweens.h"
#include "support/AllocationCount.h"

namespace {

constexpr int kTweens = 64000;
constexpr double kFrame = 1.0 / 60.0;
// Must stay an integer: tweeny reads an integer step as milliseconds and a float step as a
// fraction of the tween's progress. So the baselines move 16 ms a frame against 16.67 ms in the
// library; no tween ends, so both still do one full step per tween.
constexpr int kFrameMs = 16;
// Long enough that no tween ends while a benchmark runs: every frame steps all of them.
constexpr float kSeconds = 100000;

// Time per tween, shown next to the time per frame.
void PerTween(benchmark::State& state, int tweens) {
  // Both lines need the final iteration count, so this runs after the measuring loop.
  state.SetItemsProcessed(state.iterations() * tweens);
  // The invariant rate multiplies by the iterations and divides by the elapsed time, and the
  // inversion turns tweens per second into seconds per tween: 64,000 tweens in a 640 us frame are
  // 100 million per second, shown as 10 ns.
  state.counters["per_tween"] = benchmark::Counter(
      static_cast<double>(tweens), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The caller takes `before` after its setup, so only the loop's allocations count. The difference
// is read before the counter is added, because adding it can allocate too.
void Allocations(benchmark::State& state, std::uint64_t before, std::int64_t per_iteration) {
  const auto made = bench::allocation_count() - before;
  state.counters["allocs_per_tween"] =
      benchmark::Counter(static_cast<double>(made) / static_cast<double>(state.iterations() * per_iteration));
}

// Start and end values differ per tween so the curve is evaluated on real data.
float start_of(int i) { return static_cast<float>(i % 97); }
// Ends run from 100 to 188 and starts from 0 to 96, so a curve never has zero length. For i = 100
// the start is 3 and the end 111.
float end_of(int i) { return static_cast<float>(i % 89) + 100; }

void FloatUpdate(benchmark::State& state) {
  eng::Tweens tweens;
  // Sized once and never resized: the setters below keep pointers to its elements.
  std::vector<float> values(kTweens);
  for (int i = 0; i < kTweens; ++i) {
    float* v = &values[static_cast<std::size_t>(i)];
    tweens
        .from_to(
            start_of(i), end_of(i), [v](float x) { *v = x; }, kSeconds + static_cast<float>(i % 7))
        .ease(eng::Ease::OutQuad);
  }
  tweens.advance(0);  // the first step starts them all
  // Taken after creation and the starting step, so neither shows up as a cost per frame.
  const auto before = bench::allocation_count();
  for (auto _ : state) {
    tweens.advance(kFrame);
    benchmark::ClobberMemory();
  }
  // Comes before PerTween, whose new counters could allocate and would be counted as the tweens'
  // own.
  Allocations(state, before, kTweens);
  PerTween(state, kTweens);
  benchmark::DoNotOptimize(values.data());
}

void FloatUpdateBaseline(benchmark::State& state) {
  std::vector<tweeny::tween<float>> tweens;
  tweens.reserve(kTweens);
  // The same curves and durations as FloatUpdate, in whole milliseconds: i = 8 lasts 100,001 s, so
  // 100,001,000 ms, which fits 32 bits.
  for (int i = 0; i < kTweens; ++i)
    tweens.push_back(tweeny::from(start_of(i))
                         .to(end_of(i))
                         .during(static_cast<std::uint32_t>((kSeconds + static_cast<float>(i % 7)) * 1000))
                         .via(tweeny::easing::quadraticOut));
  std::vector<float> values(kTweens);
  const auto before = bench::allocation_count();
  for (auto _ : state) {
    for (std::size_t i = 0; i < tweens.size(); ++i) values[i] = tweens[i].step(kFrameMs);
    benchmark::ClobberMemory();
  }
  Allocations(state, before, kTweens);
  PerTween(state, kTweens);
  benchmark::DoNotOptimize(values.data());
}

// Here the library writes to the nodes itself, and all durations are equal. The targets swap the
// two helpers: x ends at 100 to 188, y at 0 to 96.
void PositionUpdate(benchmark::State& state) {
  eng::World world;
  auto& tweens = eng::tweens(world);
  std::vector<eng::Node*> nodes;
  nodes.reserve(kTweens);
  eng::Node& root = world.create_node("Root");
  for (int i = 0; i < kTweens; ++i) {
    nodes.push_back(&world.create_node("N", &root));
    tweens.local_move(*nodes.back(), {end_of(i), start_of(i), 0}, kSeconds).ease(eng::Ease::OutQuad);
  }
  tweens.advance(0);
  const auto before = bench::allocation_count();
  for (auto _ : state) {
    tweens.advance(kFrame);
    benchmark::ClobberMemory();
  }
  Allocations(state, before, kTweens);
  PerTween(state, kTweens);
}

void PositionUpdateBaseline(benchmark::State& state) {
  eng::World world;
  std::vector<eng::Node*> nodes;
  std::vector<tweeny::tween<float, float, float>> tweens;
  nodes.reserve(kTweens);
  tweens.reserve(kTweens);
  eng::Node& root = world.create_node("Root");
  for (int i = 0; i < kTweens; ++i) {
    nodes.push_back(&world.create_node("N", &root));
    // tweeny needs its start values up front, so they are read from the node rather than assumed
    // to be zero.
    const eng::Vec3 p = nodes.back()->transform().local_position();
    tweens.push_back(tweeny::from(p.x, p.y, p.z)
                         .to(end_of(i), start_of(i), 0.0f)
                         .during(static_cast<std::uint32_t>(kSeconds * 1000))
                         .via(tweeny::easing::quadraticOut));
  }
  const auto before = bench::allocation_count();
  for (auto _ : state) {
    for (std::size_t i = 0; i < tweens.size(); ++i) {
      // Writing the transform is part of the measured work, as it is in PositionUpdate.
      const auto& v = tweens[i].step(kFrameMs);
      nodes[i]->transform().set_local_position({v[0], v[1], v[2]});
    }
    benchmark::ClobberMemory();
  }
  Allocations(state, before, kTweens);
  PerTween(state, kTweens);
}

// Creating (and killing, so the pool stays the same size) a float tween with a completion callback.
constexpr int kBatch = 1000;

void Create(benchmark::State& state) {
  eng::Tweens tweens;
  float value = 0;
  int done = 0;
  std::vector<eng::TweenId> ids(kBatch);
  // One batch: creates kBatch tweens, then kills them all. Nothing advances them, so this measures
  // creation and removal without stepping.
  auto make = [&] {
    for (auto& id : ids)
      id = tweens
               .from_to(
                   0, 1, [&value](float v) { value = v; }, 1)
               .ease(eng::Ease::OutQuad)
               .on_complete([&done] { ++done; });
    for (auto id : ids) tweens.kill(id);
  };
  make();  // warm-up: the pool has its slots
  const auto before = bench::allocation_count();
  for (auto _ : state) {
    make();
    benchmark::ClobberMemory();
  }
  Allocations(state, before, kBatch);
  PerTween(state, kBatch);
  benchmark::DoNotOptimize(value);
}

void CreateBaseline(benchmark::State& state) {
  float value = 0;
  int done = 0;
  std::vector<tweeny::tween<float>> tweens;
  // Room for a whole batch, so the vector itself never allocates inside the loop.
  tweens.reserve(kBatch);
  const auto before = bench::allocation_count();
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) {
      tweens.push_back(tweeny::from(0.0f).to(1.0f).during(1000u).via(tweeny::easing::quadraticOut));
      tweens.back().onStep([&value](float v) {
        value = v;
        return false;
      });
      // tweeny has no completion callback, so a second step callback tests the progress instead.
      // Returning false keeps a callback registered; true would remove it.
      tweens.back().onStep([&done](tweeny::tween<float>& t, float) {
        if (t.progress() >= 1) ++done;
        return false;
      });
    }
    // Destroys the tweens inside the timed loop, as the kills in Create are, and keeps the
    // capacity for the next batch.
    tweens.clear();
    benchmark::ClobberMemory();
  }
  Allocations(state, before, kBatch);
  PerTween(state, kBatch);
  benchmark::DoNotOptimize(value);
}

// The initializer runs before main, so the benchmarks are registered by the time the library looks
// for them. Each baseline shares its partner's name and unit, which keeps the pairs comparable in
// the output.
const bool registered = [] {
  benchmark::RegisterBenchmark("Tween/FloatUpdate", FloatUpdate)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Tween/FloatUpdate/baseline", FloatUpdateBaseline)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Tween/PositionUpdate", PositionUpdate)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Tween/PositionUpdate/baseline", PositionUpdateBaseline)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Tween/Create", Create)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Tween/Create/baseline", CreateBaseline)->Unit(benchmark::kMicrosecond);
  return true;
}();

}  // namespace
