// A tracer that keeps every record in memory, for tests that read back what the game traced.
#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Tracer.h"
#include "platform/core/Value.h"

namespace test_support {

struct RecordingTracer : eng::Tracer {
  std::vector<std::pair<std::string, eng::Value>> records;
  void record(std::string_view kind, eng::Value members) override { records.emplace_back(kind, std::move(members)); }
  // The members of every record of `kind`, in order.
  [[nodiscard]] std::vector<eng::Value> of(std::string_view kind) const {
    std::vector<eng::Value> found;
    for (const auto& [k, v] : records)
      if (k == kind) found.push_back(v);
    return found;
  }
  // "WinPopup+" for an open, "WinPopup-" for a close, in order.
  [[nodiscard]] std::vector<std::string> popups() const {
    std::vector<std::string> found;
    for (const auto& v : of("popup"))
      found.push_back(v.find("name")->as_string() + (v.find("open")->as_bool() ? "+" : "-"));
    return found;
  }
  // The clips of the sound effects heard, in order.
  [[nodiscard]] std::vector<std::string> sfx() const {
    std::vector<std::string> found;
    for (const auto& v : of("sfx")) found.push_back(v.find("clip")->as_string());
    return found;
  }
};

}  // namespace test_support
