// "Did you mean": the known name closest to a misspelt one, for messages about unknown names.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// The candidate closest to `name` by edit distance (case-insensitive), or empty when none is close
// enough to be a plausible typo (more than a third of the longer name differs).
[[nodiscard]] std::string closest_name(std::string_view name, const std::vector<std::string>& candidates);

// "a, b, c": the candidates joined for a message.
[[nodiscard]] std::string join_names(const std::vector<std::string>& names, std::string_view separator = ", ");

}  // namespace eng
