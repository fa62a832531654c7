#include "app/WindowPlay.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "app/ExitStatus.h"
#include "app/InputRecorder.h"
#include "app/StopSignals.h"
#include "app/WindowDriver.h"
#include "app/WindowSound.h"
#include "platform/backend/TextFont.h"
#include "platform/core/World.h"
#include "platform/services/Device.h"

namespace app {

int run_window(const PlayOptions& play, const WindowPlayOptions& options) {
  // Every button and line is text: without the font there is nothing to play.
  const eng::TextFont font = eng::TextFont::find();
  if (!font.error.empty()) {
    std::fprintf(stderr, "dravik: no font for the texts: %s\n", font.error.c_str());
    return kExitFailed;
  }
  // The window next: without a display nothing else is touched (no save is opened).
  std::string error;
  eng::WindowOptions window_options = options.window;
  window_options.font = font.file;
  window_options.icon = play.content_dir / "Icon.svg";
  auto window = eng::GameWindow::open(window_options, error);
  if (!window) {
    std::fprintf(stderr, "dravik: %s; to play without a window use `dravik play --headless`\n", error.c_str());
    return kExitUsage;
  }
  if (!window->renderer().font_error().empty())
    std::fprintf(stderr, "dravik: %s; texts are not drawn\n", window->renderer().font_error().c_str());

  // The device in the window keeps the machine's time (headless runs keep their fixed start). It is
  // set by a script step after the run's own, so a recording replays headless with the same clock.
  PlayOptions with_clock = play;
  ScriptStep clock_step;
  for (const auto& step : play.script_steps) clock_step.line = std::max(clock_step.line, step.line);
  clock_step.line += 1;
  clock_step.step = eng::Value::object(
      {{"at", 0.0},
       {"services",
        eng::Value::object({{"device", eng::Value::object({{"clock_start", eng::machine_local_clock_seconds()}})}})}});
  // Where a replay's read of the recording puts it: after the steps at 0, before the later ones.
  auto& steps = with_clock.script_steps;
  steps.insert(
      std::upper_bound(steps.begin(), steps.end(), 0.0, [](double at, const ScriptStep& s) { return at < s.at; }),
      std::move(clock_step));

  std::unique_ptr<InputRecorder> recorder;
  if (options.record) {
    recorder = std::make_unique<InputRecorder>(*options.record, with_clock.script_steps);
    if (!recorder->ok()) {
      std::fprintf(stderr, "%s: cannot write the recording\n", options.record->c_str());
      return kExitFailed;
    }
  }

  PlayOptions session_options = with_clock;
  session_options.headless = false;
  SessionProblem problem;
  eng::SdlMixer* sound = nullptr;
  auto session =
      PlaySession::open(session_options, problem, [&sound](eng::World& w) { sound = attach_window_sound(w); });
  if (!session) {
    if (problem.where.empty()) std::fprintf(stderr, "%s\n", problem.message.c_str());
    else std::fprintf(stderr, "%s: %s\n", problem.where.c_str(), problem.message.c_str());
    return kExitFailed;
  }
  StopSignals stop;
  {
    WindowDriver driver(*session, recorder.get(), sound);
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    while (!driver.finished()) {
      const auto now = clock::now();
      driver.tick(*window, std::chrono::duration<double>(now - last).count());
      last = now;
    }
  }
  const int status = session->exit_status();
  const std::size_t failed = session->script().error_count();
  session.reset();  // saves flushed, the trace closed
  recorder.reset();
  StopSignals::reraise();
  if (status == kExitScriptFailed) std::fprintf(stderr, "dravik: %zu script step(s) failed\n", failed);
  return status;
}

}  // namespace app
