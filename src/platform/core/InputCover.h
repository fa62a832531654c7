// What covers the game so that the player's input cannot reach it (a full-screen ad); one per
// World, set by whoever puts the cover up and read by the input systems.
#pragma once
#include <string>

namespace eng {

struct InputCover {
  std::string by;  // what covers the game ("interstitial", ...); empty when nothing does
  [[nodiscard]] bool covered() const { return !by.empty(); }
};

}  // namespace eng
