#include "app/WindowPlay.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "app/InputRecorder.h"
#include "app/StopSignals.h"
#include "app/AdOverlayTracker.h"
#include "platform/audio/Mixer.h"
#include "platform/backend/FrameClock.h"
#include "platform/backend/SdlMixer.h"
#include "platform/core/World.h"
#include "platform/render/Screen.h"
#include "platform/ui/Pointer.h"

namespace app {
namespace {

// A point of the device screen (pixels, y down) in the pointer's reference space (y up), rounded
// to a hundredth so that the recorded text gives back exactly the number that was applied.
eng::Value reference_point(eng::World& world, eng::Vec2 screen_px) {
  const eng::Vec2 ref = eng::pointer(world).reference_resolution;
  const eng::Screen& s = world.service<eng::Screen>();
  const eng::Vec2 screen{static_cast<float>(s.width), static_cast<float>(s.height)};
  auto round2 = [](double v) { return std::round(v * 100.0) / 100.0; };
  const double x = round2(screen_px.x * ref.x / screen.x);
  const double y = round2((screen.y - screen_px.y) * ref.y / screen.y);
  return eng::Value::array({eng::Value(x), eng::Value(y)});
}

}  // namespace

int run_window(const PlayOptions& play, const WindowPlayOptions& options) {
  // The window first: without a display nothing else is touched (no save is opened).
  std::string error;
  auto window = eng::GameWindow::open(options.window, error);
  if (!window) {
    std::fprintf(stderr, "dravik: %s; to play without a window use `dravik play --headless`\n", error.c_str());
    return 2;
  }
  if (!window->renderer().font_error().empty())
    std::fprintf(stderr, "dravik: %s; texts are not drawn\n", window->renderer().font_error().c_str());

  std::unique_ptr<InputRecorder> recorder;
  if (options.record) {
    recorder = std::make_unique<InputRecorder>(*options.record, play.script_steps);
    if (!recorder->ok()) {
      std::fprintf(stderr, "%s: cannot write the recording\n", options.record->c_str());
      return 1;
    }
  }

  PlayOptions session_options = play;
  session_options.headless = false;
  SessionProblem problem;
  eng::SdlMixer* sound = nullptr;
  auto session = PlaySession::open(session_options, problem, [&sound](eng::World& w) {
    std::string why;
    eng::World* world = &w;
    auto mixer = eng::SdlMixer::open([world] { return world->real_time(); }, why);
    if (!mixer) {
      std::fprintf(stderr, "dravik: %s; playing without sound\n", why.c_str());
      return;
    }
    sound = mixer.get();
    eng::attach_mixer(w, std::move(mixer));
  });
  if (!session) {
    if (problem.where.empty()) std::fprintf(stderr, "%s\n", problem.message.c_str());
    else std::fprintf(stderr, "%s: %s\n", problem.where.c_str(), problem.message.c_str());
    return 1;
  }
  eng::World& world = session->world();
  AdOverlayTracker ads(*session);

  // The player's input waits for the next frame and is applied where script steps are, right
  // after the script's own steps of that frame.
  std::vector<eng::Value> pending;
  int live_line = recorder ? recorder->next_line() : 1 << 20;
  world.add_system(eng::Phase::BeforeUpdate, [&](eng::World& w) {
    for (eng::Value& step : pending) {
      const int line = recorder ? recorder->write(w.time(), step) : live_line++;
      session->script().apply_now(std::move(step), line);
    }
    pending.clear();
  });

  bool pointer_held = false;
  auto on_event = [&](const eng::WindowEvent& ev) {
    using Kind = eng::WindowEvent::Kind;
    switch (ev.kind) {
      case Kind::PointerDown:
        // A full-screen ad covers the game: its taps are the ad's, not the game's.
        if (ads.covered()) return;
        pointer_held = true;
        pending.push_back(eng::Value::object({{"press_xy", reference_point(world, ev.screen_px)}}));
        return;
      case Kind::PointerMove:
        if (!pointer_held) return;
        // One move a frame is all the game can see; keep the latest.
        if (!pending.empty() && pending.back().find("move_xy")) pending.pop_back();
        pending.push_back(eng::Value::object({{"move_xy", reference_point(world, ev.screen_px)}}));
        return;
      case Kind::PointerUp:
        if (!pointer_held) return;
        pointer_held = false;
        pending.push_back(eng::Value::object({{"release_xy", reference_point(world, ev.screen_px)}}));
        return;
      case Kind::Key:
        pending.push_back(eng::Value::object({{"key", ev.key}, {"down", ev.down}}));
        return;
      case Kind::Pause:
        pending.push_back(eng::Value::object({{"app", "pause"}}));
        return;
      case Kind::Resume:
        pending.push_back(eng::Value::object({{"app", "resume"}}));
        return;
      case Kind::Blur:
        pending.push_back(eng::Value::object({{"app", "blur"}}));
        return;
      case Kind::Focus:
        pending.push_back(eng::Value::object({{"app", "focus"}}));
        return;
      case Kind::Quit:
        pending.push_back(eng::Value::object({{"quit", true}}));
        return;
    }
  };

  StopSignals stop;
  using clock = std::chrono::steady_clock;
  eng::FrameClock frames;
  auto last = clock::now();
  std::vector<eng::WindowEvent> events;
  bool quit_asked = false;
  while (!session->finished()) {
    events.clear();
    window->poll(events);
    // Ctrl-C in the terminal ends the run as the window's close button does (and is recorded so).
    if (StopSignals::received() != 0) events.push_back({eng::WindowEvent::Kind::Quit, {}, {}, false});
    for (const auto& ev : events) {
      if (ev.kind == eng::WindowEvent::Kind::Quit) {
        if (quit_asked) continue;
        quit_asked = true;
      }
      on_event(ev);
    }
    const auto now = clock::now();
    const int due = frames.advance(std::chrono::duration<double>(now - last).count());
    last = now;
    for (int i = 0; i < due && !session->finished(); ++i) {
      session->advance_frame();
      ads.update();
      if (sound) sound->set_covered(ads.covered());
    }
    if (due > 0) {
      window->present(world, ads.overlay());
    } else {
      window->wait(frames.until_next());
    }
  }
  const int status = session->exit_status();
  const std::size_t failed = session->script().error_count();
  session.reset();  // saves flushed, the trace closed
  recorder.reset();
  StopSignals::reraise();
  if (status == 3) std::fprintf(stderr, "dravik: %zu script step(s) failed\n", failed);
  return status;
}

}  // namespace app
