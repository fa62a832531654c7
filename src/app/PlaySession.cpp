#include "app/PlaySession.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include "app/EngineSetup.h"
#include "app/ScriptRunner.h"
#include "app/TraceWriter.h"
#include "game/gameplay/ChooseStagePopup.h"
#include "game/gameplay/ClipController.h"
#include "game/gameplay/ItemChooseButton.h"
#include "game/platform/GamePlatform.h"
#include "platform/core/World.h"
#include "platform/data/Registry.h"
#include "platform/data/Resources.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/services/ServiceHub.h"
#include "platform/ui/PhraseTable.h"
#include "platform/ui/Pointer.h"

namespace app {

namespace {

// Headless runs need an end: without --until they stop this long after the last script step.
constexpr double kHeadlessTailSeconds = 1.0;
constexpr double kHeadlessDefaultSeconds = 60.0;

eng::Value pref_to_value(const eng::PrefValue& v) {
  return std::visit([](const auto& x) { return eng::Value(x); }, v);
}

void print_error(std::string_view where, std::string_view message) {
  std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(where.size()), where.data(), static_cast<int>(message.size()),
               message.data());
}

}  // namespace

std::filesystem::path default_data_dir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "dravik";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "dravik";
  return std::filesystem::current_path() / "dravik-data";
}

std::filesystem::path default_content_dir() { return DRAVIK_DEFAULT_CONTENT_DIR; }

int run_play(const PlayOptions& options) {
  if (!options.headless) {
    std::fprintf(stderr, "dravik: this build has no window backend yet; run `dravik play --headless`\n");
    return 2;
  }
  std::error_code ec;
  std::filesystem::create_directories(options.data_dir, ec);
  if (ec) {
    print_error(options.data_dir.string(), "cannot create the data folder: " + ec.message());
    return 1;
  }
  if (!std::filesystem::is_directory(options.content_dir)) {
    print_error(options.content_dir.string(), "no content folder here");
    return 1;
  }

  std::vector<ScriptStep> steps = options.script_steps;

  eng::WorldOptions world_options;
  world_options.seed = options.seed;
  world_options.headless = true;
  eng::World world(world_options);

  std::unique_ptr<TraceWriter> trace;
  if (options.trace) {
    trace = std::make_unique<TraceWriter>(*options.trace, world);
    if (!trace->ok()) {
      print_error(options.trace->string(), "cannot write the trace");
      return 1;
    }
    world.set_tracer(trace.get());
  }
  world.set_error_listener(print_error);

  eng::PreferenceStore prefs(options.data_dir);
  for (const auto& line : prefs.open_report()) world.report_error(prefs.file().string(), line);
  prefs.set_write_listener([&world](std::string_view key, const std::optional<eng::PrefValue>& value) {
    world.trace("prefs", eng::Value::object({{"key", key}, {"value", value ? pref_to_value(*value) : eng::Value{}}}));
  });

  eng::Registry registry;
  eng::Resources resources(options.content_dir, registry);
  resources.attach_world(&world);
  register_engine(resources, registry);
  attach_engine(world);
  // Texts the screens show come from the phrase table; a missing or damaged sheet leaves the
  // authored texts in place.
  {
    eng::PhraseTable& phrases = eng::phrases(world);
    phrases.use_language(options.content_dir, eng::PhraseTable::kDefaultLanguage);
    for (const auto& problem : phrases.problems()) {
      std::fprintf(stderr, "%s\n", problem.c_str());
      world.trace("error", eng::Value::object({{"where", eng::Value("phrases")}, {"message", eng::Value(problem)}}));
    }
  }

  eng::ServiceHub services(world);
  {
    // The content's settings first, then the run's own on top of them.
    std::vector<std::filesystem::path> settings;
    if (const auto shipped = options.content_dir / "services" / "default.json"; std::filesystem::exists(shipped))
      settings.push_back(shipped);
    if (options.services) settings.push_back(*options.services);
    for (const auto& file : settings)
      if (auto error = services.load_settings(file); !error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
      }
  }

  Quorvel::Dravik::GamePlatform::Bind({&world, &prefs, &resources, &services});

  ScriptHooks hooks;
  hooks.app = [&](std::string_view what) -> std::string {
    if (what == "pause") {
      world.set_application_paused(true);
      prefs.flush();
    } else if (what == "resume") {
      world.set_application_paused(false);
    } else if (what == "blur") {
      world.set_application_focused(false);
      prefs.flush();
    } else {
      world.set_application_focused(true);
    }
    return {};
  };
  hooks.pointer = [&world](std::string_view op, std::string_view path) -> std::string {
    if (op == "press") return eng::press(world, path).error;
    if (op == "release") return eng::release(world, path).error;
    return eng::tap(world, path).error;
  };
  hooks.tap_xy = [&world](eng::Vec2 ref_px) -> std::string {
    // A tap on empty space is a tap too (nothing reacts), as on a device.
    return eng::tap_at(world, ref_px).error;
  };
  hooks.choose = [&world](const OptionChoice& choice) -> std::string {
    // The option buttons of the open popup, as the player sees them: the active ones, in order.
    auto* popup = dynamic_cast<Quorvel::Dravik::ChooseStagePopup*>(find_active_component(world, "ChooseStagePopup"));
    if (!popup) return "no option popup is open";
    std::vector<Quorvel::Dravik::ItemChooseButton*> buttons;
    for (const auto& ref : popup->Items())
      if (auto* button = ref.get(); button && button->node().active_in_hierarchy()) buttons.push_back(button);
    using By = OptionChoice::By;
    if (choice.by == By::Index) {
      if (static_cast<std::size_t>(choice.number) >= buttons.size())
        return "option " + std::to_string(choice.number) + " is out of range: the popup shows " +
               std::to_string(buttons.size());
      return eng::tap(world, buttons[static_cast<std::size_t>(choice.number)]->node()).error;
    }
    // By outcome or id: the first button that matches, whatever order the seed shuffled them into.
    for (auto* button : buttons) {
      const auto* clip = button->chooseItem.clipControl.get();
      const bool match = choice.by == By::Id
                             ? button->ID == choice.number
                             : clip && clip->clipType == (choice.by == By::Pass ? Quorvel::Dravik::ClipType::Pass
                                                                                 : Quorvel::Dravik::ClipType::Fail);
      if (match) return eng::tap(world, button->node()).error;
    }
    if (choice.by == By::Id) return "no option with id " + std::to_string(choice.number) + " in the popup";
    return std::string("no option that ") + (choice.by == By::Pass ? "passes" : "fails") + " the stage in the popup";
  };
  hooks.quit = [&world] { world.request_stop(); };
  hooks.services = [&services](const eng::Value& settings) { return services.apply_settings(settings); };
  ScriptRunner runner(std::move(steps), world, registry, hooks);
  world.add_system(eng::Phase::BeforeUpdate, [&runner](eng::World&) { runner.apply_due(); });

  int status = 0;
  if (!resources.instantiate(options.scene, world)) {
    print_error(options.scene, "the scene could not be loaded");
    status = 1;
  } else {
    double until = options.until;
    if (until < 0) until = options.script ? runner.last_step_time() + kHeadlessTailSeconds : kHeadlessDefaultSeconds;
    while (!world.stop_requested()) {
      world.step();
      if (world.time() + 1e-9 >= until) break;
    }
  }

  // Quitting: everything the player did is on disk before the process ends.
  prefs.flush();
  world.destroy_all();
  prefs.set_write_listener(nullptr);
  Quorvel::Dravik::GamePlatform::Bind({});
  world.set_tracer(nullptr);
  if (trace) trace->flush();
  if (options.strict && runner.error_count() > 0) {
    std::fprintf(stderr, "dravik: %zu script step(s) failed\n", runner.error_count());
    status = status ? status : 3;
  }
  return status;
}

}  // namespace app
