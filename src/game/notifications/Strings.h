// The game's fixed English texts: messages, the level and save-him/her labels, and the reminder
// titles and bodies used when the phrase table has none.
#pragma once
#include <array>
#include <string_view>

namespace Quorvel::Dravik {

struct Strings {
  Strings() = delete;

  static constexpr std::string_view COMMON_ERROR_MESSAGE = "Some errors happened. Please try again later!";
  static constexpr std::string_view NETWORK_ERROR_MESSAGE =
      "Please check your internet connection to access this function!";
  static constexpr std::string_view LEVEL_TEXT_FORMAT = "Level {0}";
  static constexpr std::string_view SAVE_HIM_TEXT = "Save him";
  static constexpr std::string_view SAVE_HER_TEXT = "Save her";

  static constexpr std::array<std::string_view, 5> NotificationTitles = {
      "Pimsy is in danger.", "Pimsy now needs your help.", "Mission is possible!",
      "We are too close to the destination!", "We are almost there!"};
  static constexpr std::array<std::string_view, 4> NotificationBodies = {"Please!", "Come back and take your action!",
                                                                         "Let's go!", "Fighting!"};
};

}  // namespace Quorvel::Dravik
