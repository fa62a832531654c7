// Runs the built dravik binary in a scratch folder and reads back its trace, for end-to-end tests.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/core/Value.h"
#include "platform/data/Json.h"

namespace app_test {

namespace fs = std::filesystem;

inline std::string read_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void write_text(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// One JSON value per line of a JSON Lines file.
inline std::vector<eng::Value> read_json_lines(const fs::path& file) {
  std::vector<eng::Value> records;
  std::istringstream in(read_text(file));
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    auto v = eng::parse_json(line);
    EXPECT_TRUE(v.has_value()) << "not JSON: " << line;
    if (v) records.push_back(std::move(*v));
  }
  return records;
}

inline std::string text_of(const eng::Value& record, const char* member) {
  const eng::Value* v = record.find(member);
  return v && v->is_string() ? v->as_string() : std::string{};
}

// A fresh scratch folder per test, removed afterwards.
class AppRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id keeps suites of several checkouts that run at once out of each other's folders.
    root_ = fs::temp_directory_path() / (std::string("dravik_app_") + std::to_string(::getpid()) + "_" +
                                         info->test_suite_name() + "_" + info->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  [[nodiscard]] fs::path path(const std::string& name) const { return root_ / name; }

  // Runs `dravik <args>` with stdout and stderr captured; returns the exit status.
  int run(const std::string& args) {
    const std::string cmd = std::string("\"") + DRAVIK_BINARY + "\" " + args + " >\"" + path("out.txt").string() +
                            "\" 2>\"" + path("err.txt").string() + "\"";
    const int raw = std::system(cmd.c_str());
    out_ = read_text(path("out.txt"));
    err_ = read_text(path("err.txt"));
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }

  // A headless play run on the data folder "data" writing "trace.jsonl".
  int play(const std::string& extra) {
    return run("play --headless --data-dir \"" + path("data").string() + "\" --trace \"" +
               path("trace.jsonl").string() + "\" " + extra);
  }

  [[nodiscard]] std::vector<eng::Value> trace() const { return read_json_lines(path("trace.jsonl")); }

  // A data folder where level `id` is the one in progress with its story already seen, so the game
  // opens on the main menu over that level. Returns false (with err_ saying why) if prefs refused.
  [[nodiscard]] bool seed_level_in_progress(const std::string& data, int id) {
    const std::string record = "{\"LastProcessing\":" + std::to_string(id) + ",\"Current\":" + std::to_string(id) +
                               ",\"LastWin\":" + std::to_string(id - 1) +
                               ",\"Count\":0,\"MaxStageIndex\":0,\"playedStageIndex\":0}";
    return run("prefs --data-dir \"" + data + "\" set DataLevelNormal string '" + record + "'") == 0 &&
           run("prefs --data-dir \"" + data + "\" set StoryIntro_" + std::to_string(id) + " int 1") == 0;
  }

  // The values written under a preference key, in order.
  [[nodiscard]] std::vector<std::string> pref_writes(const std::string& key) const {
    std::vector<std::string> values;
    for (const auto& r : trace())
      if (text_of(r, "k") == "prefs" && text_of(r, "key") == key) values.push_back(text_of(r, "value"));
    return values;
  }

  fs::path root_;
  std::string out_, err_;
};

}  // namespace app_test
