// JSON text <-> Value, with errors that say where (line, column, JSON pointer).
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Value.h"

namespace eng {

struct JsonError {
  std::string message;  // "line 3, column 7: unexpected '}'"
  // Where the text stops being JSON (from 1), and the message without that place; 0 when the
  // problem has no place in the text.
  int line = 0;
  int column = 0;
  std::string reason;  // "unexpected '}'"
};

// Deepest nesting of arrays and objects a text may have. Every reader of values recurses over
// them, so a deeper text is refused rather than allowed to exhaust the stack.
inline constexpr std::size_t kMaxJsonDepth = 256;

// Parses a JSON text; nullopt (and `error` filled) when it is not valid JSON or nests deeper than
// kMaxJsonDepth ("line 1, column 257: /0/0/...: nested deeper than 256 levels").
std::optional<Value> parse_json(std::string_view text, JsonError* error = nullptr);
// Compact JSON (no whitespace), members in their stored order.
std::string to_json(const Value& value);
// Indented JSON for people.
std::string to_json_pretty(const Value& value);
// Escapes one JSON pointer reference token ("a/b" -> "a~1b").
std::string json_pointer_token(std::string_view token);

}  // namespace eng
