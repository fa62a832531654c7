// The window's language from the locale, as gettext reads the environment.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/LocaleLanguage.h"

namespace {

struct LocaleCase {
  // Holds just the variables that are set: a name left out is unset, while one mapped to "" is set
  // but empty, and the table tries both.
  std::map<std::string, std::string> env;
  std::string expected;
};

TEST(LocaleLanguage, TheFirstShippedLanguageTheEnvironmentNamesElseEnglish) {
  const std::vector<std::string> shipped = {"en", "fr"};
  // The variable that ranks highest decides even when it names no shipped language: LC_ALL=POSIX
  // with LANG=fr_FR expects "en", not "fr".
  const LocaleCase cases[] = {
      {{{"LANG", "fr_FR.UTF-8"}}, "fr"},
      {{{"LC_MESSAGES", "fr_CA.UTF-8"}, {"LANG", "en_GB.UTF-8"}}, "fr"},
      {{{"LC_ALL", "fr_BE@euro"}, {"LC_MESSAGES", "en_US"}, {"LANG", "en_US"}}, "fr"},
      {{{"LC_ALL", "en_US.UTF-8"}, {"LANG", "fr_FR.UTF-8"}}, "en"},  // LC_ALL over LANG
      {{{"LANGUAGE", "de:fr"}, {"LANG", "en_US.UTF-8"}}, "fr"},      // the first shipped entry of the list
      {{{"LANGUAGE", "fr"}, {"LANG", "de_DE.UTF-8"}}, "fr"},
      {{{"LANG", "de_DE.UTF-8"}}, "en"},  // not shipped: English, quietly
      {{{"LANG", "C.UTF-8"}}, "en"},
      {{{"LC_ALL", "POSIX"}, {"LANG", "fr_FR"}}, "en"},
      {{{"LANG", "FR_fr"}}, "fr"},
      {{{"LANG", ""}, {"LANGUAGE", ""}}, "en"},
      {{}, "en"},
  };
  for (const LocaleCase& c : cases) {
    std::string described;
    for (const auto& [name, value] : c.env) described += name + "=" + value + " ";
    // Stands in for the process environment, so the result cannot depend on the machine's own
    // locale. Like the C getenv it gives null for an unset name; the pointer otherwise returned
    // belongs to the case's map, which outlives the call.
    const auto getenv = [&c](const char* name) -> const char* {
      const auto it = c.env.find(name);
      return it == c.env.end() ? nullptr : it->second.c_str();
    };
    EXPECT_EQ(app::locale_language(getenv, shipped), c.expected) << described;
  }
}

}  // namespace
