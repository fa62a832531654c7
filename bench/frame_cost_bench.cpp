// Game-side cost of each frame of the real game, headless, over the two-level script (menu, two
// levels, their popups and the switch between them): the median, the 99th percentile and the
// worst frame, against the same game idling on its main menu. Spikes show at transitions.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/PlaySession.h"
#include "app/ScriptRunner.h"
#include "support/BenchSession.h"

namespace {

namespace fs = std::filesystem;

void FrameCost(benchmark::State& state, const char* script) {
  const fs::path data = fs::temp_directory_path() / ("dravik-bench-frames-" + std::to_string(::getpid()));
  std::vector<double> costs;  // milliseconds, every frame of every iteration
  double worst = -1, worst_at = 0;
  std::string slow;  // game times of the frames over 4 ms, in the first iteration
  bool first = true;
  for (auto _ : state) {
    state.PauseTiming();
    std::string problem;
    auto session = bench::open_bench_session(data, script, problem);
    if (!session) {
      state.SkipWithError(problem.c_str());
      return;
    }
    state.ResumeTiming();
    while (!session->finished()) {
      const double at = session->world().time();
      const auto start = std::chrono::steady_clock::now();
      session->advance_frame();
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      if (ms > worst) worst = ms, worst_at = at;
      if (first && ms > 4) slow += (slow.empty() ? "over 4 ms at " : " ") + std::to_string(at).substr(0, 5) + "s";
      costs.push_back(ms);
    }
    state.PauseTiming();
    session.reset();
    first = false;
    state.ResumeTiming();
  }
  fs::remove_all(data);
  state.SetLabel(slow);
  if (costs.empty()) return;
  std::vector<double> sorted = costs;
  std::sort(sorted.begin(), sorted.end());
  const auto at = [&](double q) {
    return sorted[std::min(sorted.size() - 1, static_cast<std::size_t>(q * sorted.size()))];
  };
  state.counters["p50_ms"] = at(0.50);
  state.counters["p99_ms"] = at(0.99);
  state.counters["max_ms"] = sorted.back();
  state.counters["worst_at_s"] = worst_at;
  state.counters["frames_over_4ms"] =
      static_cast<double>(std::count_if(costs.begin(), costs.end(), [](double c) { return c > 4; }));
}

const bool registered = [] {
  benchmark::RegisterBenchmark("Play/FrameCost/TwoLevels", FrameCost, "TwoLevels.jsonl")
      ->Unit(benchmark::kMillisecond)
      ->Iterations(3);
  benchmark::RegisterBenchmark("Play/FrameCost/TwoLevels/baseline", FrameCost, nullptr)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(3);
  return true;
}();

}  // namespace
