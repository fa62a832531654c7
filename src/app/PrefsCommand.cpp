/*
 * Carries out one list, get, set or delete request on the preference store of a data folder.
 * run_prefs hands set over first, because set may create the folder, while the other operations
 * need it to exist. set turns the text into a typed value and checks it against the game's schema
 * before it touches the disk, so a refused value leaves no new folder behind. Both edits end in
 * saved(), which turns the outcome of the flush into the exit status.
 */
#include "app/PrefsCommand.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <system_error>

#include "app/ExitStatus.h"
#include "app/FolderCheck.h"
#include "game/Register.h"
#include "platform/compat/CharConv.h"
#include "platform/core/NameSuggest.h"
#include "platform/core/Value.h"
#include "platform/data/Json.h"
#include "platform/prefs/PrefSchema.h"
#include "platform/prefs/PreferenceStore.h"

namespace app {

namespace {

// Strings come back raw, so a caller that prints columns must pass the result through escaped().
std::string format(const eng::PrefValue& value) {
  struct {
    std::string operator()(std::int32_t v) const { return std::to_string(v); }
    std::string operator()(float v) const {
      char buf[32];
      auto [end, ec] = eng::compat::to_chars(buf, buf + sizeof buf, v);
      return ec == std::errc{} ? std::string(buf, end) : std::string("?");
    }
    std::string operator()(const std::string& v) const { return v; }
  } visitor;
  return std::visit(visitor, value);
}

// One field of a tab-separated line: a tab, a newline or a backslash in a value cannot split or
// shift the columns (\t, \n, \r, \\, other control characters as \xHH).
std::string escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\\': out += "\\\\"; break;
      default:
        // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative,
        // compare below 0x20 and be escaped. As unsigned it passes through unchanged.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
          // Backslash, x, two hex digits and the terminating null: byte 0x1b becomes \x1b.
          char buf[5];
          std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned char>(c));
          out += buf;
        } else {
          out += c;
        }
    }
  }
  return out;
}

eng::Value to_value(const eng::PrefValue& v) {
  return std::visit([](const auto& x) { return eng::Value(x); }, v);
}

// The number must use up the whole text: "12" passes, but "12abc" leaves ptr before end and is
// refused. Empty text and a value out of range for T come back as an error in ec.
template <class T>
bool parse_number(const std::string& text, T& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = eng::compat::from_chars(text.data(), end, out);
  return ec == std::errc{} && ptr == end;
}

// The change is on disk, or the command fails saying why.
int saved(eng::PreferenceStore& store) {
  if (store.flush()) return kExitOk;
  std::fprintf(stderr, "%s: the change could not be saved: %s\n", store.file().c_str(),
               store.last_save_error().c_str());
  return kExitFailed;
}

eng::PrefSchema game_schema() {
  eng::PrefSchema schema;
  Quorvel::Dravik::RegisterPreferenceKeys(schema);
  return schema;
}

// One row of `list`: a stored key, or with --all a key the game knows.
struct Row {
  std::string key;
  eng::PrefType type;
  eng::PrefValue value;
  const char* origin;  // "stored", "default", "unknown" (stored, but no key the game reads)
};

int list(const eng::PreferenceStore& store, const PrefsRequest& request) {
  const eng::PrefSchema schema = game_schema();
  std::vector<Row> rows;
  // Without --all the schema is not asked: each row is marked stored, and the origin is not
  // printed.
  for (const auto& [key, value] : store.entries())
    rows.push_back({key, eng::pref_type_of(value), value, request.all && !schema.find(key) ? "unknown" : "stored"});
  if (request.all) {
    for (const auto& known : schema.keys()) {
      // A known key gets a default row only when no stored key covers it. A family covers by
      // prefix: if it were named "Stage_", a stored "Stage_3" would be enough to leave out the
      // "Stage_*" row.
      bool stored = false;
      for (const auto& [key, value] : store.entries())
        stored |= known.family ? key.starts_with(known.name) : key == known.name;
      if (stored) continue;  // shown above (a family by its stored members)
      rows.push_back({known.family ? known.name + "*" : known.name, eng::pref_type_of(known.default_value),
                      known.default_value, "default"});
    }
    // Stored and default rows were added as two groups; sorting by key merges them.
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.key < b.key; });
  }
  if (request.json) {
    eng::Value::Array out;
    for (const auto& row : rows) {
      eng::Value entry = eng::Value::object({{"key", eng::Value(row.key)},
                                             {"type", eng::Value(eng::pref_type_name(row.type))},
                                             {"value", to_value(row.value)}});
      if (request.all) entry.set("origin", eng::Value(row.origin));
      out.push_back(std::move(entry));
    }
    // With no rows this still prints an empty array, so a reader of the JSON gets a valid
    // document.
    std::cout << eng::to_json(eng::Value(std::move(out))) << '\n';
    return kExitOk;
  }
  for (const auto& row : rows) {
    std::cout << escaped(row.key) << '\t' << eng::pref_type_name(row.type) << '\t' << escaped(format(row.value));
    if (request.all) std::cout << '\t' << row.origin;
    std::cout << '\n';
  }
  return kExitOk;
}

// Why the game would not read `value` under `key` as meant; empty when it would (or --force).
std::string schema_refusal(const PrefsRequest& request, const eng::PrefValue& value) {
  const eng::PrefType type = eng::pref_type_of(value);
  // --force skips all the checks below: unknown key, wrong type and switch range.
  if (request.force) return {};
  const eng::PrefSchema schema = game_schema();
  const eng::PrefKey* known = schema.find(request.key);
  if (!known) {
    std::vector<std::string> names;
    for (const auto& k : schema.keys()) names.push_back(k.family ? k.name + "*" : k.name);
    std::string message = "\"" + request.key + "\" is no key the game reads";
    if (auto near = eng::closest_name(request.key, names); !near.empty()) message += "; did you mean \"" + near + "\"?";
    return message + " (`prefs list --all` shows them; --force stores it anyway)";
  }
  // A key's type is that of its default value. A key with an int default refuses a float request
  // even when the text is "1".
  if (eng::pref_type_of(known->default_value) != type)
    return "\"" + request.key + "\" is " +
           (eng::pref_type_of(known->default_value) == eng::PrefType::Int ? "an " : "a ") +
           eng::pref_type_name(eng::pref_type_of(known->default_value)) + " key (default " +
           format(known->default_value) + "): the game would not read a " + request.type +
           " (--force stores it anyway)";
  // The types agree by now, so an int switch set to 2 stops here.
  if (const auto* v = std::get_if<std::int32_t>(&value); known->is_switch && v && *v != 0 && *v != 1)
    return "\"" + request.key + "\" is a switch: 0 (off) or 1 (on), not " + std::to_string(*v) +
           " (--force stores it anyway)";
  return {};
}

// kExitUsage means the request itself was refused, kExitFailed that the folder or the store could
// not be used.
int set(const std::filesystem::path& data_dir, const PrefsRequest& request) {
  eng::PrefValue value;
  if (request.type == "int") {
    std::int32_t v = 0;
    // 2147483648 is one past the largest value and is refused, not wrapped.
    if (!parse_number(request.value, v)) {
      std::fprintf(stderr, "\"%s\" is not a 32-bit integer\n", request.value.c_str());
      return kExitUsage;
    }
    value = v;
  } else if (request.type == "float") {
    float v = 0;
    // The parser can accept "inf" and "nan" as floats, hence the second test.
    if (!parse_number(request.value, v) || !std::isfinite(v)) {
      std::fprintf(stderr, "\"%s\" is not a finite number\n", request.value.c_str());
      return kExitUsage;
    }
    value = v;
  } else {
    value = request.value;
  }
  if (auto refusal = schema_refusal(request, value); !refusal.empty()) {
    std::fprintf(stderr, "%s\n", refusal.c_str());
    return kExitUsage;
  }
  // Like `git config` or `defaults write`: the first value makes its folder.
  std::string problem = folder_problem(data_dir, "");  // "" when missing: made below
  std::error_code ec;
  // Makes missing parents too, and an existing folder is no error. Failures arrive in ec instead
  // of being thrown.
  if (problem.empty()) std::filesystem::create_directories(data_dir, ec);
  if (problem.empty())
    problem = ec ? "cannot create the data folder: " + ec.message() : folder_problem(data_dir, "not a folder");
  if (!problem.empty()) {
    std::fprintf(stderr, "%s: %s\n", data_dir.c_str(), problem.c_str());
    return kExitFailed;
  }
  // What the store reports on opening is printed but does not stop the change.
  eng::PreferenceStore store(data_dir);
  for (const auto& line : store.open_report()) std::fprintf(stderr, "%s: %s\n", store.file().c_str(), line.c_str());
  // The alternative held in value picks the setter, so the key is stored with the type that was
  // checked above.
  if (const auto* v = std::get_if<std::int32_t>(&value)) store.set_int(request.key, *v);
  else if (const auto* f = std::get_if<float>(&value)) store.set_float(request.key, *f);
  else store.set_string(request.key, std::get<std::string>(value));
  return saved(store);
}

}  // namespace

int run_prefs(const std::filesystem::path& data_dir, const PrefsRequest& request) {
  if (data_dir.empty()) {
    std::fprintf(stderr, "no data folder: there is no home folder (HOME) to keep it in; give --data-dir\n");
    return kExitUsage;
  }
  if (request.op == "set") return set(data_dir, request);
  if (const auto problem = folder_problem(data_dir, "no data folder here"); !problem.empty()) {
    std::fprintf(stderr, "%s: %s\n", data_dir.c_str(), problem.c_str());
    return kExitFailed;
  }
  const bool reading = request.op == "list" || request.op == "get";
  eng::PreferenceStore store(data_dir,
                             reading ? eng::PreferenceStore::Mode::ReadOnly : eng::PreferenceStore::Mode::ReadWrite);
  // Standard error keeps these lines out of the rows or the value that a script reads from
  // standard output.
  for (const auto& line : store.open_report()) std::fprintf(stderr, "%s: %s\n", store.file().c_str(), line.c_str());

  if (request.op == "list") return list(store, request);
  if (request.op == "get") {
    auto value = store.get(request.key);
    if (!value) {
      std::fprintf(stderr, "no key \"%s\" in the store\n", request.key.c_str());
      return kExitFailed;
    }
    // Unlike in list, the value is not escaped: a string holding a newline prints as two lines.
    std::cout << format(*value) << '\n';
    return kExitOk;
  }
  // delete
  if (!store.has_key(request.key)) {
    std::fprintf(stderr, "no key \"%s\" in the store\n", request.key.c_str());
    return kExitFailed;
  }
  // The schema is not consulted, so a key stored with --force can be deleted as well.
  store.delete_key(request.key);
  return saved(store);
}

}  // namespace app
