// Where the engine and the game report what happens (the automation trace); absent in plain play.
#pragma once
#include <string_view>

#include "platform/core/Value.h"

namespace eng {

class Tracer {
 public:
  virtual ~Tracer() = default;
  // One record of `kind` with the given members (an object); the tracer adds time and frame.
  virtual void record(std::string_view kind, Value members) = 0;
};

}  // namespace eng
