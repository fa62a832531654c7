// `dravik play --record FILE`: writes what the player did as a script (JSON Lines, the format
// --script reads), each step stamped with the exact game time of the frame it was applied in, so
// `dravik play --headless --script FILE` replays it frame for frame. A run that also had a script
// starts the recording with that script, line for line, so step numbers in the traces agree.
#pragma once
#include <cstdio>
#include <filesystem>
#include <string>

#include <vector>

#include "app/ScriptRunner.h"
#include "platform/core/Value.h"

namespace app {

class InputRecorder {
 public:
  // Opens `file` for writing and writes the run's script steps (may be none) at their own lines;
  // ok() tells whether the file could be written.
  InputRecorder(const std::filesystem::path& file, const std::vector<ScriptStep>& script);
  ~InputRecorder();
  InputRecorder(const InputRecorder&) = delete;
  InputRecorder& operator=(const InputRecorder&) = delete;

  [[nodiscard]] bool ok() const { return out_ != nullptr; }
  // The line the next recorded step will have in the file.
  [[nodiscard]] int next_line() const { return next_line_; }
  // Writes one step applied at game time `at`; returns its line.
  int write(double at, const eng::Value& step);

 private:
  std::FILE* out_ = nullptr;
  int next_line_ = 1;
};

}  // namespace app
