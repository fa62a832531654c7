/*
 * Turns the saved records into JSON text and back, driven by one table per record that pairs each
 * JSON name with a struct field. Writing and reading share the table, so a field missing from it
 * is neither saved nor loaded. Reading first parses the text as a whole and falls back to a plain
 * text search when that fails, collecting each problem in the report instead of stopping.
 */
#include "game/state/RecordJson.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

#include "platform/core/Value.h"
#include "platform/data/Json.h"

namespace Quorvel::Dravik {
namespace {

template <class R>
using Member = std::pair<const char*, std::int32_t R::*>;

constexpr std::array<Member<UserData>, 2> kUserMembers{{
    {"failCount", &UserData::failCount},
    {"appOpenCount", &UserData::appOpenCount},
}};

// The order here is the order of the members in the stored text. Renaming a string makes the value
// saved under the old name unread, and the field then keeps its default.
constexpr std::array<Member<LevelData>, 6> kLevelMembers{{
    {"LastProcessing", &LevelData::LastProcessing},
    {"Current", &LevelData::Current},
    {"LastWin", &LevelData::LastWin},
    {"Count", &LevelData::Count},
    {"MaxStageIndex", &LevelData::MaxStageIndex},
    {"playedStageIndex", &LevelData::playedStageIndex},
}};

template <class R, std::size_t N>
std::string Write(const R& data, const std::array<Member<R>, N>& members) {
  eng::Value::Object object;
  object.reserve(N);
  for (const auto& [name, field] : members)
    object.emplace_back(name, eng::Value(static_cast<std::int64_t>(data.*field)));
  return eng::to_json(eng::Value(std::move(object)));
}

// A 32-bit integer from a JSON value: integers in range, and whole numbers written as 3.0.
std::optional<std::int32_t> AsInt32(const eng::Value& v) {
  constexpr auto lo = std::numeric_limits<std::int32_t>::min();
  constexpr auto hi = std::numeric_limits<std::int32_t>::max();
  if (v.is_int()) {
    // The comparison is made before the narrowing cast, so a value such as 3000000000 is refused
    // instead of wrapping.
    if (v.as_int() < lo || v.as_int() > hi) return std::nullopt;
    return static_cast<std::int32_t>(v.as_int());
  }
  if (v.is_double()) {
    const double d = v.as_double();
    // The negated range test also refuses NaN, and it runs first because casting a double outside
    // the integer range is undefined. 3.0 passes; 3.5 fails, as its cast gives 3.
    if (!(d >= lo && d <= hi) || d != static_cast<double>(static_cast<std::int64_t>(d))) return std::nullopt;
    return static_cast<std::int32_t>(d);
  }
  return std::nullopt;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Looks for `"name": <integer>` in a text that is not valid JSON. The integer counts only when
// something follows it, since the last number of a cut-off text may itself be cut short.
std::optional<std::int32_t> Salvage(std::string_view text, std::string_view name) {
  // The quotes belong to the search, so "Count" is not found inside "failCount".
  const std::string quoted = "\"" + std::string(name) + "\"";
  // An occurrence that fails a check leads to the next one, and the first good one wins. In
  // {"LastWin":12,"Count":3 the 12 is taken, but the 3 touches the end of the text and is not.
  for (std::size_t at = text.find(quoted); at != std::string_view::npos; at = text.find(quoted, at + 1)) {
    std::size_t i = at + quoted.size();
    while (i < text.size() && IsSpace(text[i])) ++i;
    if (i >= text.size() || text[i] != ':') continue;
    ++i;
    while (i < text.size() && IsSpace(text[i])) ++i;
    const std::size_t start = i;
    if (i < text.size() && text[i] == '-') ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    if (i >= text.size()) continue;
    const char next = text[i];
    // Anything else after the digits, as in 3.5 or 3e2, means the digits are not the whole number.
    if (next != ',' && next != '}' && !IsSpace(next)) continue;
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data() + start, text.data() + i, value);
    // A missing number, a lone minus sign or a value beyond 32 bits fails here.
    if (ec == std::errc() && end == text.data() + i) return value;
  }
  return std::nullopt;
}

// Fields of `out` are assigned only from values that were read, so the caller's defaults survive
// everything else. Text that fails to parse is always reported as a problem, even when every
// member is recovered.
template <class R, std::size_t N>
RecordReadReport Read(std::string_view text, R& out, const std::array<Member<R>, N>& members) {
  RecordReadReport report;
  eng::JsonError error;
  const std::optional<eng::Value> parsed = eng::parse_json(text, &error);
  if (!parsed) {
    report.problems.push_back("/: not valid JSON (" + error.message + ")");
    for (const auto& [name, field] : members) {
      if (auto v = Salvage(text, name)) out.*field = *v;
      else report.problems.push_back("/" + std::string(name) + ": not recoverable");
    }
    return report;
  }
  if (!parsed->is_object()) {
    report.problems.push_back("/: expected an object, found " + std::string(parsed->type_name()));
    return report;
  }
  for (const auto& [name, field] : members) {
    const eng::Value* v = parsed->find(name);
    // A member an older version did not write keeps its default: that is not damage.
    if (!v) continue;
    if (auto i = AsInt32(*v)) {
      out.*field = *i;
    } else {
      report.problems.push_back(
          "/" + std::string(name) + ": expected a 32-bit integer, found " +
          (v->is_number() ? std::string("a number that is not a 32-bit integer") : std::string(v->type_name())));
    }
  }
  return report;
}

}  // namespace

std::string ToJson(const UserData& data) { return Write(data, kUserMembers); }
std::string ToJson(const LevelData& data) { return Write(data, kLevelMembers); }

RecordReadReport ReadRecord(std::string_view text, UserData& out) { return Read(text, out, kUserMembers); }
RecordReadReport ReadRecord(std::string_view text, LevelData& out) { return Read(text, out, kLevelMembers); }

}  // namespace Quorvel::Dravik
