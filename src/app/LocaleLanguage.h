// The language of the texts from the desktop's locale, for a window run without --lang.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace app {

// The first shipped language the environment names, as gettext reads it: each entry of LANGUAGE
// (a colon-separated list), then the locale (the first set of LC_ALL, LC_MESSAGES, LANG), from
// "fr_FR.UTF-8" the language "fr". "en" when none of them names a shipped language (C, POSIX,
// unset, or a language that does not ship).
[[nodiscard]] std::string locale_language(const std::function<const char*(const char*)>& getenv,
                                          const std::vector<std::string>& shipped);

}  // namespace app
