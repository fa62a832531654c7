// `dravik screenshot`: runs the game headless to a game time and writes that frame as a PNG, drawn
// off-screen by the window's own drawing code (no display needed).
#pragma once
#include <filesystem>
#include <optional>

#include "app/PlaySession.h"

namespace app {

struct ScreenshotOptions {
  std::filesystem::path out;
  double at = 0;    // game seconds; the first frame at or after it is drawn
  int width = 540;  // the image, in pixels
  int height = 1140;
  // The data folder to play in; empty: a fresh one, removed afterwards, so the player's own saves
  // are neither read nor changed and every screenshot of the same script looks the same.
  std::optional<std::filesystem::path> data_dir;
};

int run_screenshot(const PlayOptions& play, const ScreenshotOptions& shot);

}  // namespace app
