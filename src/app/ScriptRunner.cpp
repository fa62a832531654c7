/*
 * Turns JSON Lines text into time-ordered steps and plays them against a World. load_script reads
 * a bounded text and hands it to parse_script, which checks the shape of each step and keeps a bad
 * line as a step carrying its error. ScriptRunner walks the sorted steps with one cursor:
 * apply_due takes those whose time has come, apply sends each to a hook, the keyboard or a
 * component method, and trace_result records the outcome. apply reads values without testing their
 * types again, so a step must pass check_step before it gets there.
 */
#include "app/ScriptRunner.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <system_error>

#include "platform/core/Keyboard.h"
#include "platform/core/NameSuggest.h"
#include "platform/core/World.h"
#include "platform/data/Json.h"
#include "platform/data/Registry.h"
#include "platform/ui/Button.h"

namespace app {

namespace {

// Every action a step can take, with the keys that may go with it besides "at".
struct ActionShape {
  std::string_view name;
  std::string_view extra;  // empty: none
};
// A new action needs a row here, a branch in check_action and a branch in ScriptRunner::apply: in
// both functions a name without a branch falls through to the handling of "quit".
constexpr ActionShape kActions[] = {
    {"tap", ""},      {"tap_xy", ""},  {"press", ""}, {"release", ""},  {"choose", ""},  {"invoke", "arg"}, {"app", ""},
    {"services", ""}, {"key", "down"}, {"quit", ""},  {"press_xy", ""}, {"move_xy", ""}, {"release_xy", ""}};

// Returns the first table name found in the step, or an empty view. The table order does not
// matter for a checked step, since check_step refuses two actions in one.
std::string_view action_of(const eng::Value& step) {
  for (const auto& action : kActions)
    if (step.find(action.name)) return action.name;
  return {};
}

std::string in_quotes(std::string_view text) { return "\"" + std::string(text) + "\""; }

// What is wrong with the value of `action`, as far as can be told before the run; empty when fine.
std::string check_action(std::string_view action, const eng::Value& arg, const eng::Value& step) {
  if (action == "tap" || action == "press" || action == "release")
    return arg.is_string() && !arg.as_string().empty() ? "" : in_quotes(action) + " takes a node path";
  if (action == "tap_xy" || action == "press_xy" || action == "move_xy" || action == "release_xy") {
    const bool ok =
        arg.is_array() && arg.as_array().size() == 2 && arg.as_array()[0].is_number() && arg.as_array()[1].is_number();
    return ok ? "" : in_quotes(action) + " takes [x, y] in reference pixels";
  }
  if (action == "choose") {
    // The upper bound matters because apply narrows the index to int.
    if (arg.is_int() && arg.as_int() >= 0 && arg.as_int() <= INT32_MAX) return {};
    if (arg.is_string() && (arg.as_string() == "pass" || arg.as_string() == "fail")) return {};
    // The size test refuses companions to the id: {"id": 7} passes, {"id": 7, "x": 1} does not.
    if (const eng::Value* id = arg.find("id"); id && id->is_int() && arg.as_object().size() == 1) return {};
    return "\"choose\" takes an option index from 0, \"pass\", \"fail\" or {\"id\": clip id}";
  }
  if (action == "invoke") {
    if (!arg.is_string()) return "\"invoke\" takes \"Type.Method\"";
    const std::string& text = arg.as_string();
    // The first dot splits the text, here as in invoke: "A.B.C" means method "B.C" of type "A". A
    // dot at either end leaves one half empty and is refused.
    const auto dot = text.find('.');
    return dot == std::string::npos || dot == 0 || dot + 1 == text.size() ? "\"invoke\" takes \"Type.Method\"" : "";
  }
  if (action == "app") {
    if (arg.is_string())
      for (const char* what : {"pause", "resume", "focus", "blur"})
        if (arg.as_string() == what) return {};
    return "\"app\" takes pause, resume, focus or blur";
  }
  if (action == "services") return arg.is_object() ? "" : "\"services\" takes an object of settings";
  if (action == "key") {
    if (!arg.is_string() || arg.as_string().empty()) return "\"key\" takes a key name";
    // "down" may be left out; apply then takes it as true.
    const eng::Value* down = step.find("down");
    return down && !down->is_bool() ? "\"down\" must be true or false" : "";
  }
  // quit: only true quits; {"quit":false} would read as "do not quit", so it is refused, not obeyed.
  return arg.is_bool() && arg.as_bool() ? "" : "\"quit\" takes true";
}

// What is wrong with a step object; empty when it can run.
std::string check_step(const eng::Value& step) {
  std::vector<std::string> known = {"at"};
  for (const auto& action : kActions) {
    known.emplace_back(action.name);
    if (!action.extra.empty()) known.emplace_back(action.extra);
  }
  std::vector<std::string> actions;
  // Runs over the keys before the actions are counted, so a misspelt action is reported as an
  // unknown key, with a suggestion if one is near, and not as a step without an action.
  for (const auto& [key, value] : step.as_object()) {
    bool is_action = false, is_extra = false;
    for (const auto& action : kActions) {
      is_action |= key == action.name;
      is_extra |= key == action.extra;
    }
    if (is_action) actions.push_back(key);
    if (is_action || is_extra || key == "at") continue;
    std::string message = "unknown key " + in_quotes(key);
    if (auto near = eng::closest_name(key, known); !near.empty()) message += "; did you mean " + in_quotes(near) + "?";
    return message;
  }
  if (actions.empty()) {
    std::vector<std::string> names;
    for (const auto& action : kActions) names.emplace_back(action.name);
    return "no action in this step (one of " + eng::join_names(names) + ")";
  }
  if (actions.size() > 1) return "one action a step, this one has " + eng::join_names(actions);
  // An extra key is tied to the one row that lists it: {"tap": "a", "down": true} gives "down"
  // goes with "key", not "tap". If two rows shared an extra, this loop would refuse it for both of
  // them, so it would have to change first.
  for (const auto& action : kActions)
    if (!action.extra.empty() && step.find(action.extra) && actions.front() != action.name)
      return in_quotes(action.extra) + " goes with " + in_quotes(action.name) + ", not " + in_quotes(actions.front());
  const eng::Value* at = step.find("at");
  if (at && !at->is_number()) return "\"at\" must be a number of seconds";
  return check_action(actions.front(), *step.find(actions.front()), step);
}

// The size is tested before a chunk is appended, so the text never grows past `limit`. Exactly
// `limit` bytes are accepted; one more gives nullopt, which load_script reports as too large.
std::optional<std::string> read_bounded(std::FILE* in, std::size_t limit) {
  std::string text;
  char buffer[1 << 16];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, in)) {
    if (text.size() + n > limit) return std::nullopt;
    text.append(buffer, n);
  }
  return text;
}

// Why a file could not be opened, in the words of the other messages ("no such file").
std::string open_failure(int error) {
  switch (error) {
    case ENOENT: return "no such file";
    case EACCES: return "permission denied";
    case ELOOP: return "a link that leads in a circle";
    case ENOTDIR: return "a part of its path is not a folder";
    default: return std::error_code(error, std::generic_category()).message();
  }
}

}  // namespace

eng::Component* find_active_component(const eng::World& world, std::string_view type_name) {
  // An explicit stack gives a depth-first walk with parents before children. Roots and children
  // are pushed last to first so that the first one is popped first, which is what makes the result
  // the first in scene order.
  std::vector<const eng::Node*> stack;
  for (std::size_t i = world.root_count(); i-- > 0;) stack.push_back(world.root(i));
  while (!stack.empty()) {
    const eng::Node* node = stack.back();
    stack.pop_back();
    // Skips the whole subtree as well, because the children are pushed only further down.
    if (!node->active_in_hierarchy()) continue;
    for (const auto& c : node->components())
      if (c->enabled() && !c->is_destroy_pending() && c->type_name() == type_name) return c.get();
    for (std::size_t i = node->child_count(); i-- > 0;) stack.push_back(node->child(i));
  }
  return nullptr;
}

namespace {

// A method that the callbacks of a tappable node (one with a Button) call on `component` is reached
// as a tap reaches it: "" while one of those buttons could be pressed (or no button calls it),
// otherwise why none can. Called while its button is hidden, such a method could leave the game
// where no tap leads (a win popup that never opens after a skipped intro).
std::string button_problem(const eng::World& world, const eng::Registry& registry, const eng::Component& component,
                           std::string_view method) {
  std::string hidden;  // the first button that calls it, when none can be pressed
  std::vector<const eng::Node*> stack;
  for (std::size_t i = world.root_count(); i-- > 0;) stack.push_back(world.root(i));
  while (!stack.empty()) {
    const eng::Node* node = stack.back();
    stack.pop_back();
    // Children are pushed whatever the state of the node, unlike in find_active_component: a
    // button on an inactive node must be found too, to explain why the call is refused.
    for (std::size_t i = node->child_count(); i-- > 0;) stack.push_back(node->child(i));
    const eng::Button* button = node->get_component<eng::Button>();
    if (!button || button->is_destroy_pending()) continue;
    // Looks at the callback lists of every registered component on the button's node, not just
    // those of the Button itself. A call counts only if it targets this very component, so a
    // button wired to another instance of the same type does not matter.
    bool calls = false;
    for (const auto& c : node->components()) {
      const eng::TypeInfo* type = registry.find(c->type_name());
      if (!type) continue;
      for (const auto& field : type->fields)
        if (const eng::CallbackList* list = field.callbacks ? field.callbacks(*c) : nullptr)
          for (const auto& call : list->calls()) calls |= call.target.get() == &component && call.method == method;
    }
    if (!calls) continue;
    // One button that can be pressed is enough, whatever hidden ones came before it; the reason
    // kept in `hidden` is used only when the walk ends without such a button.
    if (button->is_interactable()) return {};
    if (hidden.empty())
      hidden = node->path() + (node->active_in_hierarchy() ? " cannot be pressed now" : " is not active");
  }
  return hidden.empty() ? std::string() : "its button " + hidden + ", so a tap could not call it";
}

}  // namespace

// Eats the text from the front, one line a turn; the last line needs no newline at its end.
std::vector<ScriptStep> parse_script(std::string_view text) {
  std::vector<ScriptStep> steps;
  int line_no = 0;
  while (!text.empty()) {
    auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    // Counted before blank lines are skipped, so the numbers match those of an editor.
    ++line_no;
    // "\r" counts as blank, so an empty line of a file with CRLF line ends is skipped too.
    auto first = line.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) continue;

    ScriptStep step;
    step.line = line_no;
    const bool comment = line.substr(first).starts_with("//");
    eng::JsonError error;
    auto value = comment ? std::nullopt : eng::parse_json(line, &error);
    if (comment) {
      step.error = "not JSON: a script is plain JSON Lines, without comments";
    } else if (!value) {
      // The reader counts lines of this one line; the column is what helps.
      step.error = "not JSON: " +
                   (error.line == 1 ? "column " + std::to_string(error.column) + ": " + error.reason : error.message);
    } else if (!value->is_object()) {
      step.error = "a step is an object";
    } else if (step.error = check_step(*value); step.error.empty()) {
      const eng::Value* at = value->find("at");
      // A missing "at" means 0, and a negative one is raised to 0.
      step.at = at ? std::max(0.0, at->as_double()) : 0.0;
      step.step = std::move(*value);
    }
    // A step with an error keeps time 0 and a null value, whatever "at" its line had. It therefore
    // comes due at the start, where apply_due traces the error and does not pass the step to
    // apply.
    steps.push_back(std::move(step));
  }
  // Steps run in time order; lines with the same time keep their order.
  std::stable_sort(steps.begin(), steps.end(), [](const ScriptStep& a, const ScriptStep& b) { return a.at < b.at; });
  return steps;
}

LoadedScript load_script(const std::filesystem::path& file) {
  LoadedScript loaded;
  const std::string name = file == "-" ? std::string("(standard input)") : file.string();
  // Ends the load with a single problem for the whole file and no steps; used only before
  // parse_script has run.
  auto fail = [&](const std::string& message) {
    loaded.problems.push_back(eng::LoadError::at_line(name, 0, message));
    loaded.unreadable = true;
    return loaded;
  };
  std::optional<std::string> text;
  if (file == "-") {
    text = read_bounded(stdin, kMaxScriptBytes);
  } else {
    std::error_code ec;
    // On Linux fopen can open a folder for reading and only the reads fail, which would look like
    // an empty script. A failure of this test itself is ignored, since the fopen below then gives
    // the reason.
    if (std::filesystem::is_directory(file, ec)) return fail("is a folder, not a script");
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (!in) return fail("cannot read the script: " + open_failure(errno));
    text = read_bounded(in, kMaxScriptBytes);
    std::fclose(in);
  }
  if (!text) return fail("larger than " + std::to_string(kMaxScriptBytes >> 20) + " MiB: not a script");
  loaded.steps = parse_script(*text);
  std::vector<const ScriptStep*> bad;
  for (const auto& step : loaded.steps)
    if (!step.error.empty()) bad.push_back(&step);
  std::sort(bad.begin(), bad.end(), [](const ScriptStep* a, const ScriptStep* b) { return a->line < b->line; });
  for (const ScriptStep* step : bad) loaded.problems.push_back(eng::LoadError::at_line(name, step->line, step->error));
  return loaded;
}

ScriptRunner::ScriptRunner(std::vector<ScriptStep> steps, eng::World& world, const eng::Registry& registry,
                           ScriptHooks hooks)
    : steps_(std::move(steps)), world_(world), registry_(registry), hooks_(std::move(hooks)) {}

// Relies on the time order that parse_script leaves: the last step is the latest.
double ScriptRunner::last_step_time() const { return steps_.empty() ? 0.0 : steps_.back().at; }

void ScriptRunner::apply_due() {
  // Comes before the steps, because "key" steps are set on the same Keyboard with this same frame
  // count.
  world_.service<eng::Keyboard>().begin_frame(world_.frame_count());
  // A small tolerance so that a step at 0.5 lands on frame 30 whatever the rounding of its text.
  while (next_ < steps_.size() && steps_[next_].at <= world_.time() + 1e-9) {
    // The cursor moves on before the step is applied, so a step that fails is used up as well and
    // is not tried again in the next frame.
    const ScriptStep& step = steps_[next_++];
    trace_result(step.line, step.error.empty() ? apply(step) : step.error);
  }
}

void ScriptRunner::trace_result(int line, const std::string& error) {
  eng::Value record = eng::Value::object({{"step", line}});
  if (error.empty()) {
    record.set("ok", true);
  } else {
    // Counts failures from both apply_due and apply_now, so error_count covers script steps and
    // live input together.
    ++errors_;
    record.set("error", error);
  }
  world_.trace("script", std::move(record));
}

void ScriptRunner::apply_now(eng::Value step, int line) {
  ScriptStep s;
  s.line = line;
  // The step's own "at" plays no part here: it is checked for its type, but the step runs now. The
  // script's steps and cursor are not touched, while paused_ and the error count are shared with
  // them.
  s.at = world_.time();
  s.step = std::move(step);
  // The object test must come first, as check_step goes straight to the keys of an object. This
  // step has not been through parse_script, so it is checked here.
  s.error = s.step.is_object() ? check_step(s.step) : "a step is an object";
  trace_result(s.line, s.error.empty() ? apply(s) : s.error);
}

std::string ScriptRunner::apply(const ScriptStep& step) {
  // The step was checked when the script was read: only what depends on the game is left to fail.
  const eng::Value& s = step.step;
  std::string_view action = action_of(s);
  // check_step has made sure that one action is present, so find has a value to give.
  const eng::Value& arg = *s.find(action);
  auto missing = [](std::string_view what) { return std::string(what) + " is not available in this run"; };

  if (action == "tap" || action == "press" || action == "release")
    return hooks_.pointer ? hooks_.pointer(action, arg.as_string()) : missing("pointer input");
  if (action == "tap_xy") {
    eng::Vec2 p{static_cast<float>(arg.as_array()[0].as_double()), static_cast<float>(arg.as_array()[1].as_double())};
    return hooks_.tap_xy ? hooks_.tap_xy(p) : missing("pointer input");
  }
  if (action == "press_xy" || action == "move_xy" || action == "release_xy") {
    eng::Vec2 p{static_cast<float>(arg.as_array()[0].as_double()), static_cast<float>(arg.as_array()[1].as_double())};
    // Cuts the "_xy" off, so the hook gets "press", "move" or "release".
    return hooks_.pointer_xy ? hooks_.pointer_xy(action.substr(0, action.size() - 3), p) : missing("pointer input");
  }
  if (action == "choose") {
    // Starts as By::Index, so the last branch has only the number to set.
    OptionChoice choice;
    if (arg.is_string()) {
      choice.by = arg.as_string() == "pass" ? OptionChoice::By::Pass : OptionChoice::By::Fail;
    } else if (arg.is_object()) {
      choice.by = OptionChoice::By::Id;
      choice.number = static_cast<int>(arg.find("id")->as_int());
    } else {
      choice.number = static_cast<int>(arg.as_int());
    }
    return hooks_.choose ? hooks_.choose(choice) : missing("option choice");
  }
  if (action == "invoke") return invoke(s);
  if (action == "app") {
    const std::string& what = arg.as_string();
    // A phone resumes only what it paused: a resume out of that order would count an app open.
    if (what == "resume" && !paused_)
      return "\"resume\" without an earlier \"pause\": the app is not in the background";
    if (what == "pause" && paused_) return "\"pause\" while already paused";
    if (!hooks_.app) return missing("application events");
    std::string error = hooks_.app(what);
    // Changes only when the hook reports success: after a failed "pause" the app does not count as
    // paused, and a later "resume" is refused. "focus" and "blur" leave it alone.
    if (error.empty() && (what == "pause" || what == "resume")) paused_ = what == "pause";
    return error;
  }
  if (action == "services") return hooks_.services ? hooks_.services(arg) : missing("simulated services");
  if (action == "key") {
    const eng::Value* down = s.find("down");
    world_.service<eng::Keyboard>().set_key(arg.as_string(), down ? down->as_bool() : true, world_.frame_count());
    return {};
  }
  // quit
  if (hooks_.quit) hooks_.quit();
  else world_.request_stop();
  return {};
}

// Needs the registry but no World, so it can run before the game starts; invoke repeats it at run
// time. A malformed target gives an empty result here because check_action reports that.
std::string invoke_target_problem(const eng::Value& step, const eng::Registry& registry) {
  const eng::Value* invoke = step.find("invoke");
  if (!invoke || !invoke->is_string()) return {};
  const std::string& text = invoke->as_string();
  const auto dot = text.find('.');
  if (dot == std::string::npos) return {};
  std::string_view type_name = std::string_view(text).substr(0, dot);
  std::string method(std::string_view(text).substr(dot + 1));
  const eng::TypeInfo* type = registry.find(type_name);
  if (!type) return "no component type " + std::string(type_name);
  if (type->methods.find(method) == type->methods.end()) return std::string(type_name) + " has no method " + method;
  return {};
}

// Tests from the general to the particular, so that the error names the first thing in the way:
// the type and method exist, an active component of the type is in the scene, and a tap could
// reach the method.
std::string ScriptRunner::invoke(const eng::Value& step) {
  if (std::string problem = invoke_target_problem(step, registry_); !problem.empty()) return problem;
  const std::string& text = step.find("invoke")->as_string();
  const auto dot = text.find('.');
  std::string_view type_name = std::string_view(text).substr(0, dot);
  std::string method(std::string_view(text).substr(dot + 1));
  eng::Component* component = find_active_component(world_, type_name);
  if (!component) return "no active " + std::string(type_name) + " in the scene";
  // A method that no button calls passes this test and may be invoked freely.
  if (auto problem = button_problem(world_, registry_, *component, method); !problem.empty())
    return text + ": " + problem;
  const eng::Value* arg = step.find("arg");
  // Without "arg" the method is given a null Value. Its error text, empty on success, becomes the
  // result of the step.
  return component->call_method(method, arg ? *arg : eng::Value{}).error;
}

}  // namespace app
