// The localisation phrase table: phrase texts by name in the current language, loaded from
// content/Phrases/<language>.json ({"Episode_1": "Episode 1", ...}), with a fallback text and
// positional tokens ("{0}", "{1}", ...) filled in.
#pragma once
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/LoadError.h"

namespace eng {

class World;

using PhraseSheet = std::map<std::string, std::string, std::less<>>;

// Replaces "{0}", "{1}", ... by the tokens; other braces and tokens past the list stay as they are.
[[nodiscard]] std::string fill_tokens(std::string_view text, std::span<const std::string> tokens);
// fill_tokens with one number: format_phrase_name("Episode_{0}", 2) == "Episode_2".
[[nodiscard]] std::string format_phrase_name(std::string_view pattern, long long number);
// Reads a phrase file: a JSON object of strings. Each problem names `file` and its pointer; a file
// that cannot be read or parsed gives nullopt, a bad member is skipped.
[[nodiscard]] std::optional<PhraseSheet> parse_phrase_sheet(std::string_view json_text, std::string_view file,
                                                            std::vector<LoadError>& problems);

// The languages content_root/Phrases has a table for ("en", "fr"), sorted.
[[nodiscard]] std::vector<std::string> shipped_languages(const std::filesystem::path& content_root);

class PhraseTable {
 public:
  static constexpr std::string_view kDefaultLanguage = "en";

  [[nodiscard]] const std::string& language() const { return language_; }
  // Loads content_root/Phrases/<language>.json and makes it current. When that file is missing or
  // unreadable the default language is loaded instead (and the problem is in problems()).
  bool use_language(const std::filesystem::path& content_root, std::string_view language);
  // Sets the phrases of a language from code (tests, tools) and makes it current.
  void set_sheet(std::string language, PhraseSheet sheet);
  [[nodiscard]] const std::vector<LoadError>& problems() const { return problems_; }

  // The phrase's text in the current language, or nullopt.
  [[nodiscard]] std::optional<std::string> find(std::string_view name) const;
  // The phrase's text, or the fallback when the current language has no such phrase (or an empty
  // one); tokens filled in either.
  [[nodiscard]] std::string translate(std::string_view name, std::string_view fallback,
                                      std::span<const std::string> tokens = {}) const;

 private:
  std::string language_{kDefaultLanguage};
  PhraseSheet sheet_;
  std::vector<LoadError> problems_;
};

// The phrase table of a World (a per-World service).
[[nodiscard]] PhraseTable& phrases(World& world);

}  // namespace eng
