#include "app/InputRecorder.h"

#include <algorithm>

#include "platform/data/Json.h"

namespace app {

InputRecorder::InputRecorder(const std::filesystem::path& file, const std::vector<ScriptStep>& script)
    : out_(std::fopen(file.c_str(), "w")) {
  if (!out_) return;
  std::vector<const ScriptStep*> by_line;
  for (const auto& step : script) by_line.push_back(&step);
  std::sort(by_line.begin(), by_line.end(), [](const ScriptStep* a, const ScriptStep* b) { return a->line < b->line; });
  // Blank lines keep every step on the line it had, so the traces name the same step numbers.
  for (const ScriptStep* step : by_line) {
    for (; next_line_ < step->line; ++next_line_) std::fputc('\n', out_);
    const std::string text = eng::to_json(step->step) + "\n";
    std::fwrite(text.data(), 1, text.size(), out_);
    ++next_line_;
  }
  std::fflush(out_);
}

InputRecorder::~InputRecorder() {
  if (out_) std::fclose(out_);
}

int InputRecorder::write(double at, const eng::Value& step) {
  if (!out_) return 0;
  eng::Value line = eng::Value::object({{"at", at}});
  if (step.is_object())
    for (const auto& [key, value] : step.as_object()) line.set(key, value);
  const std::string text = eng::to_json(line) + "\n";
  std::fwrite(text.data(), 1, text.size(), out_);
  // Flushed at once: a crash is exactly what a tester wants to replay.
  std::fflush(out_);
  return next_line_++;
}

}  // namespace app
