/*
 * Passes log text to the World of the current GameContext under a level name, and drops it when
 * there is no World. Format is separate from that path: it only builds a string from numbered
 * placeholders, and input it cannot match is copied through unchanged.
 */
#include "game/foundation/ZintLogger.h"

#include "game/foundation/GameContext.h"
#include "platform/core/World.h"

namespace Quorvel::Dravik {

namespace {

void Write(std::string_view level, std::string_view text) {
  if (eng::World* world = GameContext::Current().world) world->log(level, text);
}

}  // namespace

void ZintLogger::Log(std::string_view text) { Write("info", text); }
void ZintLogger::LogWarning(std::string_view text) { Write("warning", text); }
void ZintLogger::LogError(std::string_view text) { Write("error", text); }

std::string ZintLogger::Format(std::string_view format, const std::vector<std::string>& args) {
  std::string out;
  out.reserve(format.size());
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    // Tested before placeholders, so "{{0}}" gives the literal "{0}".
    if ((c == '{' || c == '}') && i + 1 < format.size() && format[i + 1] == c) {
      out += c;
      ++i;
      continue;
    }
    if (c == '{') {
      const std::size_t close = format.find('}', i);
      std::size_t j = i + 1, index = 0;
      bool digits = false;
      while (j < format.size() && format[j] >= '0' && format[j] <= '9') {
        index = index * 10 + static_cast<std::size_t>(format[j] - '0');
        digits = true;
        ++j;
      }
      // A suffix after ':' or ',' is skipped, not applied: "{0:N2}" with "7" gives "7". An index
      // past the arguments leaves the placeholder as text.
      if (close != std::string_view::npos && digits && (j == close || format[j] == ':' || format[j] == ',') &&
          index < args.size()) {
        out += args[index];
        i = close;
        continue;
      }
    }
    out += c;
  }
  return out;
}

}  // namespace Quorvel::Dravik
