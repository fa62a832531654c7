// What the screens asked of the gameplay controller, recorded by a test double of its operations.
// The double stands in only while the gameplay implementation is not in the tree; the tests that
// read these records are compiled only then (UI_GAMEPLAY_DOUBLE).
#pragma once
#include <string>
#include <vector>

#if !__has_include("game/gameplay/GamePlayController.cpp")
#define UI_GAMEPLAY_DOUBLE 1
#else
#define UI_GAMEPLAY_DOUBLE 0
#endif

namespace ui_test {

struct GameplayCalls {
  std::vector<std::string> calls;  // "SelectLevel 3", "StartLevelWithResource LevelNormal/Level4 3", ...
  bool intersEligible = false;     // the answer to IsIntersAdsEligible(NoWhere)
  bool selectSucceeds = true;      // the answer to SelectLevel

  void Clear() { *this = GameplayCalls{}; }
  [[nodiscard]] int Count(const std::string& call) const {
    int n = 0;
    for (const auto& c : calls) n += c == call ? 1 : 0;
    return n;
  }
};

GameplayCalls& Gameplay();

}  // namespace ui_test
