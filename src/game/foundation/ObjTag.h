// Tag names of scene nodes, and the level-resource paths.
#pragma once
#include <string_view>

namespace Quorvel::Dravik {

// Holds fixed strings as compile-time views, with no state of its own. Lookups match them exactly:
// Utils::FindMainCamera compares each camera node's tag with MainCamera, so a spelling changed
// here alone would make that search miss nodes still tagged the old way.
struct ObjTag {
  static constexpr std::string_view Respawn = "Respawn";
  static constexpr std::string_view Finish = "Finish";
  static constexpr std::string_view EditorOnly = "EditorOnly";
  static constexpr std::string_view MainCamera = "MainCamera";
  static constexpr std::string_view Player = "Player";
  static constexpr std::string_view GameController = "GameController";
  static constexpr std::string_view ScrollRectTag = "ScrollRectTag";
  static constexpr std::string_view _TagUICamera = "_TagUICamera";
  static constexpr std::string_view _TagCanvas = "_TagCanvas";
  static constexpr std::string_view ScrollButtonTag = "ScrollButtonTag";
  static constexpr std::string_view Guard = "Guard";
  static constexpr std::string_view LevelPath = "LevelNormal/Level";
  // LevelPath repeats this prefix, so change the two together.
  static constexpr std::string_view LevelFolder = "LevelNormal/";
  static constexpr std::string_view PATHImageLevel = "";
};

}  // namespace Quorvel::Dravik
