// Heap allocations per frame of the real game, headless, over a scripted level (choices, clips,
// popups), against the same game idling on its main menu. Counted by the bench executable's global
// operator new (support/AllocationCount).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "app/PlaySession.h"
#include "app/ScriptRunner.h"
#include "support/AllocationCount.h"

namespace {

namespace fs = std::filesystem;

// Play starts once the level is on screen; the frames before load the menu and the level.
constexpr double kSteadyFrom = 4.0;

void CountPlayAllocations(benchmark::State& state, const char* script) {
  const fs::path data = fs::temp_directory_path() / ("dravik-bench-" + std::to_string(::getpid()));
  double frames = 0, allocations = 0, worst = 0, allocating = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(data);
    app::PlayOptions options;
    options.headless = true;
    options.data_dir = data;
    options.content_dir = DRAVIK_BENCH_CONTENT_DIR;
    options.verbosity = -1;
    if (script) {
      app::LoadedScript loaded = app::load_script(fs::path(DRAVIK_BENCH_CONTENT_DIR) / "scripts" / script);
      options.script = script;
      options.script_steps = std::move(loaded.steps);
    } else {
      options.until = 30;
    }
    app::SessionProblem problem;
    auto session = app::PlaySession::open(options, problem);
    if (!session) {
      state.SkipWithError((problem.where + ": " + problem.message).c_str());
      return;
    }
    while (!session->finished() && session->world().time() < kSteadyFrom) session->advance_frame();
    state.ResumeTiming();
    while (!session->finished()) {
      const auto before = bench::allocation_count();
      session->advance_frame();
      const auto made = static_cast<double>(bench::allocation_count() - before);
      frames += 1;
      allocations += made;
      worst = std::max(worst, made);
      allocating += made > 0 ? 1 : 0;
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
}

const bool registered = [] {
  benchmark::RegisterBenchmark("Play/AllocationsPerFrame/Level1", CountPlayAllocations, "Level1.jsonl")
      ->Unit(benchmark::kMillisecond)
      ->Iterations(2);
  benchmark::RegisterBenchmark("Play/AllocationsPerFrame/Level1/baseline", CountPlayAllocations, nullptr)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(2);
  return true;
}();

}  // namespace
