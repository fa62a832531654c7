// Drives a PlaySession from a window: the player's events become script steps applied at the start
// of the next frame (right after the script's own steps of that frame, and recorded when asked),
// frames run as the real-time clock says, the frame is drawn with the ads over it, and the sound
// holds still while a full-screen ad covers the game.
#pragma once
#include <vector>

#include "app/AdOverlayTracker.h"
#include "platform/backend/FrameClock.h"
#include "platform/backend/GameWindow.h"
#include "platform/core/Value.h"

namespace eng {
class SdlMixer;
}

namespace app {

class InputRecorder;
class PlaySession;

class WindowDriver {
 public:
  // `recorder` and `sound` may be null. The session must outlive the driver.
  WindowDriver(PlaySession& session, InputRecorder* recorder, eng::SdlMixer* sound);
  ~WindowDriver();
  WindowDriver(const WindowDriver&) = delete;
  WindowDriver& operator=(const WindowDriver&) = delete;

  // One event of the player's, heard on the next frame.
  void handle(const eng::WindowEvent& event);
  // Runs `frames` fixed frames (stopping early when the run ends).
  void run_frames(int frames);
  // Takes the window's events, runs the frames real time asks for and draws; returns when there
  // is nothing to do until the next frame is due.
  void tick(eng::GameWindow& window, double elapsed_seconds);
  [[nodiscard]] const eng::AdOverlay& overlay() const { return ads_.overlay(); }
  [[nodiscard]] bool finished() const;

 private:
  void apply_pending();

  PlaySession& session_;
  InputRecorder* recorder_;
  eng::SdlMixer* sound_;
  AdOverlayTracker ads_;
  eng::FrameClock clock_;
  std::vector<eng::Value> pending_;
  std::vector<eng::WindowEvent> events_;
  int system_ = 0;
  int live_line_ = 1 << 20;  // trace step numbers of unrecorded input, clear of any script's lines
  bool pointer_held_ = false;
  bool quit_asked_ = false;
};

}  // namespace app
