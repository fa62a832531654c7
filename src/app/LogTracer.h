// The run's log on standard error at -v and -vv: passes every record on to the trace (if any) and
// prints the ones the verbosity asks for. Errors are printed at every level but -q, by the World's
// error listener, from the same reports that become the trace's "error" records.
#pragma once
#include <cstdio>

#include "platform/core/Tracer.h"

namespace eng {
class World;
}

namespace app {

class LogTracer : public eng::Tracer {
 public:
  // verbosity 1: the story's progress (state, level, popup, last_level) and failed script steps;
  // 2 and more: every record. `next` may be nullptr (no trace file).
  LogTracer(eng::Tracer* next, int verbosity, const eng::World& world, std::FILE* out = stderr);
  void record(std::string_view kind, eng::Value members) override;

 private:
  eng::Tracer* next_;
  int verbosity_;
  const eng::World& world_;
  std::FILE* out_;
};

}  // namespace app
