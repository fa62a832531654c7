// The JSON reader: any text is a value or an error with its place, never a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/data/Json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  eng::JsonError error;
  if (auto value = eng::parse_json(text, &error)) {
    // What is read can be written and read again.
    const std::string compact = eng::to_json(*value);
    if (!eng::parse_json(compact)) __builtin_trap();
    (void)eng::to_json_pretty(*value);
  } else if (error.message.empty()) {
    __builtin_trap();  // a refusal always says why
  }
  return 0;
}
