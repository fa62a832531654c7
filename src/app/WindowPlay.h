// `dravik play` in a window: the session's fixed 1/60 s frames paced by real time, drawn at the
// display's rate, the player's mouse, touch and keys fed to the game as script steps (so they can be
// recorded and replayed), the simulated ads drawn over the game, the sound played.
#pragma once
#include <filesystem>
#include <optional>

#include "app/PlaySession.h"
#include "platform/backend/GameWindow.h"

namespace app {

struct WindowPlayOptions {
  eng::WindowOptions window;
  std::optional<std::filesystem::path> record;  // --record FILE
};

// Exit status: 2 when there is no display (the message names --headless), 1 when the game could
// not start, else the session's own status.
int run_window(const PlayOptions& play, const WindowPlayOptions& options);

}  // namespace app
