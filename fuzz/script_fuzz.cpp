// The script reader: every line a step or an error at its line.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/ScriptRunner.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)app::parse_script(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
