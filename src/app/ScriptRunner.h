// Applies an automation script (JSON Lines, one step a line) to a World: each step at the first
// frame whose game time is at or after its "at". The whole script is checked when it is read (an
// unknown key, a broken line or a wrong value is an error at its line before anything runs); at run
// time every step is traced as kind "script" with "ok" or "error", and a step that cannot be applied
// then (no such node, no popup open) does not stop the run.
#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Value.h"
#include "platform/data/LoadError.h"

namespace eng {
class World;
class Registry;
class Component;
}  // namespace eng

namespace app {

struct ScriptStep {
  int line = 0;       // 1-based line in the script file
  double at = 0;      // game seconds
  eng::Value step;    // the whole step object; null when the line could not be read
  std::string error;  // why the line could not be read
};

// The first enabled component of a registered type on an active node, in scene order.
eng::Component* find_active_component(const eng::World& world, std::string_view type_name);

// Reads a script; a line that is not a well-formed step becomes a step carrying its error (with a
// "did you mean" for a misspelt key). Blank lines are skipped.
std::vector<ScriptStep> parse_script(std::string_view text);

// What is wrong with the "Type.Method" an invoke step names (no such registered type or method);
// empty when it names a registered method, or the step is no invoke.
std::string invoke_target_problem(const eng::Value& step, const eng::Registry& registry);

// A script read from a file ("-": standard input) and checked whole.
struct LoadedScript {
  std::vector<ScriptStep> steps;
  std::vector<eng::LoadError> problems;  // each at its line ("file:line: message"), in line order
  bool unreadable = false;               // the file itself could not be read (one problem, at line 0: the whole file)
};
// Reads at most kMaxScriptBytes, so a device or an endless pipe cannot exhaust memory.
LoadedScript load_script(const std::filesystem::path& file);
inline constexpr std::size_t kMaxScriptBytes = 16u << 20;

// Which option a "choose" step picks: by its place in the popup, by its outcome, or by its clip's id.
struct OptionChoice {
  enum class By { Index, Pass, Fail, Id };
  By by = By::Index;
  int number = 0;  // the index or the id
};

// What the runner asks of the rest of the program. Each returns an error text, empty on success.
struct ScriptHooks {
  std::function<std::string(std::string_view op, std::string_view path)> pointer;  // tap, press, release
  std::function<std::string(eng::Vec2 reference_px)> tap_xy;
  // press, move, release at a point (reference pixels), each on its own: a player's pointer.
  std::function<std::string(std::string_view op, eng::Vec2 reference_px)> pointer_xy;
  std::function<std::string(const OptionChoice& choice)> choose;
  std::function<std::string(std::string_view what)> app;  // pause, resume, focus, blur
  std::function<std::string(const eng::Value& settings)> services;
  std::function<void()> quit;
};

class ScriptRunner {
 public:
  ScriptRunner(std::vector<ScriptStep> steps, eng::World& world, const eng::Registry& registry, ScriptHooks hooks);

  // Applies every step that is due at the World's current time; call once per frame, early.
  void apply_due();
  // Checks and applies one step at once, traced as line `line` (a player's input, recorded as
  // that line of a script, so that replaying the recording traces the same).
  void apply_now(eng::Value step, int line);
  [[nodiscard]] bool finished() const { return next_ >= steps_.size(); }
  [[nodiscard]] std::size_t error_count() const { return errors_; }
  // Game time of the last step (0 for an empty script).
  [[nodiscard]] double last_step_time() const;

 private:
  std::string apply(const ScriptStep& step);
  // The step's `script` trace record: ok, or its error (counted).
  void trace_result(int line, const std::string& error);
  std::string invoke(const eng::Value& step);

  std::vector<ScriptStep> steps_;
  eng::World& world_;
  const eng::Registry& registry_;
  ScriptHooks hooks_;
  std::size_t next_ = 0;
  std::size_t errors_ = 0;
  bool paused_ = false;  // after a script "pause", until its "resume"
};

}  // namespace app
