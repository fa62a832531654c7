// Heap allocations per frame of the real game, headless, over a scripted level (choices, clips,
// popups), against the same game idling on its main menu. Counted by the bench executable's global
// operator new (support/AllocationCount). The Drawn pair also draws every frame as the window does
// (draw list, layout, meshes, batches) without handing it to SDL, and counts the drawing apart.
// Frames that build the next level ahead (after a win) are counted in the totals and also apart.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "app/AdOverlayTracker.h"
#include "app/PlaySession.h"
#include "app/ScriptRunner.h"
#include "game/gameplay/GamePlayController.h"
#include "platform/backend/FrameRenderer.h"
#include "platform/backend/Snapshot.h"
#include "platform/backend/TextFont.h"
#include "support/AllocationCount.h"
#include "support/BenchSession.h"

namespace {

namespace fs = std::filesystem;

// Play starts once the level is on screen; the frames before load the menu and the level.
constexpr double kSteadyFrom = 4.0;

void CountPlayAllocations(benchmark::State& state, const char* script, bool drawn) {
  const fs::path data = fs::temp_directory_path() / ("dravik-bench-" + std::to_string(::getpid()));
  double frames = 0, allocations = 0, worst = 0, allocating = 0;
  double building = 0, building_allocations = 0, steady_worst = 0;  // frames building a level ahead
  double draw_allocations = 0, draw_worst = 0, draw_allocating = 0;
  std::string error;
  auto target = drawn ? eng::OffscreenTarget::open(540, 1140, eng::TextFont::find().file, error) : nullptr;
  if (drawn && !target) return state.SkipWithError(("no drawing target: " + error).c_str());
  if (target) target->renderer().set_submit(false);
  for (auto _ : state) {
    state.PauseTiming();
    std::string problem;
    auto session = bench::open_bench_session(data, script, problem);
    if (!session) {
      state.SkipWithError(problem.c_str());
      return;
    }
    app::AdOverlayTracker ads(*session);
    while (!session->finished() && session->world().time() < kSteadyFrom) {
      session->advance_frame();
      if (target) target->renderer().draw(session->world(), ads.overlay());  // caches filled
    }
    state.ResumeTiming();
    using Quorvel::Dravik::GamePlayController;
    const auto* gameplay = session->world().find_first<GamePlayController>();
    while (!session->finished()) {
      const bool ahead = gameplay && gameplay->PreparingLevel();
      const auto before = bench::allocation_count();
      session->advance_frame();
      ads.update();
      const auto made = static_cast<double>(bench::allocation_count() - before);
      frames += 1;
      allocations += made;
      worst = std::max(worst, made);
      allocating += made > 0 ? 1 : 0;
      building += ahead ? 1 : 0;
      building_allocations += ahead ? made : 0;
      if (!ahead) steady_worst = std::max(steady_worst, made);
      if (target) {
        const auto before_draw = bench::allocation_count();
        target->renderer().draw(session->world(), ads.overlay());
        const auto drew = static_cast<double>(bench::allocation_count() - before_draw);
        draw_allocations += drew;
        draw_worst = std::max(draw_worst, drew);
        draw_allocating += drew > 0 ? 1 : 0;
      }
    }
    state.PauseTiming();
    session.reset();
    state.ResumeTiming();
  }
  fs::remove_all(data);
  state.counters["allocs_per_frame"] = frames > 0 ? allocations / frames : 0;
  state.counters["most_in_a_frame"] = worst;
  state.counters["frames_allocating"] = frames > 0 ? allocating / frames : 0;
  state.counters["frames"] = frames / static_cast<double>(state.iterations());
  state.counters["allocs_per_frame_not_building"] =
      frames > building ? (allocations - building_allocations) / (frames - building) : 0;
  state.counters["most_in_a_frame_not_building"] = steady_worst;
  state.counters["frames_building_ahead"] = building / static_cast<double>(state.iterations());
  if (drawn) {
    state.counters["draw_allocs_per_frame"] = frames > 0 ? draw_allocations / frames : 0;
    state.counters["draw_most_in_a_frame"] = draw_worst;
    state.counters["frames_drawing_allocating"] = frames > 0 ? draw_allocating / frames : 0;
  }
}

const bool registered = [] {
  benchmark::RegisterBenchmark("Play/AllocationsPerFrame/Level1", CountPlayAllocations, "Level1.jsonl", false)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(2);
  benchmark::RegisterBenchmark("Play/AllocationsPerFrame/Level1/baseline", CountPlayAllocations, nullptr, false)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(2);
  benchmark::RegisterBenchmark("Play/AllocationsPerDrawnFrame/Level1", CountPlayAllocations, "Level1.jsonl", true)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(2);
  benchmark::RegisterBenchmark("Play/AllocationsPerDrawnFrame/Level1/baseline", CountPlayAllocations, nullptr, true)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(2);
  return true;
}();

}  // namespace
