/*
 * Gathers locale names from the environment in order of preference, reduces each to a lower-case
 * language and returns the first that is shipped. Variables are read through the function passed
 * in.
 */
#include "app/LocaleLanguage.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace app {

namespace {

// "fr_FR.UTF-8@euro" -> "fr"; "C" and "POSIX" name no language.
std::string language_of(const std::string& locale) {
  // Without a separator find_first_of gives npos and substr keeps the whole name: "de" stays "de".
  const std::string language = locale.substr(0, locale.find_first_of("_.@"));
  if (language == "C" || language == "POSIX") return {};
  std::string lower = language;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

}  // namespace

std::string locale_language(const std::function<const char*(const char*)>& getenv,
                            const std::vector<std::string>& shipped) {
  std::vector<std::string> wanted;
  if (const char* list = getenv("LANGUAGE"); list && *list) {
    std::istringstream entries(list);
    for (std::string entry; std::getline(entries, entry, ':');)
      if (!entry.empty()) wanted.push_back(entry);
  }
  // Stops at the first non-empty variable: with LANGUAGE unset, LC_ALL=C and LANG=fr_FR, LANG is
  // not consulted and the result is "en".
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* value = getenv(name); value && *value) {
      wanted.emplace_back(value);
      break;
    }
  for (const std::string& locale : wanted) {
    const std::string language = language_of(locale);
    if (!language.empty() && std::find(shipped.begin(), shipped.end(), language) != shipped.end()) return language;
  }
  return "en";
}

}  // namespace app
