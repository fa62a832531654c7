/*
 * Keeps the key table in registration order and searches it from the front; a name registered
 * twice stays twice, and lookup finds the earlier entry.
 */
#include "platform/prefs/PrefSchema.h"

namespace eng {

const char* pref_type_name(PrefType type) {
  switch (type) {
    case PrefType::Int: return "int";
    case PrefType::Float: return "float";
    case PrefType::String: return "string";
  }
  return "?";
}

// The variant's index is cast as it is, so PrefType must list its values in the order of
// PrefValue's alternatives.
PrefType pref_type_of(const PrefValue& value) { return static_cast<PrefType>(value.index()); }

void PrefSchema::add(std::string name, PrefValue default_value, std::string about) {
  keys_.push_back({std::move(name), false, std::move(default_value), std::move(about)});
}

void PrefSchema::add_family(std::string prefix, PrefValue default_value, std::string about) {
  keys_.push_back({std::move(prefix), true, std::move(default_value), std::move(about)});
}

void PrefSchema::add_switch(std::string name, bool on_by_default, std::string about, bool family) {
  keys_.push_back({std::move(name), family, std::int32_t{on_by_default ? 1 : 0}, std::move(about), true});
}

// The result points into keys_, so a later add can invalidate it. An exact key returns at once,
// even when a family has already matched.
const PrefKey* PrefSchema::find(std::string_view key) const {
  const PrefKey* best = nullptr;
  for (const auto& entry : keys_) {
    if (!entry.family && entry.name == key) return &entry;
    // The longest matching family wins ("Data.unreadable" over a family "Data").
    if (entry.family && key.starts_with(entry.name) && (!best || entry.name.size() > best->name.size())) best = &entry;
  }
  return best;
}

}  // namespace eng
