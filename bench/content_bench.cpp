// What starting the largest shipped level costs headless: its resource read and parsed, its tree
// instantiated (with the sprites, skeletons and sounds it names) and its first frame run, from a
// cold resource cache each time. The baseline reads and parses the same file and builds nothing,
// so the ratio is what building and starting the tree adds to the JSON. Also reported: the size of
// the level files and of the whole content tree on disk.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "game/Register.h"
#include "platform/audio/RegisterAudio.h"
#include "platform/core/World.h"
#include "platform/data/Json.h"
#include "platform/data/Registry.h"
#include "platform/data/Resources.h"
#include "platform/render/RegisterRender.h"
#include "platform/skeleton/RegisterSkeleton.h"
#include "platform/ui/RegisterUi.h"

namespace {

namespace fs = std::filesystem;

const fs::path kContent = DRAVIK_BENCH_CONTENT_DIR;

// The level file with the most bytes, as a resource path ("LevelNormal/Level7").
std::string LargestLevel() {
  std::string best;
  std::uintmax_t size = 0;
  for (const auto& entry : fs::directory_iterator(kContent / "LevelNormal"))
    if (entry.file_size() > size) size = entry.file_size(), best = "LevelNormal/" + entry.path().stem().string();
  return best;
}

std::uintmax_t BytesUnder(const fs::path& folder) {
  std::uintmax_t total = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) total += entry.file_size();
  return total;
}

void SizeCounters(benchmark::State& state) {
  state.counters["level_bytes"] = static_cast<double>(fs::file_size(kContent / (LargestLevel() + ".json")));
  state.counters["all_levels_bytes"] = static_cast<double>(BytesUnder(kContent / "LevelNormal"));
  state.counters["content_bytes"] = static_cast<double>(BytesUnder(kContent));
}

void BM_StartLargestLevel(benchmark::State& state) {
  const std::string level = LargestLevel();
  for (auto _ : state) {
    // A registry and resources of its own each time (registration is not what is measured).
    state.PauseTiming();
    auto registry = std::make_unique<eng::Registry>();
    Quorvel::Dravik::RegisterGameComponents(*registry);
    auto world = std::make_unique<eng::World>();
    auto resources = std::make_unique<eng::Resources>(kContent, *registry);
    eng::register_render(*resources, *registry);
    eng::register_audio(*resources, *registry);
    eng::register_skeleton(*resources, *registry);
    eng::register_ui(*resources, *registry);
    resources->attach_world(world.get());
    state.ResumeTiming();
    eng::Node* root = resources->instantiate(level, *world);
    world->step();
    benchmark::DoNotOptimize(root);
    state.PauseTiming();
    if (!root) state.SkipWithError("the level did not load");
    world->destroy_all();
    resources.reset();
    world.reset();
    state.ResumeTiming();
  }
  SizeCounters(state);
}
BENCHMARK(BM_StartLargestLevel)->Name("Content/StartLargestLevel")->Unit(benchmark::kMillisecond);

void BM_ParseLargestLevel(benchmark::State& state) {
  const fs::path file = kContent / (LargestLevel() + ".json");
  for (auto _ : state) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    auto json = eng::parse_json(text.str());
    benchmark::DoNotOptimize(json);
  }
  SizeCounters(state);
}
BENCHMARK(BM_ParseLargestLevel)->Name("Content/StartLargestLevel/baseline")->Unit(benchmark::kMillisecond);

}  // namespace
