// Crash safety of the store, tried at every file operation of a save sequence: each operation in
// turn fails (and the store goes on) or stops the process there, followed by a power cut. After
// each, the store must read back whole as one of the states the sequence went through, never one
// older than the last save that was acknowledged (flush() returned true).
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <random>
#include <vector>

#include "SimulatedDisk.h"
#include "platform/prefs/PreferenceStore.h"

namespace {

using eng::PreferenceStore;
using prefs_test::SimulatedDisk;
using State = std::map<std::string, std::int32_t>;

const std::filesystem::path kFolder = "/data";
const std::string kMain = "/data/prefs.json";
const std::string kBackup = "/data/prefs.json.bak";

struct Save {
  std::string key;
  std::int32_t value;
};

struct Scenario {
  const char* name;
  std::function<void(SimulatedDisk&)> setup;
  State opened;  // what the store holds once open
  bool damaged;  // the setup leaves damage for opening to find again (until a recovery completes)
  std::vector<Save> saves;
};

std::string store_file(const State& state) {
  std::string text = "{";
  for (const auto& [k, v] : state)
    text += (text.size() > 1 ? "," : "") + ("\"" + k + "\":{\"int\":" + std::to_string(v) + "}");
  return text + "}";
}

// Opens the store on `disk` and reads back every value; `report` gets what opening found.
State read_back(SimulatedDisk& disk, std::vector<std::string>& report) {
  PreferenceStore store(kFolder, disk);
  report = store.open_report();
  State state;
  for (const auto& [key, value] : store.entries()) state[key] = std::get<std::int32_t>(value);
  return state;
}

// Runs the scenario's saves, each acknowledged or not by flush(); returns the index (into the
// states: 0 = as opened) of the last acknowledged one.
std::size_t run_saves(SimulatedDisk& disk, const Scenario& scenario) {
  std::size_t last_acknowledged = 0;
  PreferenceStore store(kFolder, disk);
  store.flush();  // a recovery rewrite happens first, on its own
  for (std::size_t i = 0; i < scenario.saves.size(); ++i) {
    store.set_int(scenario.saves[i].key, scenario.saves[i].value);
    if (store.flush()) last_acknowledged = i + 1;
  }
  return last_acknowledged;
}

std::vector<State> states_of(const Scenario& scenario) {
  std::vector<State> states{scenario.opened};
  for (const auto& save : scenario.saves) {
    State next = states.back();
    next[save.key] = save.value;
    states.push_back(std::move(next));
  }
  return states;
}

std::string describe(const State& state) { return store_file(state); }

// Checks that what `disk` holds is one of `states` from `oldest` on; returns false (and reports) if not.
bool holds_a_state_from(SimulatedDisk& disk, const std::vector<State>& states, std::size_t oldest, bool damaged,
                        const std::string& context) {
  std::vector<std::string> report;
  const State got = read_back(disk, report);
  for (std::size_t i = oldest; i < states.size(); ++i)
    if (got == states[i]) {
      if (damaged) return true;
      EXPECT_TRUE(report.empty()) << context << ": " << report.front();
      return report.empty();
    }
  ADD_FAILURE() << context << ": read back " << describe(got) << ", not a state from #" << oldest;
  return false;
}

std::vector<Scenario> scenarios() {
  return {
      {"first saves in an empty folder", [](SimulatedDisk&) {}, {}, false, {{"a", 1}, {"b", 2}, {"a", 3}}},
      {"saves over a store with a previous copy",
       [](SimulatedDisk& disk) {
         disk.put(kMain, store_file({{"c", 2}}));
         disk.put(kBackup, store_file({{"c", 1}}));
       },
       {{"c", 2}},
       false,
       {{"a", 1}, {"c", 3}}},
      {"recovery of a damaged store file from the previous copy",
       [](SimulatedDisk& disk) {
         disk.put(kMain, "{\"c\":{\"int\":");
         disk.put(kBackup, store_file({{"c", 1}, {"d", 4}}));
       },
       {{"c", 1}, {"d", 4}},
       true,
       {{"c", 5}}},
      {"a missing store file with a previous copy",
       [](SimulatedDisk& disk) {
         disk.put(kBackup, store_file({{"c", 1}}));
       },
       {{"c", 1}},
       true,
       {{"c", 7}, {"e", 8}}},
  };
}

// Every operation of every scenario, failed and stopped at. Returns the number of injection points.
std::size_t try_every_operation(const std::vector<Scenario>& all) {
  std::size_t points = 0;
  for (const auto& scenario : all) {
    SCOPED_TRACE(scenario.name);
    SimulatedDisk initial;
    scenario.setup(initial);
    const auto states = states_of(scenario);

    SimulatedDisk dry = initial;
    EXPECT_EQ(run_saves(dry, scenario), scenario.saves.size()) << "with no fault every save is acknowledged";
    const std::size_t operations = dry.operations();
    EXPECT_GT(operations, scenario.saves.size() * 5);

    for (std::size_t n = 1; n <= operations; ++n) {
      for (auto fault : {SimulatedDisk::Fault::fail, SimulatedDisk::Fault::stop}) {
        ++points;
        const std::string context = std::string(fault == SimulatedDisk::Fault::fail ? "failed" : "stopped") +
                                    " at operation " + std::to_string(n) + " of " + std::to_string(operations);
        SimulatedDisk disk = initial;
        disk.inject(n, fault);
        const std::size_t acknowledged = run_saves(disk, scenario);
        if (fault == SimulatedDisk::Fault::fail) {
          EXPECT_GE(acknowledged + 1, scenario.saves.size()) << context << ": later saves go through again";
        }
        // The process restarts with the page cache intact ...
        SimulatedDisk restarted = disk;
        if (!holds_a_state_from(restarted, states, acknowledged, scenario.damaged, context + ", restarted"))
          return points;
        // ... or the power goes and only what was made durable remains.
        disk.restart();
        if (!holds_a_state_from(disk, states, acknowledged, scenario.damaged, context + ", after a power cut"))
          return points;
      }
    }
  }
  return points;
}

TEST(PrefsCrashSafety, EveryFailedOrStoppedOperationLeavesAnAcknowledgedState) {
  const std::size_t points = try_every_operation(scenarios());
  std::cout << "[ crash safety ] " << points << " injection points covered\n";
  RecordProperty("injection_points", static_cast<int>(points));
}

// Longer sequences of random saves, by flag: DRAVIK_CRASH_ROUNDS=N runs N random scenarios.
TEST(PrefsCrashSafety, RandomSaveSequencesByFlag) {
  const char* rounds_text = std::getenv("DRAVIK_CRASH_ROUNDS");
  if (!rounds_text) GTEST_SKIP() << "set DRAVIK_CRASH_ROUNDS=N for N random save sequences";
  const int rounds = std::atoi(rounds_text);
  std::mt19937 rng(2024);
  std::vector<Scenario> all;
  for (int r = 0; r < rounds; ++r) {
    Scenario s{"random", [](SimulatedDisk&) {}, {}, false, {}};
    const int saves = std::uniform_int_distribution<int>(2, 12)(rng);
    for (int i = 0; i < saves; ++i)
      s.saves.push_back({std::string(1, static_cast<char>('a' + rng() % 4)), static_cast<std::int32_t>(rng() % 1000)});
    all.push_back(std::move(s));
  }
  const std::size_t points = try_every_operation(all);
  std::cout << "[ crash safety ] " << points << " injection points covered in " << rounds << " random sequences\n";
}

}  // namespace
