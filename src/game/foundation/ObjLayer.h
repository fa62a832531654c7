// Names of the rendering layers.
#pragma once
#include <string_view>

namespace Quorvel::Dravik {

// Gives each rendering layer name one spelling, so a mistyped constant fails to compile instead of
// passing on a wrong string. The views point at string literals, so they need no instance and stay
// valid for the whole run.
struct ObjLayer {
  static constexpr std::string_view PostProcessing = "PostProcessing";
  static constexpr std::string_view Ground = "Ground";
  static constexpr std::string_view Character = "Character";
  static constexpr std::string_view Editor = "Editor";
  static constexpr std::string_view EndGame = "EndGame";
  static constexpr std::string_view Prop = "Prop";
  static constexpr std::string_view Item = "Item";
  static constexpr std::string_view Decorate = "Decorate";
  static constexpr std::string_view Guard = "Guard";
  static constexpr std::string_view Boss = "Boss";
  static constexpr std::string_view BlowerEditor = "BlowerEditor";
};

}  // namespace Quorvel::Dravik
