/*
 * Loads one language's phrases from a JSON file into a map and serves them by name. use_language
 * reads the file, parse_phrase_sheet turns its text into a sheet, and set_sheet replaces the
 * language name and the sheet together. find hands back the stored text as it is, while translate
 * passes the phrase or its fallback through fill_tokens. Load problems are appended to one list
 * and accumulate over repeated calls of use_language.
 */
#include "platform/ui/PhraseTable.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/World.h"
#include "platform/data/Json.h"

namespace eng {
namespace {

// Escapes a key as one JSON Pointer token, so "a/b~c" becomes "a~1b~0c". Working character by
// character keeps the '~' of an escape from being escaped again.
std::string pointer_token(std::string_view key) {
  std::string out;
  for (char ch : key) {
    if (ch == '~') out += "~0";
    else if (ch == '/') out += "~1";
    else out += ch;
  }
  return out;
}

}  // namespace

// Works in one pass and does not scan inserted tokens again: a token whose own text is "{1}"
// appears literally.
std::string fill_tokens(std::string_view text, std::span<const std::string> tokens) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '{') {
      std::size_t j = i + 1;
      std::size_t index = 0;
      // Reads at most four digits, so index stays below 10000 and cannot overflow. "{12345}" stops
      // at the 5, which is not a closing brace, and stays as text.
      while (j < text.size() && text[j] >= '0' && text[j] <= '9' && j - i <= 4)
        index = index * 10 + static_cast<std::size_t>(text[j++] - '0');
      if (j > i + 1 && j < text.size() && text[j] == '}' && index < tokens.size()) {
        out += tokens[index];
        // Lands on the closing brace; the loop's ++i then steps past it.
        i = j;
        continue;
      }
    }
    // Copies just this character, so in "{{0}" the first brace stays and the second still starts a
    // token.
    out += text[i];
  }
  return out;
}

std::string format_phrase_name(std::string_view pattern, long long number) {
  const std::string token = std::to_string(number);
  return fill_tokens(pattern, std::span<const std::string>(&token, 1));
}

namespace {

// " (line N)" for the member `key` of a flat object text, so a translator finds the entry; empty
// when the key is written with escapes and cannot be found as it reads.
std::string line_of_key(std::string_view text, const std::string& key) {
  const std::string quoted = "\"" + key + "\"";
  // The key's text may also occur as a value. In {"a": "b", "b": 1} the first "b" is followed by a
  // comma and passed over; the second is followed by a colon and gives the line.
  for (std::size_t at = text.find(quoted); at != std::string_view::npos; at = text.find(quoted, at + 1)) {
    std::size_t next = text.find_first_not_of(" \t\r\n", at + quoted.size());
    if (next == std::string_view::npos || text[next] != ':') continue;  // a value, not the key
    const auto line = 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n');
    return " (line " + std::to_string(line) + ")";
  }
  return {};
}

}  // namespace

std::optional<PhraseSheet> parse_phrase_sheet(std::string_view json_text, std::string_view file,
                                              std::vector<LoadError>& problems) {
  const std::string where(file);
  // The false turns parse exceptions off: bad input gives a discarded value, tested next.
  nlohmann::json doc = nlohmann::json::parse(json_text, nullptr, false);
  if (doc.is_discarded()) {
    // The engine's reader says where (line and column) the text stops being JSON.
    JsonError error;
    (void)parse_json(json_text, &error);
    problems.push_back(LoadError{where, "", "not valid JSON" + (error.message.empty() ? "" : ": " + error.message)});
    return std::nullopt;
  }
  if (!doc.is_object()) {
    problems.push_back(LoadError{where, "", "expected an object of phrase texts"});
    return std::nullopt;
  }
  PhraseSheet sheet;
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    if (!it.value().is_string()) {
      problems.push_back(LoadError{
          where, "/" + pointer_token(it.key()),
          std::string("expected a string, found ") + it.value().type_name() + line_of_key(json_text, it.key())});
      continue;
    }
    sheet[it.key()] = it.value().get<std::string>();
  }
  return sheet;
}

std::vector<std::string> shipped_languages(const std::filesystem::path& content_root) {
  std::vector<std::string> languages;
  std::error_code ec;
  // The error_code overloads keep a missing folder from throwing: the list is then empty. An error
  // midway ends the walk with the names found so far.
  for (std::filesystem::directory_iterator it(content_root / "Phrases", ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code type_ec;
    if (it->path().extension() == ".json" && it->is_regular_file(type_ec))
      languages.push_back(it->path().stem().string());
  }
  // Directory iteration has no specified order.
  std::sort(languages.begin(), languages.end());
  return languages;
}

// Returns true only when the requested language itself was loaded; false covers both the default
// sheet and the empty one.
bool PhraseTable::use_language(const std::filesystem::path& content_root, std::string_view language) {
  auto load = [&](std::string_view lang) -> std::optional<PhraseSheet> {
    const std::string rel = "Phrases/" + std::string(lang) + ".json";
    std::ifstream in(content_root / rel, std::ios::binary);
    if (!in) {
      problems_.push_back(LoadError{rel, "", "no such phrase file"});
      return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parse_phrase_sheet(text.str(), rel, problems_);
  };
  if (auto sheet = load(language)) {
    set_sheet(std::string(language), std::move(*sheet));
    return true;
  }
  // When the default was the one that failed, a second try would only report the same problem
  // twice.
  if (language != kDefaultLanguage) {
    if (auto sheet = load(kDefaultLanguage)) {
      set_sheet(std::string(kDefaultLanguage), std::move(*sheet));
      return false;
    }
  }
  // With no sheet at all, translate answers every name with its fallback.
  set_sheet(std::string(kDefaultLanguage), {});
  return false;
}

void PhraseTable::set_sheet(std::string language, PhraseSheet sheet) {
  language_ = std::move(language);
  sheet_ = std::move(sheet);
}

// Returns a copy with its tokens unfilled. A phrase stored as an empty text is found here,
// although translate treats it as missing.
std::optional<std::string> PhraseTable::find(std::string_view name) const {
  auto it = sheet_.find(name);
  if (it == sheet_.end()) return std::nullopt;
  return it->second;
}

std::string PhraseTable::translate(std::string_view name, std::string_view fallback,
                                   std::span<const std::string> tokens) const {
  // An empty text counts as untranslated, so a half-filled sheet still shows the fallback.
  auto it = sheet_.find(name);
  const bool found = it != sheet_.end() && !it->second.empty();
  return fill_tokens(found ? std::string_view(it->second) : fallback, tokens);
}

PhraseTable& phrases(World& world) { return world.service<PhraseTable>(); }

}  // namespace eng
