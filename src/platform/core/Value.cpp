/*
 * Turns a float into a double by printing its shortest round-trip decimal and parsing that text
 * back.
 */
#include "platform/core/Value.h"

#include "platform/compat/CharConv.h"

#include <cmath>
#include <cstdlib>

namespace eng {

double float_as_written(float f) {
  if (!std::isfinite(f)) return static_cast<double>(f);
  char text[32];
  const auto end = compat::to_chars(text, text + sizeof text - 1, f).ptr;
  *end = '\0';
  return std::strtod(text, nullptr);
}

}  // namespace eng
