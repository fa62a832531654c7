#include "app/InputRecorder.h"

#include "platform/data/Json.h"

namespace app {

InputRecorder::InputRecorder(const std::filesystem::path& file, std::string_view script_text)
    : out_(std::fopen(file.c_str(), "w")) {
  if (!out_ || script_text.empty()) return;
  std::fwrite(script_text.data(), 1, script_text.size(), out_);
  for (char c : script_text) next_line_ += c == '\n' ? 1 : 0;
  if (script_text.back() != '\n') {
    std::fputc('\n', out_);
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
