#include "platform/backend/GameWindow.h"

#include "platform/backend/SdlExtras.h"
#include "platform/backend/TextFont.h"

#include <SDL.h>

#include <algorithm>
#include <string>

namespace eng {

struct GameWindow::Handles {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  ~Handles() {
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
};

std::unique_ptr<GameWindow> GameWindow::open(const WindowOptions& options, std::string& error) {
  // Touch reaches the game as finger events; the mouse copies SDL would make of them would
  // press twice.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
#ifdef __linux__
  // No X or Wayland display and no driver asked for: say so before SDL's probes print their own
  // complaints.
  auto set = [](const char* name) {
    const char* v = SDL_getenv(name);
    return v && *v;
  };
  if (!set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("SDL_VIDEODRIVER")) {
    error = "no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    return nullptr;
  }
#endif
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("no display to open a window on (") + SDL_GetError() + ")";
    return nullptr;
  }
  // SDL falls back to drivers that show nothing when there is no display; those count only when
  // asked for by name (tests run the window on the dummy driver).
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  const std::string name = driver ? driver : "";
  if ((name == "dummy" || name == "offscreen" || name == "evdev") && !(asked && *asked)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    error = "no display to open a window on";
    return nullptr;
  }
  std::unique_ptr<GameWindow> w(new GameWindow());
  w->sdl_ = std::make_unique<Handles>();
  // Full screen is entered once the window is there, as F11 does: so it works without a window
  // manager, and the window has its own size to come back to.
  const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  w->sdl_->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     std::max(1, options.width), std::max(1, options.height), flags);
  if (!w->sdl_->window) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  SDL_SetWindowMinimumSize(w->sdl_->window, 120, 200);
  if (!options.icon.empty()) {
    std::string why;
    const sdl::ImageLibrary* images = sdl::image_library(why);
    if (SDL_Surface* icon = images ? images->Load(options.icon.c_str()) : nullptr) {
      SDL_SetWindowIcon(w->sdl_->window, icon);
      SDL_FreeSurface(icon);
      w->has_icon_ = true;
    }
  }
  // The accelerated renderer first (OpenGL, also on llvmpipe), software only where there is none.
  w->sdl_->renderer = SDL_CreateRenderer(w->sdl_->window, -1,
                                         SDL_RENDERER_ACCELERATED | (options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0));
  if (!w->sdl_->renderer) w->sdl_->renderer = SDL_CreateRenderer(w->sdl_->window, -1, SDL_RENDERER_SOFTWARE);
  if (!w->sdl_->renderer) {
    error = std::string("cannot draw in the window: ") + SDL_GetError();
    return nullptr;
  }
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(w->sdl_->renderer, &info) == 0) {
    w->renderer_name_ = info.name ? info.name : "";
    w->vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  }
  if (options.fullscreen) w->toggle_fullscreen();
  w->renderer_ =
      std::make_unique<FrameRenderer>(w->sdl_->renderer, options.font.empty() ? TextFont::find().file : options.font);
  return w;
}

GameWindow::~GameWindow() {
  renderer_.reset();  // its textures belong to the SDL renderer
  sdl_.reset();
}

Vec2 GameWindow::to_screen(float window_x, float window_y) const {
  // Window points to renderer pixels (they differ on high-DPI screens), then out of the letterbox.
  int ww = 1, wh = 1, ow = 1, oh = 1;
  SDL_GetWindowSize(sdl_->window, &ww, &wh);
  SDL_GetRendererOutputSize(sdl_->renderer, &ow, &oh);
  const Vec2 out{window_x * static_cast<float>(ow) / static_cast<float>(std::max(1, ww)),
                 window_y * static_cast<float>(oh) / static_cast<float>(std::max(1, wh))};
  return renderer_->letterbox().to_screen(out);
}

Vec2 GameWindow::to_window(Vec2 screen_px) const {
  int ww = 1, wh = 1, ow = 1, oh = 1;
  SDL_GetWindowSize(sdl_->window, &ww, &wh);
  SDL_GetRendererOutputSize(sdl_->renderer, &ow, &oh);
  const Vec2 out = renderer_->letterbox().to_output(screen_px);
  return {out.x * static_cast<float>(ww) / static_cast<float>(std::max(1, ow)),
          out.y * static_cast<float>(wh) / static_cast<float>(std::max(1, oh))};
}

void GameWindow::poll(std::vector<WindowEvent>& out) {
  SDL_Event e;
  auto pointer = [&](WindowEvent::Kind kind, Vec2 p) {
    WindowEvent ev;
    ev.kind = kind;
    ev.screen_px = p;
    out.push_back(std::move(ev));
  };
  auto simple = [&](WindowEvent::Kind kind) {
    WindowEvent ev;
    ev.kind = kind;
    out.push_back(std::move(ev));
  };
  const Letterbox& box = renderer_->letterbox();
  auto on_screen = [&](Vec2 p) { return p.x >= 0 && p.y >= 0 && p.x <= box.screen.x && p.y <= box.screen.y; };
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT: simple(WindowEvent::Kind::Quit); break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        if (e.key.repeat) break;
        const SDL_Keycode k = e.key.keysym.sym;
        if (k == SDLK_ESCAPE || k == SDLK_AC_BACK) {
          if (e.type == SDL_KEYDOWN) simple(WindowEvent::Kind::Quit);
          break;
        }
        if (k == SDLK_F11) {
          if (e.type == SDL_KEYDOWN) toggle_fullscreen();
          break;
        }
        const char* name = SDL_GetKeyName(k);
        if (!name || !*name) break;
        WindowEvent ev;
        ev.kind = WindowEvent::Kind::Key;
        ev.key = name;
        ev.down = e.type == SDL_KEYDOWN;
        out.push_back(std::move(ev));
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || pointer_down_) break;
        if (const Vec2 p = to_screen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)); on_screen(p)) {
          pointer_down_ = true;
          pointer(WindowEvent::Kind::PointerDown, p);
        }
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID || !pointer_down_ || finger_ >= 0) break;
        pointer(WindowEvent::Kind::PointerMove,
                to_screen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !pointer_down_ || finger_ >= 0)
          break;
        pointer_down_ = false;
        pointer(WindowEvent::Kind::PointerUp,
                to_screen(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        // One finger drives the pointer, as the game reads a single touch.
        int ww = 1, wh = 1;
        SDL_GetWindowSize(sdl_->window, &ww, &wh);
        const Vec2 p = to_screen(e.tfinger.x * static_cast<float>(ww), e.tfinger.y * static_cast<float>(wh));
        const auto id = static_cast<long long>(e.tfinger.fingerId);
        if (e.type == SDL_FINGERDOWN) {
          if (pointer_down_ || !on_screen(p)) break;
          finger_ = id;
          pointer_down_ = true;
          pointer(WindowEvent::Kind::PointerDown, p);
        } else if (id == finger_) {
          if (e.type == SDL_FINGERMOTION) {
            pointer(WindowEvent::Kind::PointerMove, p);
          } else {
            finger_ = -1;
            pointer_down_ = false;
            pointer(WindowEvent::Kind::PointerUp, p);
          }
        }
        break;
      }
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_HIDDEN:  // a browser tab hidden, as a phone app sent to the background
          case SDL_WINDOWEVENT_MINIMIZED:
            if (!minimised_) simple(WindowEvent::Kind::Pause);
            minimised_ = true;
            break;
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_MAXIMIZED:
            if (minimised_) simple(WindowEvent::Kind::Resume);
            minimised_ = false;
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            if (!focus_lost_) simple(WindowEvent::Kind::Blur);
            focus_lost_ = true;
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            // Only a return: the first focus of a new window is how every run starts.
            if (focus_lost_) simple(WindowEvent::Kind::Focus);
            focus_lost_ = false;
            break;
          default: break;
        }
        break;
      default: break;
    }
  }
}

void GameWindow::draw(World& world, const AdOverlay& overlay) { renderer_->draw(world, overlay); }

void GameWindow::show() { SDL_RenderPresent(sdl_->renderer); }

void GameWindow::toggle_fullscreen() {
  SDL_Window* window = sdl_->window;
  if ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP) {
    SDL_SetWindowFullscreen(window, 0);
    // Without a window manager nothing gives the window its size back: SDL would keep the
    // screen's size for a window that is no longer full screen.
    SDL_SetWindowSize(window, windowed_.w, windowed_.h);
    SDL_SetWindowPosition(window, windowed_.x, windowed_.y);
    return;
  }
  SDL_GetWindowPosition(window, &windowed_.x, &windowed_.y);
  SDL_GetWindowSize(window, &windowed_.w, &windowed_.h);
  // The window covers the screen first: without a window manager the full-screen request alone
  // leaves the window as it was, and the frame, drawn at screen size, is cut off.
  SDL_Rect bounds{};
  if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window)), &bounds) == 0) {
    SDL_SetWindowPosition(window, bounds.x, bounds.y);
    SDL_SetWindowSize(window, bounds.w, bounds.h);
  }
  SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
}

bool GameWindow::fullscreen() const {
  return (SDL_GetWindowFlags(sdl_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void GameWindow::wait(double seconds) {
#ifdef __EMSCRIPTEN__
  // The browser calls each frame from its own loop: waiting would stall the page.
  (void)seconds;
  return;
#endif
  if (seconds <= 0) return;
  SDL_WaitEventTimeout(nullptr, std::max(1, static_cast<int>(seconds * 1000.0)));
}

Snapshot GameWindow::capture() const {
  Snapshot shot;
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(sdl_->renderer, &w, &h);
  shot.width = w;
  shot.height = h;
  shot.letterbox = renderer_->letterbox();
  shot.pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  SDL_RenderReadPixels(sdl_->renderer, nullptr, SDL_PIXELFORMAT_RGBA32, shot.pixels.data(), w * 4);
  return shot;
}

}  // namespace eng

namespace eng {

Rgba8 GameWindow::capture_pixel(int x, int y) const {
  Rgba8 pixel;
  const SDL_Rect one{x, y, 1, 1};
  SDL_RenderReadPixels(sdl_->renderer, &one, SDL_PIXELFORMAT_RGBA32, &pixel, 4);
  return pixel;
}

}  // namespace eng
