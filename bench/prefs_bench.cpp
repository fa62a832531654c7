// What a save costs the main thread: the store hands a snapshot to its writer thread, so a save
// should cost about what copying the record into a map does.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "platform/prefs/PreferenceStore.h"

namespace {

// A saved record of the size the game writes (~100 bytes of compact JSON).
const std::string kRecord =
    R"({"LastProcessing":12,"Current":11,"LastWin":10,"Count":40,"MaxStageIndex":124,"playedStageIndex":125})";

void Prefs_SaveRecord(benchmark::State& state) {
  auto dir = std::filesystem::temp_directory_path() / ("dravik-prefs-bench-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  {
    eng::PreferenceStore store(dir);
    for (auto _ : state) store.set_string("DataLevelNormal", kRecord);
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(Prefs_SaveRecord)->Name("Prefs/SaveRecord");

void Prefs_SaveRecord_baseline(benchmark::State& state) {
  std::map<std::string, std::string, std::less<>> values;
  const std::string key = "DataLevelNormal";
  for (auto _ : state) {
    values[key] = kRecord;
    benchmark::DoNotOptimize(values);
  }
}
BENCHMARK(Prefs_SaveRecord_baseline)->Name("Prefs/SaveRecord/baseline");

}  // namespace
