// "Did you mean": the known name closest to a misspelt one, for messages about unknown names.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// The candidate closest to `name` by edit distance (case-insensitive), or empty when none is close
// enough to be a plausible typo (more than a third of the longer name differs).
[[nodiscard]] std::string closest_name(std::string_view name, const std::vector<std::string>& candidates);

// "unknown <what> 'name'; did you mean 'x'? (one of: a, b, c)": the message for a name that is not
// one of `known`, with the closest as a suggestion when there is one.
[[nodiscard]] std::string unknown_name(std::string_view what, std::string_view name,
                                       const std::vector<std::string>& known);

// "; did you mean 'x'? (one of: a, b, c)": the tail of any message about a name not in `known`.
[[nodiscard]] std::string name_hint(std::string_view name, const std::vector<std::string>& known);

// "a, b, c": the candidates joined for a message.
[[nodiscard]] std::string join_names(const std::vector<std::string>& names, std::string_view separator = ", ");

// The text with control characters escaped the way JSON writes them (\n, \t, \u0000), so a
// message that quotes outside text stays whole and on one line.
[[nodiscard]] std::string one_line(std::string_view text);

}  // namespace eng
