/*
 * Builds the command line with CLI11, parses it and runs the chosen command, whose result becomes
 * the exit status. Each add function registers a subcommand and returns it with an action; the
 * options are parsed into state that the action keeps alive, and the action does the checks that
 * need more than one value. The shared options are added once all subcommands exist, because they
 * are copied down the whole tree. The actions refer to the SharedOptions in run_command_line, so
 * they must run before it returns.
 */
#include "app/Commands.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/AutorunCommand.h"
#include "app/BuildInfo.h"
#include "app/EngineSetup.h"
#include "app/ExitStatus.h"
#include "app/LocaleLanguage.h"
#include "app/NotificationsCommand.h"
#include "app/PlaySession.h"
#include "app/PrefsCommand.h"
#include "app/ScreenshotCommand.h"
#include "app/ScriptRunner.h"
#include "app/ValidateCommand.h"
#include "app/WindowPlay.h"
#include "platform/compat/CharConv.h"
#include "platform/core/NameSuggest.h"
#include "platform/data/Json.h"
#include "platform/data/PrefabSchema.h"
#include "platform/data/Registry.h"
#include "platform/data/Resources.h"
#include "platform/ui/PhraseTable.h"

namespace app {

namespace {

// Game seconds: a finite number from 0. NaN or infinity would never be reached and a run would not end.
const CLI::Validator kGameSeconds(
    [](std::string& text) -> std::string {
      // CLI11 takes an empty result as accepted and any other text as the error message. The whole
      // text must be used up: "2.5" passes, while "2.5s" stops at the s and is refused.
      double value = 0;
      const char* end = text.data() + text.size();
      auto [ptr, ec] = eng::compat::from_chars(text.data(), end, value);
      if (ec != std::errc{} || ptr != end || !std::isfinite(value) || value < 0)
        return "takes game seconds, a finite number from 0, not \"" + text + "\"";
      return {};
    },
    "SECONDS");

// A whole number from 0 that fits 64 bits; "-1" must not wrap around to a huge seed.
const CLI::Validator kUnsigned64(
    [](std::string& text) -> std::string {
      // from_chars takes no minus sign for an unsigned type, so "-1" fails at its first character.
      // One more than the largest value, 18446744073709551616, is reported as out of range instead
      // of wrapping to 0.
      std::uint64_t value = 0;
      const char* end = text.data() + text.size();
      auto [ptr, ec] = std::from_chars(text.data(), end, value);
      if (text.empty() || ec != std::errc{} || ptr != end)
        return "takes a whole number from 0 to 18446744073709551615, not \"" + text + "\"";
      return {};
    },
    "N");

// "WIDTHxHEIGHT" in pixels, each 1..16384.
bool parse_size(const std::string& text, int& width, int& height) {
  // Splits at the first x, and both numbers must fill their side completely. "540x1140" gives 540
  // and 1140; "540x1140x2" leaves "x2" over and is refused. The results are written only on
  // success, so a refused text leaves the caller's values as they were.
  const auto x = text.find('x');
  if (x == std::string::npos) return false;
  int w = 0, h = 0;
  const char* end = text.data() + text.size();
  auto [wend, wec] = std::from_chars(text.data(), text.data() + x, w);
  auto [hend, hec] = std::from_chars(text.data() + x + 1, end, h);
  if (wec != std::errc{} || hec != std::errc{} || wend != text.data() + x || hend != end) return false;
  // "-5x10" parses as numbers and is turned away here; a number too big for an int has already
  // failed above.
  if (w < 1 || h < 1 || w > 16384 || h > 16384) return false;
  width = w;
  height = h;
  return true;
}

const CLI::Validator kSize(
    [](std::string& text) -> std::string {
      // Uses the same parser as the actions do later, so a size accepted here cannot fail there.
      int w = 0, h = 0;
      return parse_size(text, w, h)
                 ? std::string()
                 : "takes WIDTHxHEIGHT in pixels (1 to 16384 each), such as 540x1140, not \"" + text + "\"";
    },
    "WxH");

// A language name names a file of the phrase folder: letters, digits, '-' and '_' only, so it can
// never lead out of that folder.
const CLI::Validator kLanguage(
    [](std::string& text) -> std::string {
      // Plain ASCII ranges, so the answer does not depend on the process locale. "../en" already
      // fails at its first dot.
      const bool ok = !text.empty() && text.size() <= 16 && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
      });
      return ok ? std::string() : "takes a language name such as en or fr, not \"" + text + "\"";
    },
    "LANG");

// Reads and checks the whole script (when one is named) into the run's options before anything
// runs: problems go to standard error as file:line lines.
int read_script(const std::string& script, PlayOptions& options) {
  // No script is a normal case, and the options stay untouched.
  if (script.empty()) return kExitOk;
  auto loaded = load_script(script);
  // Prints all problems before refusing, so a script can be corrected in one go.
  for (const auto& problem : loaded.problems) std::fprintf(stderr, "%s\n", problem.line().c_str());
  // A script that cannot be read is as much a bad command line as one that does not parse.
  if (!loaded.problems.empty()) return kExitUsage;
  options.script = script;
  // The parsed steps travel with the name, since a script from standard input cannot be read a
  // second time.
  options.script_steps = std::move(loaded.steps);
  return kExitOk;
}

// A language asked for with --lang must ship with the content: refused like any other bad value
// (the run does not start), where a language taken from elsewhere quietly falls back to English.
int check_language(const CLI::App& cmd, const PlayOptions& options) {
  // A count of 0 means the language is a default or was set by code, and is not checked here.
  const CLI::Option* lang = cmd.get_option_no_throw("--lang");
  if (!lang || lang->count() == 0) return kExitOk;
  // The list comes from the run's content folder, so content_dir must be filled in before this
  // call.
  const std::vector<std::string> shipped = eng::shipped_languages(options.content_dir);
  if (std::find(shipped.begin(), shipped.end(), options.language) != shipped.end()) return kExitOk;
  std::fprintf(stderr, "dravik %s: --lang: no phrase table \"%s\" in the content (ships: %s)\n", cmd.get_name().c_str(),
               options.language.c_str(), eng::join_names(shipped, ", ").c_str());
  return kExitUsage;
}

Command add_play(CLI::App& cli, SharedOptions& shared) {
  // Holds the raw texts next to the options they end up in. It is shared with the action because
  // CLI11 writes into these fields only during parsing, after this function has returned.
  struct State {
    PlayOptions options;
    std::string script, trace, services;
    WindowPlayOptions window;
    std::string size = "540x1140", record;
    bool mute = false;
  };
  auto state = std::make_shared<State>();
  PlayOptions& play = state->options;
  CLI::App* cmd = cli.add_subcommand(
      "play",
      "Play the game in a window (mouse or touch; Escape or closing the window quits, F11 toggles full screen), or "
      "headless with a simulated clock. Without a display it says so and exits with status 2");
  CLI::Option* headless =
      cmd->add_flag("--headless", play.headless, "No window: 1/60 s frames as fast as the machine runs");
  // The window options exclude --headless, so a combination that would have no effect is an error
  // instead of being ignored.
  cmd->add_option("--size", state->size, "Window size in points (high-DPI screens draw more pixels)")
      ->check(kSize)
      ->capture_default_str()
      ->excludes(headless);
  cmd->add_flag("--fullscreen", state->window.window.fullscreen, "Start in full screen (F11 toggles)")
      ->excludes(headless);
  cmd->add_option("--record", state->record,
                  "Write what the player does (pointer, keys, focus, pause, quit) as a script, each step at its exact "
                  "frame; `play --headless --script FILE` with the same seed and content replays it to the same trace")
      ->excludes(headless);
  cmd->add_option("--lang", play.language,
                  "Language of the texts: the phrase table content/Phrases/<lang>.json (en, fr); the window's default "
                  "follows the locale (LANGUAGE, LC_ALL, LC_MESSAGES, LANG), headless runs' is en")
      ->check(kLanguage)
      ->capture_default_str();
  // Covers both kinds of sound, so the two narrower flags below exclude it.
  CLI::Option* mute =
      cmd->add_flag("--mute", state->mute, "No sound effects and no music in this run (the settings are kept)");
  cmd->add_flag("--no-sound", play.no_sound, "No sound effects in this run (the setting is kept)")->excludes(mute);
  cmd->add_flag("--no-music", play.no_music, "No music in this run (the setting is kept)")->excludes(mute);
  cmd->add_option("--seed", play.seed, "Seed of the game's random numbers; same seed, same run")
      ->check(kUnsigned64)
      ->capture_default_str();
  cmd->add_option("--script", state->script,
                  "Automation script (JSON Lines of timed steps); - reads standard input. The whole script is "
                  "checked before the run starts");
  cmd->add_option("--trace", state->trace, "Write the trace (JSON Lines) to this file; - for standard output");
  cmd->add_option("--services", state->services,
                  "Settings of the simulated outside services (JSON), over the content's services/default.json")
      ->check(CLI::ExistingFile);
  cmd->add_option("--until", play.until,
                  "Stop at this game time in seconds (headless default: 1 s after the last script step, "
                  "or 60 s without a script)")
      ->check(kGameSeconds);
  cmd->add_flag("--strict", play.strict, "Exit with status 3 when any script step could not be applied");
  cmd->add_option("--scene", play.scene, "The scene to start in")->capture_default_str();
  // Also runs when no command was given; the state then holds its defaults.
  return {cmd, [state, &shared, cmd]() -> int {
            PlayOptions& options = state->options;
            // These come first: the language check and the locale lookup below both search
            // content_dir.
            options.data_dir = shared.data_dir;
            options.content_dir = shared.content_dir;
            options.verbosity = shared.verbosity;
            if (const int status = check_language(*cmd, options); status != kExitOk) return status;
            // Only ever switches sound off; without --mute the two separate flags keep what the
            // command line gave them.
            if (state->mute) options.no_sound = options.no_music = true;
            // The window speaks the desktop's language unless --lang says otherwise; a headless run
            // keeps English, so the same script gives the same trace on every machine.
            if (const CLI::Option* lang = cmd->get_option_no_throw("--lang");
                !options.headless && lang && lang->count() == 0)
              options.language = locale_language(std::getenv, eng::shipped_languages(options.content_dir));
            // Read before either kind of run starts, so a faulty script opens neither a session
            // nor a window.
            if (const int status = read_script(state->script, options); status != kExitOk) return status;
            if (!state->trace.empty()) options.trace = state->trace;
            if (!state->services.empty()) options.services = state->services;
            // The window fields below are of no use to a headless run, which leaves here.
            if (options.headless) return run_play(options);
            // The result needs no test: kSize has checked a given size. CLI11 does not check the
            // default, so "540x1140" has to stay valid itself.
            parse_size(state->size, state->window.window.width, state->window.window.height);
            if (!state->record.empty()) state->window.record = state->record;
            return run_window(options, state->window);
          }};
}

Command add_screenshot(CLI::App& cli, SharedOptions& shared) {
  struct State {
    PlayOptions options;
    ScreenshotOptions shot;
    std::string script, services, size = "540x1140";
  };
  auto state = std::make_shared<State>();
  CLI::App* cmd = cli.add_subcommand(
      "screenshot",
      "Run the game headless to a game time and write that frame as a PNG, drawn off-screen as the window draws it "
      "(no display needed). Plays in a fresh temporary data folder unless --data-dir is given");
  cmd->add_option("--out", state->shot.out, "The PNG file to write")->required();
  cmd->add_option("--script", state->script, "Automation script to play up to that time; - reads standard input");
  cmd->add_option("--at", state->shot.at, "Game time in seconds of the frame to draw (the first frame at or after it)")
      ->check(kGameSeconds)
      ->capture_default_str();
  cmd->add_option("--size", state->size, "Image size in pixels")->check(kSize)->capture_default_str();
  cmd->add_option("--seed", state->options.seed, "Seed of the game's random numbers")
      ->check(kUnsigned64)
      ->capture_default_str();
  cmd->add_option("--services", state->services, "Settings of the simulated outside services (JSON)")
      ->check(CLI::ExistingFile);
  cmd->add_option("--scene", state->options.scene, "The scene to start in")->capture_default_str();
  cmd->add_option("--lang", state->options.language, "Language of the texts (a phrase table in content/Phrases)")
      ->check(kLanguage)
      ->capture_default_str();
  // Takes `cli` by reference as well, to see whether the data folder was named in front of the
  // command.
  return {cmd, [state, &shared, &cli, cmd]() -> int {
            PlayOptions& options = state->options;
            options.content_dir = shared.content_dir;
            // Only a data folder asked for is used: a screenshot never reads or changes the player's saves.
            const CLI::Option* root_data = cli.get_option_no_throw("--data-dir");
            // The option exists on the root and on this command. Both write to the same variable
            // but count their uses separately, so both are asked. The value alone tells nothing,
            // as it starts out as the default folder.
            const CLI::Option* own_data = cmd->get_option_no_throw("--data-dir");
            if ((root_data && root_data->count() > 0) || (own_data && own_data->count() > 0))
              state->shot.data_dir = shared.data_dir;
            // The locale is not consulted here, so without --lang the image has the same language
            // on every machine.
            if (const int status = check_language(*cmd, options); status != kExitOk) return status;
            if (const int status = read_script(state->script, options); status != kExitOk) return status;
            if (!state->services.empty()) options.services = state->services;
            parse_size(state->size, state->shot.width, state->shot.height);
            return run_screenshot(options, state->shot);
          }};
}

Command add_prefs(CLI::App& cli, SharedOptions& shared) {
  // One request serves all four operations. They can bind the same fields because a command line
  // selects just one of them.
  auto prefs = std::make_shared<PrefsRequest>();
  CLI::App* cmd = cli.add_subcommand(
      "prefs", "Read and edit the preference store of a data folder (list and get change nothing on disk)");
  // Exactly one operation is required, so `op` has been set by a callback before the action runs.
  cmd->require_subcommand(1);
  CLI::App* list =
      cmd->add_subcommand("list",
                          "Every stored key with its type and value, one per line, tab-separated (tabs, newlines and "
                          "backslashes in values escaped as \\t, \\n, \\\\)");
  list->add_flag("--all", prefs->all,
                 "Also every key the game knows and has not stored, with its default; a "
                 "fourth column says stored, default or unknown");
  list->add_flag("--json", prefs->json, "One JSON array of {key, type, value} instead");
  // CLI11 calls this while parsing, when it has met the list subcommand; the action later reads
  // `op` to know what to do.
  list->callback([prefs] { prefs->op = "list"; });
  CLI::App* get = cmd->add_subcommand("get", "Print the stored value of a key alone");
  get->add_option("key", prefs->key, "The key")->required();
  get->callback([prefs] { prefs->op = "get"; });
  CLI::App* set = cmd->add_subcommand("set", "Store a value under a key");
  set->add_option("key", prefs->key, "The key")->required();
  set->add_option("type", prefs->type, "int, float or string")
      ->required()
      ->check(CLI::IsMember({"int", "float", "string"}));
  set->add_option("value", prefs->value, "The value")->required();
  // Goes into the request like the other values; the parser checks only that the type is one of
  // the three names.
  set->add_flag("--force", prefs->force, "Store it even when the game knows no such key or reads another type");
  set->callback([prefs] { prefs->op = "set"; });
  CLI::App* del = cmd->add_subcommand("delete", "Remove a key");
  del->add_option("key", prefs->key, "The key")->required();
  del->callback([prefs] { prefs->op = "delete"; });
  return {cmd, [prefs, &shared] { return run_prefs(shared.data_dir, *prefs); }};
}

Command add_validate(CLI::App& cli, SharedOptions& shared) {
  CLI::App* cmd = cli.add_subcommand(
      "validate",
      "Check every resource of the content tree and what play needs to start; one line per problem, status 1 if any");
  return {cmd, [&shared] { return run_validate(shared.content_dir); }};
}

Command add_schema(CLI::App& cli, SharedOptions&) {
  CLI::App* cmd = cli.add_subcommand(
      "schema", "Print a JSON Schema of the prefab format (every component, field, type and enumeration), for editors");
  return {cmd, [] {
            // The schema is made from the registry alone, so the resources get no content folder.
            // They are needed only because register_engine takes both.
            eng::Registry registry;
            eng::Resources resources(std::filesystem::path{}, registry);
            register_engine(resources, registry);
            std::printf("%s\n", eng::to_json_pretty(eng::prefab_schema(registry)).c_str());
            return kExitOk;
          }};
}

// The shared options on `app` and every command below it, so they may stand anywhere on the line.
void add_shared_options(CLI::App& app, SharedOptions& shared) {
  const char* group = "Shared options (before or after the command)";
  // The copies on the different levels all bind to the same variable, and a copy that is not used
  // leaves the value alone.
  app.add_option("--data-dir", shared.data_dir, "The folder of everything the game remembers")
      ->capture_default_str()
      ->group(group);
  app.add_option("--content", shared.content_dir, "The content tree to load (scenes, levels, sounds)")
      ->capture_default_str()
      ->group(group);
  // Receives the number of times the flag was given and adds it, so -vv raises the level by 2, and
  // uses before and after the command add up. --quiet sets the level outright instead.
  app.add_flag_function(
         "-v,--verbose", [&shared](std::int64_t n) { shared.verbosity += static_cast<int>(n); },
         "Say more on standard error (-vv: more still)")
      ->group(group);
  app.add_flag_function(
         "-q,--quiet", [&shared](std::int64_t) { shared.verbosity = -1; },
         "Say nothing on standard error but what ends the run")
      ->group(group);
  // With a filter, CLI11 returns the declared subcommands; without one it would return those
  // already parsed, which are none yet. The recursion also reaches the second level, such as
  // `prefs list`, and ends at commands that have nothing below them.
  for (CLI::App* sub : app.get_subcommands([](CLI::App*) { return true; })) add_shared_options(*sub, shared);
}

std::string command_path(const CLI::App* app) {
  std::string path;
  // Walks up to the root and puts each name in front: "list", then "prefs list", then "dravik
  // prefs list".
  for (; app; app = app->get_parent()) path = path.empty() ? app->get_name() : app->get_name() + " " + path;
  return path;
}

// After a parse error: when a word stands where a command's name was expected and names none, the
// message says so and suggests the closest command. Empty when the error is of another kind.
std::string unknown_command_message(CLI::App& root, int argc, char** argv) {
  // Walks the arguments again from the root, following the commands it recognizes, to find the
  // word where parsing went wrong.
  CLI::App* app = &root;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    // Words after this marker are plain arguments, not command names.
    if (word == "--") break;
    // A lone "-" is not an option; it stands for standard input in some values.
    if (word.size() > 1 && word[0] == '-') {
      // "--seed=5" carries its value with it, so no following word is skipped.
      if (word.find('=') != std::string::npos) continue;
      const CLI::Option* option = app->get_option_no_throw(word);
      // Skips the value, which would otherwise be taken for a command: in `dravik --data-dir saves
      // paly` the word to report is "paly", not "saves". Flags expect no value and skip nothing,
      // and neither does an option unknown at this level.
      if (option && option->get_items_expected_min() > 0) ++i;  // its value
      continue;
    }
    auto subs = app->get_subcommands([](CLI::App*) { return true; });
    // A command without subcommands takes words as its own arguments, so the error is of another
    // kind and the parser's message stands.
    if (subs.empty()) return {};
    std::vector<std::string> names;
    CLI::App* chosen = nullptr;
    for (CLI::App* sub : subs) {
      names.push_back(sub->get_name());
      if (sub->get_name() == word) chosen = sub;
    }
    // Goes one level down, so in `dravik prefs lst` the next word is compared with the operations
    // of prefs and the message begins with "dravik prefs".
    if (chosen) {
      app = chosen;
      continue;
    }
    std::string message = command_path(app) + ": unknown command \"" + word + "\"";
    // The suggestion is left out when no name is close enough; the list of commands is given
    // either way.
    if (auto near = eng::closest_name(word, names); !near.empty()) message += "; did you mean \"" + near + "\"?";
    return message + " (commands: " + eng::join_names(names) + ")";
  }
  // No wrong word was found, but the command reached still needs one below it: a bare `dravik
  // prefs` gets the names of its operations. The root requires none and passes.
  if (app->get_require_subcommand_min() > 0) {
    std::vector<std::string> names;
    for (CLI::App* sub : app->get_subcommands([](CLI::App*) { return true; })) names.push_back(sub->get_name());
    return command_path(app) + ": name a command: " + eng::join_names(names);
  }
  return {};
}

std::string version_text() {
  std::string text = std::string("dravik ") + build_version();
  // Without a commit the parentheses are left out altogether.
  if (*build_commit()) text += std::string(" (commit ") + build_commit() + ")";
  return text;
}

}  // namespace

int run_command_line(int argc, char** argv) {
  CLI::App cli{"Dravik: a story-choice puzzle game. Without a command, plays the game.", "dravik"};
  // None or one: no command at all is allowed and means play.
  cli.require_subcommand(0, 1);
  cli.set_version_flag("--version", version_text(), "Print the version (and the commit it was built from) and exit");
  cli.footer(kExitStatusHelp);

  SharedOptions shared;
  // Set before the options are declared, since the help text records the defaults at that moment.
  shared.data_dir = default_data_dir();
  shared.content_dir = default_content_dir();

  // Each command adds its subcommand and says how it runs; a new command is one more line here.
  const std::vector<Command> commands = {
      add_play(cli, shared),       add_prefs(cli, shared),         add_validate(cli, shared), add_schema(cli, shared),
      add_screenshot(cli, shared), add_notifications(cli, shared), add_autorun(cli, shared),
  };
  add_shared_options(cli, shared);

  try {
    // Help and version requests arrive as exceptions too. Their types derive from ParseError, so
    // they must be caught before it, or asking for help would end as a usage error.
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return cli.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return cli.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return cli.exit(e);
  } catch (const CLI::ParseError& e) {
    // Tried first, because it can name the wrong word and suggest a command; the parser's own text
    // is the fallback.
    if (auto message = unknown_command_message(cli, argc, argv); !message.empty()) {
      std::fprintf(stderr, "%s\n", message.c_str());
    } else {
      std::fprintf(stderr, "dravik: %s\n", e.what());
    }
    std::fprintf(stderr, "Run with --help for more information.\n");
    return kExitUsage;
  }

  // A CLI11 app converts to true once it has been parsed, so this finds the command that was
  // named. When none was, the first entry runs, so play must stay at the front of the list.
  for (const auto& command : commands)
    if (*command.app) return command.run();
  return commands.front().run();  // no command: play
}

}  // namespace app
