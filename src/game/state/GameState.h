// The coarse state of the running game, kept by the game manager.
#pragma once
#include <cstdint>
#include <string_view>

#include "platform/data/FieldCodec.h"

namespace Quorvel::Dravik {

enum class GameState : std::int32_t {
  SessionStart = 0,  // no level has been shown yet
  StoryIntro = 1,    // the level waits on its story intro
  LevelIntro = 2,    // the level waits on its start screen
  GamePlay = 3,      // a level is being played
};

[[nodiscard]] std::string_view GameStateName(GameState state);

}  // namespace Quorvel::Dravik

template <>
struct eng::EnumNames<Quorvel::Dravik::GameState> {
  static constexpr std::string_view names[] = {"SessionStart", "StoryIntro", "LevelIntro", "GamePlay"};
};
