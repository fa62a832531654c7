#include "app/PlaySession.h"

#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <system_error>

#include "app/EngineSetup.h"
#include "app/ExitStatus.h"
#include "app/FolderCheck.h"
#include "app/ProgressLine.h"
#include "app/StopSignals.h"
#include "app/WindowPlay.h"
#include "game/foundation/GameContext.h"
#include "game/gameplay/ChooseStagePopup.h"
#include "game/gameplay/ClipController.h"
#include "game/gameplay/ItemChooseButton.h"
#include "game/state/SectionSettings.h"
#include "platform/core/NameSuggest.h"
#include "platform/ui/PhraseTable.h"
#include "platform/ui/Pointer.h"

namespace app {

namespace {

// Headless runs need an end: without --until they stop this long after the last script step.
constexpr double kHeadlessTailSeconds = 1.0;
constexpr double kHeadlessDefaultSeconds = 60.0;
constexpr std::chrono::milliseconds kHeadlessSaveInterval{50};

eng::Value pref_to_value(const eng::PrefValue& v) {
  return std::visit([](const auto& x) { return eng::Value(x); }, v);
}

void print_error(std::string_view where, std::string_view message) {
  std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(where.size()), where.data(), static_cast<int>(message.size()),
               message.data());
}

eng::WorldOptions world_options(const PlayOptions& options) {
  eng::WorldOptions world;
  world.seed = options.seed;
  world.headless = options.headless;
  return world;
}

}  // namespace

std::filesystem::path default_data_dir() {
  // A relative XDG_DATA_HOME is invalid (the XDG rule) and ignored. There is no fallback into the
  // current folder: progress saved wherever the game happened to start is lost at the next start.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return std::filesystem::path(xdg) / "dravik";
  const char* home = std::getenv("HOME");
  if (!home || *home != '/')
    if (const passwd* user = ::getpwuid(::getuid())) home = user->pw_dir;
  if (home && *home == '/') return std::filesystem::path(home) / ".local" / "share" / "dravik";
  return {};
}

std::filesystem::path default_content_dir() {
  // The installed layout first (games/dravik beside share/games/dravik), then the tree this was
  // built from.
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const auto installed = (self.parent_path() / DRAVIK_CONTENT_FROM_BINDIR).lexically_normal();
    if (std::filesystem::is_regular_file(installed / "Scenes" / "Main.json", ec)) return installed;
  }
  return DRAVIK_DEFAULT_CONTENT_DIR;
}

PlaySession::PlaySession(const PlayOptions& options)
    : options_(options),
      world_(world_options(options)),
      trace_(options.trace ? std::make_unique<TraceWriter>(*options.trace, world_) : nullptr),
      prefs_(options.data_dir),
      resources_(options.content_dir, registry_),
      services_(world_) {
  services_.set_data_folder(options.data_dir);
  // A headless run plays hundreds of frames in a millisecond: its saves are coalesced to one per
  // interval of real time. Pause, focus loss, quit and the end of the run still flush at once.
  if (options.headless) prefs_.set_save_interval(kHeadlessSaveInterval);
  TraceWriter* trace = trace_ && trace_->ok() ? trace_.get() : nullptr;
  if (options.verbosity >= 1) log_ = std::make_unique<LogTracer>(trace, options.verbosity, world_);
  if (log_) world_.set_tracer(log_.get());
  else if (trace) world_.set_tracer(trace);
  if (options.verbosity >= 0) world_.set_error_listener(print_error);

  for (const auto& line : prefs_.open_report()) world_.report_error(prefs_.file().string(), line);
  // A save that fails is told once, and the game plays on while the store tries again.
  world_.add_system(eng::Phase::AfterRoutines, [this](eng::World&) {
    if (auto problem = prefs_.save_problem()) world_.report_error(prefs_.file().string(), *problem);
  });
  prefs_.set_write_listener([this](std::string_view key, const std::optional<eng::PrefValue>& value) {
    world_.trace("prefs", eng::Value::object({{"key", key}, {"value", value ? pref_to_value(*value) : eng::Value{}}}));
  });

  resources_.attach_world(&world_);
  register_engine(resources_, registry_);
  attach_engine(world_);
  // Texts the screens show come from the phrase table; a missing or damaged sheet leaves the
  // authored texts in place.
  eng::PhraseTable& phrases = eng::phrases(world_);
  phrases.use_language(options.content_dir, options.language);
  for (const auto& problem : phrases.problems()) world_.report_error("phrases", problem.line());
}

std::unique_ptr<PlaySession> PlaySession::open(const PlayOptions& options, SessionProblem& problem) {
  return open(options, problem, {});
}

std::unique_ptr<PlaySession> PlaySession::open(const PlayOptions& options, SessionProblem& problem,
                                               const std::function<void(eng::World&)>& prepare) {
  if (options.data_dir.empty()) {
    problem = {{}, "no data folder: there is no home folder (HOME) to keep it in; give --data-dir"};
    return nullptr;
  }
  std::error_code ec;
  std::filesystem::create_directories(options.data_dir, ec);
  if (ec) {
    problem = {options.data_dir.string(), "cannot create the data folder: " + ec.message()};
    return nullptr;
  }
  if (auto unusable = folder_problem(options.content_dir, "no content folder here"); !unusable.empty()) {
    problem = {options.content_dir.string(), std::move(unusable)};
    return nullptr;
  }
  std::vector<ScriptStep> steps = options.script_steps;
  if (options.script && steps.empty()) {
    // A driver that names a script without reading it first: read and check it here.
    auto loaded = load_script(*options.script);
    if (!loaded.problems.empty()) {
      if (loaded.unreadable) {
        problem = {loaded.problems.front().where(), loaded.problems.front().message};
      } else {
        std::vector<std::string> lines;  // each names the file and its line
        for (const auto& p : loaded.problems) lines.push_back(p.line());
        problem = {{}, eng::join_names(lines, "\n")};
      }
      return nullptr;
    }
    steps = std::move(loaded.steps);
  }

  std::unique_ptr<PlaySession> session(new PlaySession(options));
  if (session->trace_ && !session->trace_->ok()) {
    problem = {options.trace->string(), "cannot write the trace"};
    return nullptr;
  }
  if (auto error = session->load_services()) {
    // A file that is not JSON at all has no place in it to name: "file: message".
    problem = {error->file, error->pointer.empty() ? error->message : error->pointer_and_message()};
    return nullptr;
  }
  Quorvel::Dravik::GameContext::Attach(session->world_, &session->prefs_, &session->resources_, &session->services_);
  if (prepare) prepare(session->world_);
  session->start_script(std::move(steps));
  if (options.no_sound || options.no_music)
    Quorvel::Dravik::SectionSettings::MuteForThisRun(session->world_, options.no_sound, options.no_music);
  if (!session->resources_.instantiate(options.scene, session->world_)) {
    problem = {options.scene, "the scene could not be loaded"};
    return nullptr;
  }
  return session;
}

PlaySession::~PlaySession() {
  // Everything the player did is on disk before the process ends, and the scene's components are
  // destroyed while the store, the resources and the services they use still exist.
  prefs_.flush();
  world_.destroy_all();
  prefs_.set_write_listener(nullptr);
  world_.set_tracer(nullptr);
  if (trace_) trace_->flush();
}

std::optional<eng::LoadError> PlaySession::load_services() {
  // The content's settings first, then the run's own on top of them.
  std::vector<std::filesystem::path> settings;
  // Only a file that is not there is skipped: one that cannot be reached (a loop of links) is an error.
  const auto shipped = options_.content_dir / "services" / "default.json";
  std::error_code ec;
  if (std::filesystem::symlink_status(shipped, ec).type() != std::filesystem::file_type::not_found)
    settings.push_back(shipped);
  if (options_.services) settings.push_back(*options_.services);
  for (const auto& file : settings)
    if (auto error = services_.load_settings(file)) return error;
  return std::nullopt;
}

void PlaySession::start_script(std::vector<ScriptStep> steps) {
  ScriptHooks hooks;
  hooks.app = [this](std::string_view what) -> std::string {
    if (what == "pause" || what == "resume") set_paused(what == "pause");
    else set_focused(what == "focus");
    return {};
  };
  hooks.pointer = [this](std::string_view op, std::string_view path) -> std::string {
    if (op == "press") return eng::press(world_, path).error;
    if (op == "release") return eng::release(world_, path).error;
    return eng::tap(world_, path).error;
  };
  hooks.tap_xy = [this](eng::Vec2 ref_px) -> std::string {
    // A tap on empty space is a tap too (nothing reacts), as on a device.
    return eng::tap_at(world_, ref_px).error;
  };
  hooks.pointer_xy = [this](std::string_view op, eng::Vec2 ref_px) -> std::string {
    if (op == "press") return eng::press_at(world_, ref_px).error;
    if (op == "move") return eng::move_to(world_, ref_px).error;
    return eng::release_at(world_, ref_px).error;
  };
  hooks.choose = [this](const OptionChoice& choice) { return choose_option(choice); };
  hooks.quit = [this] { world_.request_stop(); };
  hooks.services = [this](const eng::Value& settings) {
    const auto problem = services_.apply_settings(settings);
    return problem ? problem->pointer_and_message() : std::string();
  };
  runner_ = std::make_unique<ScriptRunner>(std::move(steps), world_, registry_, std::move(hooks));
  world_.add_system(eng::Phase::BeforeUpdate, [runner = runner_.get()](eng::World&) { runner->apply_due(); });

  until_ = options_.until;
  if (until_ < 0) {
    if (!options_.headless) until_ = std::numeric_limits<double>::infinity();
    else until_ = options_.script ? runner_->last_step_time() + kHeadlessTailSeconds : kHeadlessDefaultSeconds;
  }
}

std::vector<PlaySession::OptionButton> PlaySession::option_buttons() {
  std::vector<OptionButton> out;
  auto* popup = dynamic_cast<Quorvel::Dravik::ChooseStagePopup*>(find_active_component(world_, "ChooseStagePopup"));
  if (!popup) return out;
  for (const auto& ref : popup->Items())
    if (auto* button = ref.get(); button && button->node().active_in_hierarchy()) {
      const auto* clip = button->chooseItem.clipControl.get();
      using Quorvel::Dravik::ClipType;
      out.push_back({&button->node(), button->ID, clip && clip->clipType == ClipType::Pass,
                     clip && clip->clipType == ClipType::Fail});
    }
  return out;
}

std::string PlaySession::choose_option(const OptionChoice& choice) {
  // The option buttons of the open popup, as the player sees them: the active ones, in order.
  if (!find_active_component(world_, "ChooseStagePopup")) return "no option popup is open";
  const std::vector<OptionButton> buttons = option_buttons();
  using By = OptionChoice::By;
  if (choice.by == By::Index) {
    if (static_cast<std::size_t>(choice.number) >= buttons.size())
      return "option " + std::to_string(choice.number) + " is out of range: the popup shows " +
             std::to_string(buttons.size());
    return eng::tap(world_, *buttons[static_cast<std::size_t>(choice.number)].node).error;
  }
  // By outcome or id: the first button that matches, whatever order the seed shuffled them into.
  for (const auto& button : buttons) {
    const bool match =
        choice.by == By::Id ? button.id == choice.number : (choice.by == By::Pass ? button.passes : button.fails);
    if (match) return eng::tap(world_, *button.node).error;
  }
  if (choice.by == By::Id) return "no option with id " + std::to_string(choice.number) + " in the popup";
  return std::string("no option that ") + (choice.by == By::Pass ? "passes" : "fails") + " the stage in the popup";
}

void PlaySession::set_paused(bool paused) {
  world_.set_application_paused(paused);
  if (paused) prefs_.flush();
}

void PlaySession::set_focused(bool focused) {
  world_.set_application_focused(focused);
  if (!focused) prefs_.flush();
}

void PlaySession::advance_frame(double real_delta) { world_.step(real_delta); }

bool PlaySession::finished() const { return world_.stop_requested() || world_.time() + 1e-9 >= until_; }

int PlaySession::run(const std::function<bool()>& between_frames) {
  // At least one frame, so that steps at time 0 apply even when the run ends at once.
  while (!world_.stop_requested()) {
    advance_frame();
    if (finished() || (between_frames && !between_frames())) break;
  }
  int status = exit_status();
  // Quitting: what the player did is on disk and the trace is whole, or the run says it is not.
  if (!prefs_.flush()) {
    world_.report_error(prefs_.file().string(), "the last changes could not be saved: " + prefs_.last_save_error());
    status = kExitFailed;
  }
  if (trace_ && !trace_->flush()) {
    print_error(options_.trace->string(), "cannot write the trace: " + trace_->error());
    status = kExitFailed;
  }
  return status;
}

int PlaySession::exit_status() const {
  if (world_.failed()) return kExitFailed;  // the game itself failed (a level that cannot start)
  return options_.strict && runner_->error_count() > 0 ? kExitScriptFailed : kExitOk;
}

int run_play(const PlayOptions& options) {
  if (!options.headless) return run_window(options, {});
  // Before the session opens: a signal while it loads still ends the run cleanly after one frame.
  StopSignals stop;
  SessionProblem problem;
  auto session = PlaySession::open(options, problem);
  if (!session) {
    if (problem.where.empty()) std::fprintf(stderr, "%s\n", problem.message.c_str());
    else print_error(problem.where, problem.message);
    return kExitFailed;
  }
  int status = kExitOk;
  {
    ProgressLine progress(stderr, options.verbosity >= 0);
    status = session->run([&] {
      progress.update(session->world().time(), session->end_time());
      return StopSignals::received() == 0;
    });
  }
  const std::size_t failed = session->script().error_count();
  session.reset();  // the shut-down of a quit: the store and the trace are flushed and closed
  StopSignals::reraise();
  if (status == kExitScriptFailed) std::fprintf(stderr, "dravik: %zu script step(s) failed\n", failed);
  return status;
}

}  // namespace app
