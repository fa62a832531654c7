// The browser's entry point (the WebAssembly build): the same session and window driver as
// `dravik play`, one frame per call of the browser's animation loop. The page (web/shell.html) has
// mounted the data folder from IndexedDB and preloaded the content before main runs.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "app/InputRecorder.h"
#include "app/PlaySession.h"
#include "app/WindowDriver.h"
#include "app/WindowSound.h"
#include "platform/backend/FrameRenderer.h"
#include "platform/backend/GameWindow.h"
#include "platform/core/World.h"
#include "platform/data/Json.h"
#include "platform/render/Screen.h"
#include "platform/ui/Pointer.h"

namespace {

struct WebGame {
  std::unique_ptr<eng::GameWindow> window;
  std::unique_ptr<app::PlaySession> session;
  std::unique_ptr<app::WindowDriver> driver;
  eng::SdlMixer* sound = nullptr;
  std::unique_ptr<app::InputRecorder> recorder;
  double last_ms = 0;
  bool hidden = false;
  // The page was opened with ?record: the trace and the player's input go to /tmp (trace.jsonl,
  // input.jsonl), where the web test reads them; `dravik play --script` replays the input.
  bool record = false;
  // Test runs only (with ?record&fast=N): N game frames for each of the page's frames, so a
  // play-through of every level takes minutes instead of the better part of an hour. The extra
  // frames run before the drawn one, which therefore shows the newest state.
  int frames_per_draw = 1;
  // What the page's frames cost, for the web test's figures: the undrawn fast frames are the
  // game's side alone; a whole tick adds the drawing.
  double game_ms = 0, tick_ms = 0;
  long game_frames = 0, ticks = 0;
  // The ticks that drew a frame, what they cost, and what the sprite bakes did in them.
  double drawn_ms = 0;
  long drawn_ticks = 0, bakes_made = 0, baked_sprites = 0;
};

WebGame* game = nullptr;

bool open_session(WebGame& g) {
  app::PlayOptions options;
  options.data_dir = "/data";
  options.content_dir = "/content";
  if (g.record) {
    options.trace = "/tmp/trace.jsonl";
    g.recorder = std::make_unique<app::InputRecorder>("/tmp/input.jsonl", options.script_steps);
  }
  app::SessionProblem problem;
  g.sound = nullptr;
  g.session = app::PlaySession::open(options, problem, [&g](eng::World& w) { g.sound = app::attach_window_sound(w); });
  if (!g.session) {
    std::fprintf(stderr, "%s%s%s\n", problem.where.c_str(), problem.where.empty() ? "" : ": ", problem.message.c_str());
    return false;
  }
  g.driver = std::make_unique<app::WindowDriver>(*g.session, g.recorder.get(), g.sound);
  return true;
}

void frame() {
  WebGame& g = *game;
  const double now = emscripten_get_now();
  const double elapsed = (now - g.last_ms) / 1000.0;
  g.last_ms = now;
  if (g.hidden) return;
  if (g.frames_per_draw > 1) {
    const double start = emscripten_get_now();
    g.driver->run_frames(g.frames_per_draw - 1);
    g.game_ms += emscripten_get_now() - start;
    g.game_frames += g.frames_per_draw - 1;
  }
  const double start = emscripten_get_now();
  const auto before = g.session->world().frame_count();
  g.driver->tick(*g.window, elapsed);
  const double spent = emscripten_get_now() - start;
  g.tick_ms += spent;
  ++g.ticks;
  if (g.session->world().frame_count() != before) {
    const eng::FrameStats& drawn = g.window->renderer().stats();
    g.drawn_ms += spent;
    ++g.drawn_ticks;
    g.bakes_made += drawn.bakes_made;
    g.baked_sprites += drawn.baked_sprites;
  }
  if (g.record)
    if (app::TraceWriter* trace = g.session->tracer()) trace->flush();  // read between frames
  if (g.driver->finished()) {
    // Escape, the back gesture or the page closing ended the run: everything is saved. A page has
    // nowhere to quit to, so the game starts again from its first screen.
    g.driver.reset();
    g.session.reset();
    g.recorder.reset();
    if (!open_session(g)) emscripten_cancel_main_loop();
  }
}

void set_hidden(bool hidden) {
  WebGame& g = *game;
  if (!g.driver || g.hidden == hidden) return;
  // The page's own loop stops while hidden, so the pause is applied now, through the same step
  // a window's minimising makes (the store is made durable and written through).
  g.driver->handle({hidden ? eng::WindowEvent::Kind::Pause : eng::WindowEvent::Kind::Resume, {}, {}, false});
  if (hidden) g.driver->run_frames(1);
  g.hidden = hidden;
  g.last_ms = emscripten_get_now();  // the time away is not game time
}

EM_BOOL on_visibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
  set_hidden(e->hidden != 0);
  return EM_FALSE;
}

}  // namespace

extern "C" {
// Read by the page and the web test: the game's clock and frame.
EMSCRIPTEN_KEEPALIVE double dravik_game_time() { return game && game->session ? game->session->world().time() : -1; }
EMSCRIPTEN_KEEPALIVE double dravik_frame() {
  return game && game->session ? static_cast<double>(game->session->world().frame_count()) : -1;
}
EMSCRIPTEN_KEEPALIVE void dravik_set_hidden(int hidden) { set_hidden(hidden != 0); }
// Vector sprites drawn from baked textures (1) or as triangles every frame (0, this build's way):
// the web test measures the drawn tick both ways in one page.
EMSCRIPTEN_KEEPALIVE void dravik_set_sprite_baking(int on) {
  if (game && game->window) game->window->renderer().set_sprite_baking(on != 0);
}

// Where the player would touch to reach things, in page (CSS) pixels, as JSON: the centre of the
// node at `path` ([x, y] or null), and the open option popup's buttons ([{"id", "passes", "x", "y"}]).
// The web test taps there: the same pointer path as a finger.
EMSCRIPTEN_KEEPALIVE const char* dravik_point_of(const char* path);
EMSCRIPTEN_KEEPALIVE const char* dravik_options();
// {"game_frames", "game_ms", "ticks", "tick_ms", "drawn_ticks", "drawn_ms", "bakes_made",
// "baked_sprites"}: see WebGame.
EMSCRIPTEN_KEEPALIVE const char* dravik_frame_stats();
}

namespace {
std::string answer;

eng::Value page_point(eng::Node& node) {
  eng::World& world = game->session->world();
  const eng::Screen& screen = world.service<eng::Screen>();
  const eng::Vec2 c = eng::node_screen_center(node);  // y up
  const eng::Vec2 p = game->window->to_window({c.x, static_cast<float>(screen.height) - c.y});
  return eng::Value::array({eng::Value(static_cast<double>(p.x)), eng::Value(static_cast<double>(p.y))});
}
}  // namespace

const char* dravik_point_of(const char* path) {
  eng::Node* node = game && game->session ? game->session->world().find(path) : nullptr;
  answer = node && node->active_in_hierarchy() ? eng::to_json(page_point(*node)) : "null";
  return answer.c_str();
}

const char* dravik_options() {
  eng::Value::Array out;
  if (game && game->session)
    for (const auto& b : game->session->option_buttons())
      out.push_back(eng::Value::object(
          {{"id", eng::Value(b.id)}, {"passes", eng::Value(b.passes)}, {"at", page_point(*b.node)}}));
  answer = eng::to_json(eng::Value(std::move(out)));
  return answer.c_str();
}

const char* dravik_frame_stats() {
  if (!game) return "null";
  auto count = [](long n) { return eng::Value(static_cast<double>(n)); };
  answer = eng::to_json(eng::Value::object({{"game_frames", count(game->game_frames)},
                                            {"game_ms", eng::Value(game->game_ms)},
                                            {"ticks", count(game->ticks)},
                                            {"tick_ms", eng::Value(game->tick_ms)},
                                            {"drawn_ticks", count(game->drawn_ticks)},
                                            {"drawn_ms", eng::Value(game->drawn_ms)},
                                            {"bakes_made", count(game->bakes_made)},
                                            {"baked_sprites", count(game->baked_sprites)}}));
  return answer.c_str();
}

int main() {
  game = new WebGame();
  game->record = EM_ASM_INT({ return new URLSearchParams(location.search).has('record') ? 1 : 0; }) != 0;
  if (game->record) {
    const int fast = EM_ASM_INT({ return parseInt(new URLSearchParams(location.search).get('fast'), 10) || 1; });
    game->frames_per_draw = std::clamp(fast, 1, 64);
  }
  eng::WindowOptions options;
  options.width = EM_ASM_INT({ return window.innerWidth; });
  options.height = EM_ASM_INT({ return window.innerHeight; });
  std::string error;
  game->window = eng::GameWindow::open(options, error);
  if (!game->window) {
    std::fprintf(stderr, "dravik: %s\n", error.c_str());
    return 1;
  }
  // Vector sprites stay triangles here: on SwiftShader's WebGL a drawn tick of level 1's end took
  // 4.3-5.8 ms from bakes against 2.4-3.2 ms as triangles, and each bake reads the GPU back at once
  // (every level on the test clock: 10.4 ms a tick with 2000 bakes, 2.6 ms without).
  game->window->renderer().set_sprite_baking(false);
  if (!game->window->renderer().font_error().empty())
    std::fprintf(stderr, "dravik: %s; texts are not drawn\n", game->window->renderer().font_error().c_str());
  if (!open_session(*game)) return 1;
  emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, on_visibility);
  game->last_ms = emscripten_get_now();
  emscripten_set_main_loop(frame, 0, false);
  return 0;
}
