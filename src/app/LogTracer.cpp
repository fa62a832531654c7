/*
 * Sits in front of another tracer: prints a record when the verbosity admits its kind, stamped
 * with the World's time, then passes it on whether printed or not.
 */
#include "app/LogTracer.h"

#include <string>

#include "platform/core/World.h"
#include "platform/data/Json.h"

namespace app {

// Keeps a reference to the World, which must outlive this tracer.
LogTracer::LogTracer(eng::Tracer* next, int verbosity, const eng::World& world, std::FILE* out)
    : next_(next), verbosity_(verbosity), world_(world), out_(out) {}

void LogTracer::record(std::string_view kind, eng::Value members) {
  // Errors reach standard error through the World's error listener already.
  bool shown = verbosity_ >= 2 && kind != "error";
  if (verbosity_ >= 1)
    shown |= kind == "state" || kind == "level" || kind == "popup" || kind == "last_level" ||
             (kind == "script" && members.find("error"));
  if (shown) {
    const std::string text = eng::to_json(members);
    std::fprintf(out_, "[%.3f s] %.*s %s\n", world_.time(), static_cast<int>(kind.size()), kind.data(), text.c_str());
  }
  // Comes last because the move gives members away.
  if (next_) next_->record(kind, std::move(members));
}

}  // namespace app
