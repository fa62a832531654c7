// What an action does, how its skeleton animation plays and the axis of a background loop; stored
// as 32-bit integers in level data and authored by number or by name.
#pragma once
#include <cstdint>
#include <string_view>

#include "platform/data/FieldCodec.h"

namespace Quorvel::Dravik {

enum class ActionType : std::int32_t {
  Anim = 0,
  Move = 1,
  Scale = 2,
  Active = 3,
  Fade = 4,
  Rotation = 5,
  FadeScene = 6,
  ZoomCamera = 7,
  Jump = 8,
  Shake = 9,
  ChangeOrderLayer = 10,
  FadeSpine = 11,
  KillAll = 12,
  Init = 13,
  MoveBy = 14,
  MoveCombo = 15,
  BgLoop = 16,
  StopAction = 17,
  BgLoopY = 18,
  SoundIfExist = 19,
  SoundRepeat = 20,
  PlaySoundBg = 21,
  ReturnSoundBg = 22,
  ChangeSkinAnim = 23,
  ResetAction = 24,
  TimeScaleAnim = 25,
  None = 26,
};

// Loop: the animation loops and the action calls back after its time; End: it plays once and the
// action calls back when it has played.
enum class AnimType : std::int32_t { Loop = 0, End = 1 };

enum class LoopDirection : std::int32_t { Horizontal = 0, Vertical = 1 };

}  // namespace Quorvel::Dravik

template <>
struct eng::EnumNames<Quorvel::Dravik::ActionType> {
  // An action of a type outside the table loads and does nothing (validation lists it).
  static constexpr bool keeps_unknown = true;
  static constexpr std::string_view names[] = {"Anim",
                                               "Move",
                                               "Scale",
                                               "Active",
                                               "Fade",
                                               "Rotation",
                                               "FadeScene",
                                               "ZoomCamera",
                                               "Jump",
                                               "Shake",
                                               "ChangeOrderLayer",
                                               "FadeSpine",
                                               "KillAll",
                                               "Init",
                                               "MoveBy",
                                               "MoveCombo",
                                               "BgLoop",
                                               "StopAction",
                                               "BgLoopY",
                                               "SoundIfExist",
                                               "SoundRepeat",
                                               "PlaySoundBg",
                                               "ReturnSoundBg",
                                               "ChangeSkinAnim",
                                               "ResetAction",
                                               "TimeScaleAnim",
                                               "None"};
};

template <>
struct eng::EnumNames<Quorvel::Dravik::AnimType> {
  static constexpr std::string_view names[] = {"Loop", "End"};
};

template <>
struct eng::EnumNames<Quorvel::Dravik::LoopDirection> {
  static constexpr std::string_view names[] = {"Horizontal", "Vertical"};
};
