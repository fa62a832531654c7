// JSON text <-> Value, with errors that say where (line, column, JSON pointer).
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Value.h"

namespace eng {

struct JsonError {
  std::string message;  // "line 3, column 7: unexpected '}'"
};

// Parses a JSON text; nullopt (and `error` filled) when it is not valid JSON.
std::optional<Value> parse_json(std::string_view text, JsonError* error = nullptr);
// Compact JSON (no whitespace), members in their stored order.
std::string to_json(const Value& value);
// Indented JSON for people.
std::string to_json_pretty(const Value& value);
// Escapes one JSON pointer reference token ("a/b" -> "a~1b").
std::string json_pointer_token(std::string_view token);

}  // namespace eng
