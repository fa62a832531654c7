/*
 * Turns a name that was not recognised into a readable message. An edit distance scores the known
 * names, the nearest within a length-dependent limit becomes the suggestion, and the full list
 * follows it whether or not there is one. Escaping quoted text is a separate step that the message
 * builders here do not apply.
 */
#include "platform/core/NameSuggest.h"

#include <algorithm>
#include <cctype>

namespace eng {

namespace {

// Edits (insert, delete, substitute, swap two neighbours) between two names, ignoring case: a
// swapped pair ("plya") is one typo, not two.
std::size_t edit_distance(std::string_view a, std::string_view b) {
  // tolower is undefined for negative values other than EOF, hence the cast to unsigned char
  // first.
  auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
  const std::size_t width = b.size() + 1;
  std::vector<std::size_t> d((a.size() + 1) * width);
  // Cell (i, j) holds the distance between the first i characters of a and the first j of b,
  // stored row by row.
  auto at = [&](std::size_t i, std::size_t j) -> std::size_t& { return d[i * width + j]; };
  for (std::size_t i = 0; i <= a.size(); ++i) at(i, 0) = i;
  for (std::size_t j = 0; j <= b.size(); ++j) at(0, j) = j;
  for (std::size_t i = 1; i <= a.size(); ++i)
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const bool same = lower(a[i - 1]) == lower(b[j - 1]);
      at(i, j) = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + (same ? 0 : 1)});
      // For "plya" against "play" this gives 1, where substitutions alone would give 2.
      if (i > 1 && j > 1 && lower(a[i - 1]) == lower(b[j - 2]) && lower(a[i - 2]) == lower(b[j - 1]))
        at(i, j) = std::min(at(i, j), at(i - 2, j - 2) + 1);
    }
  return at(a.size(), b.size());
}

}  // namespace

std::string closest_name(std::string_view name, const std::vector<std::string>& candidates) {
  std::string best;
  std::size_t best_distance = 0;
  for (const auto& candidate : candidates) {
    // A third of the longer length, rounded down but at least 1: four letters allow one edit, nine
    // allow three.
    const std::size_t limit = std::max<std::size_t>(1, std::max(name.size(), candidate.size()) / 3);
    // The lengths alone bound the distance from below: a name far longer or shorter than the
    // candidate is no typo of it, and its table (a 3-million-character value once filled gigabytes)
    // is never built.
    const std::size_t length_gap =
        name.size() > candidate.size() ? name.size() - candidate.size() : candidate.size() - name.size();
    if (length_gap > limit) continue;
    const std::size_t d = edit_distance(name, candidate);
    if (d > limit) continue;
    // The strict comparison keeps the earlier candidate on a tie, so the order of the list
    // matters.
    if (best.empty() || d < best_distance) {
      best = candidate;
      best_distance = d;
    }
  }
  return best;
}

std::string unknown_name(std::string_view what, std::string_view name, const std::vector<std::string>& known) {
  return "unknown " + std::string(what) + " '" + std::string(name) + "'" + name_hint(name, known);
}

std::string name_hint(std::string_view name, const std::vector<std::string>& known) {
  std::string hint;
  if (auto near = closest_name(name, known); !near.empty()) hint += "; did you mean '" + near + "'?";
  return hint + " (one of: " + join_names(known) + ")";
}

std::string join_names(const std::vector<std::string>& names, std::string_view separator) {
  std::string out;
  for (const auto& n : names) {
    if (!out.empty()) out += separator;
    out += n;
  }
  return out;
}

std::string one_line(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
      static constexpr char digits[] = "0123456789abcdef";
      out += "\\u00";
      out += digits[(c >> 4) & 0xF];
      out += digits[c & 0xF];
    } else {
      // Bytes from 0x80 up pass unchanged, which keeps UTF-8 text intact.
      out += c;
    }
  }
  return out;
}

}  // namespace eng
