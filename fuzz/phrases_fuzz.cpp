// The phrase tables: a sheet of texts by name, or problems that say where.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/PhraseTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<eng::LoadError> problems;
  auto sheet =
      eng::parse_phrase_sheet(std::string_view(reinterpret_cast<const char*>(data), size), "Phrases/en.json", problems);
  if (!sheet && problems.empty()) __builtin_trap();
  if (sheet)
    for (const auto& [name, text] : *sheet) (void)eng::format_phrase_name(text, 7);
  return 0;
}
