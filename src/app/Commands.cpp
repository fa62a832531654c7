#include "app/Commands.h"

#include <CLI/CLI.hpp>
#include <cstdio>

#include "app/EngineSetup.h"
#include "app/PlaySession.h"
#include "app/PrefsCommand.h"
#include "app/ScreenshotCommand.h"
#include "app/WindowPlay.h"
#include "platform/data/Registry.h"
#include "platform/data/Resources.h"

namespace app {

namespace {

int run_validate(const std::filesystem::path& content_dir) {
  if (!std::filesystem::is_directory(content_dir)) {
    std::fprintf(stderr, "%s: no content folder here\n", content_dir.c_str());
    return 1;
  }
  eng::Registry registry;
  eng::Resources resources(content_dir, registry);
  register_engine(resources, registry);
  auto problems = resources.validate_all();
  for (const auto& line : problems) std::printf("%s\n", line.c_str());
  return problems.empty() ? 0 : 1;
}

// "WIDTHxHEIGHT" in pixels, each 1..16384.
bool parse_size(const std::string& text, int& width, int& height) {
  const auto x = text.find('x');
  if (x == std::string::npos) return false;
  try {
    std::size_t used = 0;
    const int w = std::stoi(text.substr(0, x), &used);
    if (used != x) return false;
    const int h = std::stoi(text.substr(x + 1), &used);
    if (used != text.size() - x - 1 || w < 1 || h < 1 || w > 16384 || h > 16384) return false;
    width = w;
    height = h;
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

std::string check_size(const std::string& text) {
  int w = 0, h = 0;
  return parse_size(text, w, h) ? std::string() : "expected WIDTHxHEIGHT in pixels, such as 540x1140";
}

}  // namespace

int run_command_line(int argc, char** argv) {
  CLI::App cli{"Dravik: a story-choice puzzle game. Without a command, plays the game."};
  cli.require_subcommand(0, 1);

  PlayOptions play;
  play.data_dir = default_data_dir();
  play.content_dir = default_content_dir();
  std::string script, trace, services;

  auto add_content = [&](CLI::App* cmd) {
    cmd->add_option("--content", play.content_dir, "The content tree to load (scenes, levels, sounds)")
        ->capture_default_str();
  };
  auto add_data = [&](CLI::App* cmd) {
    cmd->add_option("--data-dir", play.data_dir, "The folder of everything the game remembers")
        ->capture_default_str();
  };

  CLI::App* play_cmd = cli.add_subcommand(
      "play",
      "Play the game in a window (mouse or touch; Escape quits, F11 toggles full screen), or headless with a "
      "simulated clock; without a display, says so and exits with status 2");
  play_cmd->add_flag("--headless", play.headless, "No window: 1/60 s frames as fast as the machine runs");
  WindowPlayOptions window;
  std::string window_size = "540x1140";
  std::string record;
  play_cmd->add_option("--size", window_size, "Window size in points, WIDTHxHEIGHT")
      ->check(check_size)
      ->capture_default_str();
  play_cmd->add_flag("--fullscreen", window.window.fullscreen, "Start in full screen (F11 toggles)");
  play_cmd->add_option("--record", record,
                       "Write what the player does as a script (JSON Lines, for --script), each step at its exact "
                       "frame; `play --headless --script FILE` with the same seed replays it to the same trace");
  add_data(play_cmd);
  add_content(play_cmd);
  play_cmd->add_option("--seed", play.seed, "Seed of the game's random numbers; same seed, same run")
      ->capture_default_str();
  play_cmd->add_option("--script", script, "Automation script (JSON Lines of timed steps)")
      ->check(CLI::ExistingFile);
  play_cmd->add_option("--trace", trace, "Write the trace (JSON Lines) to this file; - for standard output");
  play_cmd->add_option("--services", services, "Settings of the simulated outside services (JSON), over the content's services/default.json")
      ->check(CLI::ExistingFile);
  play_cmd->add_option("--until", play.until,
                       "Stop at this game time in seconds (headless default: 1 s after the last script step, "
                       "or 60 s without a script)")
      ->check(CLI::NonNegativeNumber);
  play_cmd->add_flag("--strict", play.strict, "Exit with status 3 when any script step could not be applied");
  play_cmd->add_option("--scene", play.scene, "The scene to start in")->capture_default_str();

  PrefsRequest prefs;
  CLI::App* prefs_cmd = cli.add_subcommand("prefs", "Read and edit the preference store of a data folder");
  add_data(prefs_cmd);
  prefs_cmd->require_subcommand(1);
  prefs_cmd->add_subcommand("list", "Every key with its type and value, one per line")
      ->callback([&] { prefs.op = "list"; });
  CLI::App* get = prefs_cmd->add_subcommand("get", "Print the stored value of a key alone");
  get->add_option("key", prefs.key, "The key")->required();
  get->callback([&] { prefs.op = "get"; });
  CLI::App* set = prefs_cmd->add_subcommand("set", "Store a value under a key");
  set->add_option("key", prefs.key, "The key")->required();
  set->add_option("type", prefs.type, "int, float or string")
      ->required()
      ->check(CLI::IsMember({"int", "float", "string"}));
  set->add_option("value", prefs.value, "The value")->required();
  set->callback([&] { prefs.op = "set"; });
  CLI::App* del = prefs_cmd->add_subcommand("delete", "Remove a key");
  del->add_option("key", prefs.key, "The key")->required();
  del->callback([&] { prefs.op = "delete"; });

  ScreenshotOptions shot;
  std::string shot_size = "540x1140", shot_data;
  CLI::App* shot_cmd = cli.add_subcommand(
      "screenshot", "Run headless to a game time and write that frame as a PNG, drawn as the window draws it");
  shot_cmd->add_option("--out", shot.out, "The PNG file to write")->required();
  shot_cmd->add_option("--script", script, "Automation script to play up to that time")->check(CLI::ExistingFile);
  shot_cmd->add_option("--at", shot.at, "Game time in seconds of the frame to draw")
      ->check(CLI::NonNegativeNumber)
      ->capture_default_str();
  shot_cmd->add_option("--size", shot_size, "Image size in pixels, WIDTHxHEIGHT")->check(check_size)->capture_default_str();
  shot_cmd->add_option("--seed", play.seed, "Seed of the game's random numbers")->capture_default_str();
  shot_cmd->add_option("--services", services, "Settings of the simulated outside services (JSON)")
      ->check(CLI::ExistingFile);
  shot_cmd->add_option("--data-dir", shot_data,
                       "Play in this data folder (default: a fresh temporary one, so no save is read or changed)");
  add_content(shot_cmd);
  shot_cmd->add_option("--scene", play.scene, "The scene to start in")->capture_default_str();

  CLI::App* validate_cmd =
      cli.add_subcommand("validate", "Check every resource of the content tree; one line per problem, status 1 if any");
  add_content(validate_cmd);

  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return cli.exit(e);
  }

  if (*prefs_cmd) return run_prefs(play.data_dir, prefs);
  if (*validate_cmd) return run_validate(play.content_dir);
  if (!script.empty()) play.script = script;
  if (!trace.empty()) play.trace = trace;
  if (!services.empty()) play.services = services;
  if (*shot_cmd) {
    parse_size(shot_size, shot.width, shot.height);
    if (!shot_data.empty()) shot.data_dir = shot_data;
    return run_screenshot(play, shot);
  }
  if (!play.headless) {
    parse_size(window_size, window.window.width, window.window.height);
    if (!record.empty()) window.record = record;
    return run_window(play, window);
  }
  return run_play(play);
}

}  // namespace app
