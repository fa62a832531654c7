// A one-line progress report for long headless runs (game time, speed against real time), redrawn
// in place about once a second on a terminal; nothing at all when standard error is not a terminal.
#pragma once
#include <chrono>
#include <cstdio>

namespace app {

class ProgressLine {
 public:
  // `enabled` false (quiet runs) or a stream that is not a terminal: the line never shows.
  ProgressLine(std::FILE* out, bool enabled);
  // Clears the line, so what follows on the terminal starts clean.
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Called every frame with the game time; draws at most about once a real second.
  void update(double game_seconds, double end_seconds);

 private:
  std::FILE* out_;
  bool enabled_;
  bool shown_ = false;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point next_;
};

}  // namespace app
