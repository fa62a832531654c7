// The keys a game keeps in its preference store, with their types and defaults: a table the game
// registers, so tools can refuse a misspelt key or a value of the wrong type before the game
// ignores it, and can list every key the game knows.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/prefs/PreferenceStore.h"

namespace eng {

enum class PrefType { Int, Float, String };

// "int", "float", "string".
[[nodiscard]] const char* pref_type_name(PrefType type);
[[nodiscard]] PrefType pref_type_of(const PrefValue& value);

struct PrefKey {
  std::string name;         // the key, or the start of a family of keys ("StoryIntro_")
  bool family = false;      // true: every key that starts with `name`
  PrefValue default_value;  // what the game reads when the key is not stored; its type is the key's
  std::string about;        // one line for people
  bool is_switch = false;   // an int the game reads as on only when it is 1: only 0 and 1 are meant
};

class PrefSchema {
 public:
  // One key; its type is the default's.
  void add(std::string name, PrefValue default_value, std::string about);
  // Every key that starts with `prefix` ("StoryIntro_" for StoryIntro_0, StoryIntro_1, ...).
  void add_family(std::string prefix, PrefValue default_value, std::string about);
  // An on/off int key (0 or 1), or with `family` every key that starts with `name`.
  void add_switch(std::string name, bool on_by_default, std::string about, bool family = false);

  // The entry that covers `key` (an exact key before a family), or nullptr.
  [[nodiscard]] const PrefKey* find(std::string_view key) const;
  // In the order registered.
  [[nodiscard]] const std::vector<PrefKey>& keys() const { return keys_; }

 private:
  std::vector<PrefKey> keys_;
};

}  // namespace eng
