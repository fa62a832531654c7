// The game's desktop window (SDL2): a resizable portrait window, high-DPI aware, with the device
// screen letterboxed inside; mouse, touch and keys come out as events in device-screen pixels.
#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/FrameRenderer.h"
#include "platform/backend/Snapshot.h"
#include "platform/core/Math.h"

namespace eng {

class World;

struct WindowOptions {
  int width = 540;  // window size in points (the desktop's logical pixels)
  int height = 1140;
  bool fullscreen = false;
  std::string title = "Dravik";
  std::filesystem::path font;  // the texts' font; empty: TextFont::find()
  std::filesystem::path icon;  // the window's icon (SVG or PNG); none when empty or unreadable
  bool vsync = true;           // off: frames as fast as they draw (benchmarks measure the frame, not the display)
};

// What the player did, as the game should hear it.
struct WindowEvent {
  enum class Kind { PointerDown, PointerMove, PointerUp, Key, Pause, Resume, Blur, Focus, Quit };
  Kind kind = Kind::Quit;
  Vec2 screen_px;   // pointer events: device-screen pixels (y down)
  std::string key;  // Key: the key's name ("R", "Space")
  bool down = false;
};

class GameWindow {
 public:
  // Opens the window and its renderer (accelerated where there is one, else software). nullptr and
  // `error` when there is no display or the window cannot be made.
  [[nodiscard]] static std::unique_ptr<GameWindow> open(const WindowOptions& options, std::string& error);
  ~GameWindow();
  GameWindow(const GameWindow&) = delete;
  GameWindow& operator=(const GameWindow&) = delete;

  // Takes every pending event; the window's own keys (F11, Escape) are handled here.
  void poll(std::vector<WindowEvent>& out);
  // Draws the world (not yet shown: capture() reads it), then shows what was drawn.
  void draw(World& world, const AdOverlay& overlay);
  void show();
  void present(World& world, const AdOverlay& overlay) {
    draw(world, overlay);
    show();
  }
  // SDL's desktop full screen, with or without a window manager; the second call gives the window
  // its size and place from before.
  void toggle_fullscreen();
  [[nodiscard]] bool fullscreen() const;
  // The icon of WindowOptions was read and given to the window.
  [[nodiscard]] bool has_icon() const { return has_icon_; }
  // The frame drawn and not yet shown.
  [[nodiscard]] Snapshot capture() const;
  // One pixel of what was last drawn; waits until the drawing is done (benchmarks time whole frames).
  [[nodiscard]] Rgba8 capture_pixel(int x, int y) const;
  // Blocks for up to `seconds` (0: returns at once) or until an event arrives.
  void wait(double seconds);

  [[nodiscard]] FrameRenderer& renderer() { return *renderer_; }
  // The SDL renderer in use ("opengl", "software", ...), for the log and benchmarks.
  [[nodiscard]] const std::string& renderer_name() const { return renderer_name_; }
  [[nodiscard]] bool vsync() const { return vsync_; }
  // A device-screen pixel (y down) to the window point over it.
  [[nodiscard]] Vec2 to_window(Vec2 screen_px) const;

 private:
  GameWindow() = default;
  // A window point to the device screen pixel under it.
  [[nodiscard]] Vec2 to_screen(float window_x, float window_y) const;

  struct Handles;
  std::unique_ptr<Handles> sdl_;
  std::unique_ptr<FrameRenderer> renderer_;
  std::string renderer_name_;
  bool vsync_ = false;
  bool has_icon_ = false;
  bool minimised_ = false;
  bool focus_lost_ = false;
  bool pointer_down_ = false;
  long long finger_ = -1;  // the finger that holds the pointer, -1: none
  struct {
    int x = 0, y = 0, w = 540, h = 1140;
  } windowed_;  // the window's place and size before full screen
};

}  // namespace eng
