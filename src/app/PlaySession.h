// One run of the game: the World, the trace, the preference store, the content, the simulated
// services, the script and the main scene, built in that order and torn down in reverse. A driver
// (headless loop, window, autorun, screenshot) opens a session and advances its frames.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/LogTracer.h"
#include "app/ScriptRunner.h"
#include "app/TraceWriter.h"
#include "platform/core/World.h"
#include "platform/data/Registry.h"
#include "platform/data/Resources.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/services/ServiceHub.h"

namespace app {

struct PlayOptions {
  bool headless = false;
  std::filesystem::path data_dir;
  std::filesystem::path content_dir;
  std::uint64_t seed = 1;
  std::optional<std::filesystem::path> script;  // where the steps came from ("-": standard input)
  std::vector<ScriptStep> script_steps;         // read and checked (load_script) before the run
  std::optional<std::filesystem::path> trace;   // "-" is standard output
  std::optional<std::filesystem::path> services;
  double until = -1;  // game seconds; < 0: run until the script or the player quits
  bool strict = false;
  std::string scene = "Scenes/Main";
  std::string language = "en";  // the phrase table content/Phrases/<language>.json
  bool no_sound = false;        // sound effects off for this run (the stored setting is kept)
  bool no_music = false;        // music off for this run
  int verbosity = 0;            // standard error: -1 nothing but what ends the run, 0 errors, 1+ the log (LogTracer)
};

// Why a session could not be opened: the place (file, folder, resource path; empty when the message
// starts with its own) and what is wrong.
struct SessionProblem {
  std::string where;
  std::string message;
};

class PlaySession {
 public:
  // Builds everything and loads the scene; nullptr with `problem` filled when something the run
  // needs is missing or unreadable.
  [[nodiscard]] static std::unique_ptr<PlaySession> open(const PlayOptions& options, SessionProblem& problem);
  // The same, `prepare` running on the new World before the script and the scene start (a window
  // attaches its sound output there, so the scene's first sounds are heard).
  [[nodiscard]] static std::unique_ptr<PlaySession> open(const PlayOptions& options, SessionProblem& problem,
                                                         const std::function<void(eng::World&)>& prepare);
  // Quitting: the store is flushed and the scene destroyed while every service still exists.
  ~PlaySession();
  PlaySession(const PlaySession&) = delete;
  PlaySession& operator=(const PlaySession&) = delete;

  // Runs one frame (`real_delta`: real seconds since the last frame, for a windowed driver).
  void advance_frame(double real_delta = -1);
  // The run is over: the script or the player quit, or the game time reached the end of the run.
  [[nodiscard]] bool finished() const;
  // Advances frames (at least one) until finished() or `between_frames` returns false; returns
  // exit_status().
  int run(const std::function<bool()>& between_frames = {});
  // 0, or 3 when a script step failed under --strict.
  [[nodiscard]] int exit_status() const;
  // Game seconds at which the run ends (infinity: when the player or the script quits).
  [[nodiscard]] double end_time() const { return until_; }

  // The application goes to the background and back, or loses and gains focus, as on a phone:
  // pause and blur make the store durable at once.
  void set_paused(bool paused);
  void set_focused(bool focused);

  [[nodiscard]] const PlayOptions& options() const { return options_; }
  [[nodiscard]] eng::World& world() { return world_; }
  [[nodiscard]] eng::PreferenceStore& prefs() { return prefs_; }
  [[nodiscard]] eng::Registry& registry() { return registry_; }
  [[nodiscard]] eng::Resources& resources() { return resources_; }
  [[nodiscard]] eng::ServiceHub& services() { return services_; }
  // The trace writer, or nullptr when the run writes no trace.
  [[nodiscard]] TraceWriter* tracer() { return trace_.get(); }
  [[nodiscard]] ScriptRunner& script() { return *runner_; }

  // The option buttons of the open option popup as the player sees them (active, in screen
  // order), with whether each passes or fails the stage; empty when no option popup is open.
  struct OptionButton {
    eng::Node* node = nullptr;
    int id = -1;
    bool passes = false;
    bool fails = false;
  };
  [[nodiscard]] std::vector<OptionButton> option_buttons();

 private:
  explicit PlaySession(const PlayOptions& options);
  [[nodiscard]] std::optional<eng::LoadError> load_services();
  void start_script(std::vector<ScriptStep> steps);
  [[nodiscard]] std::string choose_option(const OptionChoice& choice);

  // Declared in the order of building; members are torn down in reverse.
  PlayOptions options_;
  eng::World world_;
  std::unique_ptr<TraceWriter> trace_;
  std::unique_ptr<LogTracer> log_;  // -v: in front of the trace
  eng::PreferenceStore prefs_;
  eng::Registry registry_;
  eng::Resources resources_;
  eng::ServiceHub services_;
  std::unique_ptr<ScriptRunner> runner_;
  double until_ = 0;
};

// Runs the game; returns the process exit status (0 unless the game itself failed, or a script step
// failed under --strict). Problems go to standard error with their place.
int run_play(const PlayOptions& options);

// The default data folder: $XDG_DATA_HOME/dravik when that is absolute, else ~/.local/share/dravik;
// empty when there is no home folder to put it in.
std::filesystem::path default_data_dir();
// The content: share/games/dravik beside the executable's games/ when installed, else the build's
// source tree.
std::filesystem::path default_content_dir();

}  // namespace app
