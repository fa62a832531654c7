#include "app/WindowDriver.h"

#include <cmath>

#include "app/InputRecorder.h"
#include "app/PlaySession.h"
#include "app/StopSignals.h"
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
  const double w = s.width > 0 ? s.width : 1, h = s.height > 0 ? s.height : 1;
  auto round2 = [](double v) { return std::round(v * 100.0) / 100.0; };
  const double x = round2(screen_px.x * ref.x / w);
  const double y = round2((h - screen_px.y) * ref.y / h);
  return eng::Value::array({eng::Value(x), eng::Value(y)});
}

}  // namespace

WindowDriver::WindowDriver(PlaySession& session, InputRecorder* recorder, eng::SdlMixer* sound)
    : session_(session), recorder_(recorder), sound_(sound), ads_(session) {
  if (recorder_) live_line_ = recorder_->next_line();
  // Registered after the session's script runner, so the player's steps of a frame come after
  // the script's, as they do when the recording is replayed.
  system_ = session_.world().add_system(eng::Phase::BeforeUpdate, [this](eng::World&) { apply_pending(); });
}

WindowDriver::~WindowDriver() { session_.world().remove_system(system_); }

bool WindowDriver::finished() const { return session_.finished(); }

void WindowDriver::apply_pending() {
  eng::World& world = session_.world();
  for (eng::Value& step : pending_) {
    const int line = recorder_ ? recorder_->write(world.time(), step) : live_line_++;
    session_.script().apply_now(std::move(step), line);
  }
  pending_.clear();
}

void WindowDriver::handle(const eng::WindowEvent& ev) {
  using Kind = eng::WindowEvent::Kind;
  eng::World& world = session_.world();
  auto push = [this](eng::Value step) { pending_.push_back(std::move(step)); };
  switch (ev.kind) {
    case Kind::PointerDown:
      // A full-screen ad covers the game: its taps are the ad's, not the game's.
      if (ads_.covered()) return;
      pointer_held_ = true;
      push(eng::Value::object({{"press_xy", reference_point(world, ev.screen_px)}}));
      return;
    case Kind::PointerMove:
      if (!pointer_held_) return;
      // One move a frame is all the game can see: keep the latest.
      if (!pending_.empty() && pending_.back().find("move_xy")) pending_.pop_back();
      push(eng::Value::object({{"move_xy", reference_point(world, ev.screen_px)}}));
      return;
    case Kind::PointerUp:
      if (!pointer_held_) return;
      pointer_held_ = false;
      push(eng::Value::object({{"release_xy", reference_point(world, ev.screen_px)}}));
      return;
    case Kind::Key: push(eng::Value::object({{"key", ev.key}, {"down", ev.down}})); return;
    case Kind::Pause: push(eng::Value::object({{"app", "pause"}})); return;
    case Kind::Resume: push(eng::Value::object({{"app", "resume"}})); return;
    case Kind::Blur: push(eng::Value::object({{"app", "blur"}})); return;
    case Kind::Focus: push(eng::Value::object({{"app", "focus"}})); return;
    case Kind::Quit:
      if (quit_asked_) return;
      quit_asked_ = true;
      push(eng::Value::object({{"quit", true}}));
      return;
  }
}

void WindowDriver::run_frames(int frames) {
  for (int i = 0; i < frames && !session_.finished(); ++i) {
    session_.advance_frame();
    ads_.update();
    if (sound_) sound_->set_covered(ads_.covered());
  }
}

void WindowDriver::tick(eng::GameWindow& window, double elapsed_seconds) {
  events_.clear();
  window.poll(events_);
  // Ctrl-C in the terminal ends the run as the close button does (and is recorded so).
  if (StopSignals::received() != 0) events_.push_back({eng::WindowEvent::Kind::Quit, {}, {}, false});
  for (const auto& ev : events_) handle(ev);
  const int due = clock_.advance(elapsed_seconds);
  run_frames(due);
  if (due > 0) window.present(session_.world(), ads_.overlay());
  else window.wait(clock_.until_next());
}

}  // namespace app
