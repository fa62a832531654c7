/*
 * Shows how far a run has come on one terminal line, redrawn in place. update() may be called
 * after every frame, since it returns early until the next redraw is due, and the destructor wipes
 * the line if one was drawn.
 */
#include "app/ProgressLine.h"

#include <unistd.h>

#include <cmath>

namespace app {

namespace {
// Short runs finish before the first line: a test or a quick script never sees one.
constexpr auto kFirstAfter = std::chrono::seconds(1);
constexpr auto kEvery = std::chrono::milliseconds(500);
}  // namespace

ProgressLine::ProgressLine(std::FILE* out, bool enabled)
    : out_(out),
      enabled_(enabled && isatty(fileno(out))),
      start_(std::chrono::steady_clock::now()),
      next_(start_ + kFirstAfter) {}

ProgressLine::~ProgressLine() {
  if (shown_) std::fprintf(out_, "\r\033[K");
}

void ProgressLine::update(double game_seconds, double end_seconds) {
  if (!enabled_) return;
  const auto now = std::chrono::steady_clock::now();
  if (now < next_) return;
  // Counted from now, so a long frame is not followed by a burst of redraws.
  next_ = now + kEvery;
  const double real = std::chrono::duration<double>(now - start_).count();
  std::fprintf(out_, "\r\033[Kgame time %.1f s", game_seconds);
  if (std::isfinite(end_seconds)) std::fprintf(out_, " of %.1f s", end_seconds);
  // 30 game seconds in 2 real seconds print as 15x.
  std::fprintf(out_, ", %.0fx real time", real > 0 ? game_seconds / real : 0.0);
  std::fflush(out_);
  shown_ = true;
}

}  // namespace app
