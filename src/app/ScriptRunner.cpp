#include "app/ScriptRunner.h"

#include <algorithm>

#include "platform/core/Keyboard.h"
#include "platform/core/World.h"
#include "platform/data/Json.h"
#include "platform/data/Registry.h"

namespace app {

namespace {

constexpr std::string_view kActions[] = {"tap", "tap_xy", "press", "release", "choose", "invoke",
                                         "app", "services", "key", "quit", "press_xy", "move_xy", "release_xy"};

std::string_view action_of(const eng::Value& step) {
  for (auto name : kActions)
    if (step.find(name)) return name;
  return {};
}

}  // namespace

eng::Component* find_active_component(const eng::World& world, std::string_view type_name) {
  std::vector<const eng::Node*> stack;
  for (std::size_t i = world.root_count(); i-- > 0;) stack.push_back(world.root(i));
  while (!stack.empty()) {
    const eng::Node* node = stack.back();
    stack.pop_back();
    if (!node->active_in_hierarchy()) continue;
    for (const auto& c : node->components())
      if (c->enabled() && !c->is_destroy_pending() && c->type_name() == type_name) return c.get();
    for (std::size_t i = node->child_count(); i-- > 0;) stack.push_back(node->child(i));
  }
  return nullptr;
}

std::vector<ScriptStep> parse_script(std::string_view text) {
  std::vector<ScriptStep> steps;
  int line_no = 0;
  while (!text.empty()) {
    auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    ++line_no;
    auto first = line.find_first_not_of(" \t\r");
    if (first == std::string_view::npos || line.substr(first).starts_with("//")) continue;

    ScriptStep step;
    step.line = line_no;
    eng::JsonError error;
    auto value = eng::parse_json(line, &error);
    if (!value) {
      step.error = "not JSON: " + error.message;
    } else if (!value->is_object()) {
      step.error = "a step is an object";
    } else {
      const eng::Value* at = value->find("at");
      if (at && !at->is_number()) {
        step.error = "\"at\" must be a number of seconds";
      } else {
        step.at = at ? std::max(0.0, at->as_double()) : 0.0;
        step.step = std::move(*value);
        if (action_of(step.step).empty()) step.error = "no known action in this step";
      }
    }
    steps.push_back(std::move(step));
  }
  // Steps run in time order; lines with the same time keep their order.
  std::stable_sort(steps.begin(), steps.end(), [](const ScriptStep& a, const ScriptStep& b) { return a.at < b.at; });
  return steps;
}

ScriptRunner::ScriptRunner(std::vector<ScriptStep> steps, eng::World& world, const eng::Registry& registry,
                           ScriptHooks hooks)
    : steps_(std::move(steps)), world_(world), registry_(registry), hooks_(std::move(hooks)) {}

double ScriptRunner::last_step_time() const { return steps_.empty() ? 0.0 : steps_.back().at; }

void ScriptRunner::apply_due() {
  world_.service<eng::Keyboard>().begin_frame(world_.frame_count());
  // A small tolerance so that a step at 0.5 lands on frame 30 whatever the rounding of its text.
  while (next_ < steps_.size() && steps_[next_].at <= world_.time() + 1e-9) {
    const ScriptStep& step = steps_[next_++];
    std::string error = step.error.empty() ? apply(step) : step.error;
    eng::Value record = eng::Value::object({{"step", step.line}});
    if (error.empty()) {
      record.set("ok", true);
    } else {
      ++errors_;
      record.set("error", error);
    }
    world_.trace("script", std::move(record));
  }
}

void ScriptRunner::apply_now(eng::Value step, int line) {
  ScriptStep s;
  s.line = line;
  s.at = world_.time();
  s.step = std::move(step);
  if (action_of(s.step).empty()) s.error = "no known action in this step";
  std::string error = s.error.empty() ? apply(s) : s.error;
  eng::Value record = eng::Value::object({{"step", s.line}});
  if (error.empty()) {
    record.set("ok", true);
  } else {
    ++errors_;
    record.set("error", error);
  }
  world_.trace("script", std::move(record));
}

std::string ScriptRunner::apply(const ScriptStep& step) {
  const eng::Value& s = step.step;
  std::string_view action = action_of(s);
  const eng::Value& arg = *s.find(action);
  auto missing = [](std::string_view what) { return std::string(what) + " is not available in this run"; };

  if (action == "tap" || action == "press" || action == "release") {
    if (!arg.is_string()) return std::string("\"") + std::string(action) + "\" takes a node path";
    return hooks_.pointer ? hooks_.pointer(action, arg.as_string()) : missing("pointer input");
  }
  if (action == "tap_xy") {
    if (!arg.is_array() || arg.as_array().size() != 2 || !arg.as_array()[0].is_number() ||
        !arg.as_array()[1].is_number())
      return "\"tap_xy\" takes [x, y] in reference pixels";
    eng::Vec2 p{static_cast<float>(arg.as_array()[0].as_double()), static_cast<float>(arg.as_array()[1].as_double())};
    return hooks_.tap_xy ? hooks_.tap_xy(p) : missing("pointer input");
  }
  if (action == "press_xy" || action == "move_xy" || action == "release_xy") {
    if (!arg.is_array() || arg.as_array().size() != 2 || !arg.as_array()[0].is_number() ||
        !arg.as_array()[1].is_number())
      return "\"" + std::string(action) + "\" takes [x, y] in reference pixels";
    eng::Vec2 p{static_cast<float>(arg.as_array()[0].as_double()), static_cast<float>(arg.as_array()[1].as_double())};
    return hooks_.pointer_xy ? hooks_.pointer_xy(action.substr(0, action.size() - 3), p) : missing("pointer input");
  }
  if (action == "choose") {
    if (!arg.is_int() || arg.as_int() < 0) return "\"choose\" takes an option index from 0";
    return hooks_.choose ? hooks_.choose(static_cast<int>(arg.as_int())) : missing("option choice");
  }
  if (action == "invoke") return invoke(s);
  if (action == "app") {
    if (!arg.is_string()) return "\"app\" takes pause, resume, focus or blur";
    const std::string& what = arg.as_string();
    if (what != "pause" && what != "resume" && what != "focus" && what != "blur")
      return "\"app\" takes pause, resume, focus or blur, not \"" + what + "\"";
    return hooks_.app ? hooks_.app(what) : missing("application events");
  }
  if (action == "services") {
    if (!arg.is_object()) return "\"services\" takes an object of settings";
    return hooks_.services ? hooks_.services(arg) : missing("simulated services");
  }
  if (action == "key") {
    if (!arg.is_string() || arg.as_string().empty()) return "\"key\" takes a key name";
    const eng::Value* down = s.find("down");
    if (down && !down->is_bool()) return "\"down\" must be true or false";
    world_.service<eng::Keyboard>().set_key(arg.as_string(), down ? down->as_bool() : true, world_.frame_count());
    return {};
  }
  // quit
  if (hooks_.quit) hooks_.quit();
  else world_.request_stop();
  return {};
}

std::string ScriptRunner::invoke(const eng::Value& step) {
  const eng::Value& target = *step.find("invoke");
  if (!target.is_string()) return "\"invoke\" takes \"Type.Method\"";
  const std::string& text = target.as_string();
  auto dot = text.find('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == text.size()) return "\"invoke\" takes \"Type.Method\"";
  std::string_view type_name = std::string_view(text).substr(0, dot);
  std::string method(std::string_view(text).substr(dot + 1));
  const eng::TypeInfo* type = registry_.find(type_name);
  if (!type) return "no component type " + std::string(type_name);
  if (type->methods.find(method) == type->methods.end())
    return std::string(type_name) + " has no method " + method;
  eng::Component* component = find_active_component(world_, type_name);
  if (!component) return "no active " + std::string(type_name) + " in the scene";
  const eng::Value* arg = step.find("arg");
  component->call_method(method, arg ? *arg : eng::Value{});
  return {};
}

}  // namespace app
