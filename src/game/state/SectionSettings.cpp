/*
 * Reads and writes the game's preferences through the store bound to the world's GameContext,
 * holding no copy of its own. Switches are stored as integers and records as JSON text made by
 * RecordJson. Loading a record can also write: a damaged value is copied to a free key, the
 * problems are reported, and the repaired record takes its place. Sound and music additionally
 * depend on mute flags in the context, which are never stored.
 */
#include "game/state/SectionSettings.h"

#include <variant>

#include "game/foundation/GameContext.h"
#include "game/state/RecordJson.h"
#include "platform/core/World.h"
#include "platform/prefs/PrefSchema.h"
#include "platform/prefs/PreferenceStore.h"

namespace Quorvel::Dravik {
namespace {

// The bound store; without one (a tool or a test that binds nothing) reads give the defaults and
// writes are dropped.
eng::PreferenceStore* Prefs(eng::World& world) { return GameContext::Of(world).prefs; }

// Only a stored 1 counts as on; any other integer, such as 2, reads as off whatever the fallback
// is.
bool GetBool(eng::World& world, std::string_view key, bool fallback) {
  auto* prefs = Prefs(world);
  return (prefs ? prefs->get_int(key, fallback ? 1 : 0) : (fallback ? 1 : 0)) == 1;
}

void SetBool(eng::World& world, std::string_view key, bool on) {
  if (auto* prefs = Prefs(world)) prefs->set_int(key, on ? 1 : 0);
}

// Level 7 gives "StoryIntro_7", so each level has a key of its own.
std::string StoryKey(int levelId) { return std::string(SectionSettings::STORY_INTRO_KEY) + std::to_string(levelId); }

// `out` must hold the wanted defaults on entry, because a missing store, a missing key or an
// unreadable member leaves them in place. The first two also return true, so true does not mean
// that something was loaded.
template <class R>
bool LoadRecord(eng::World& world, std::string_view key, R& out) {
  auto* prefs = Prefs(world);
  if (!prefs) return true;
  const std::optional<eng::PrefValue> stored = prefs->get(key);
  if (!stored) return true;

  RecordReadReport report;
  // The store can hold a number under this key; then there is no text to read, and `out` stays as
  // it came in.
  if (const auto* text = std::get_if<std::string>(&*stored)) report = ReadRecord(*text, out);
  else report.problems.push_back("/: stored as a number, expected a JSON text");
  if (report.sound()) return true;

  // Keep the damaged value, as it was stored, before the repaired record replaces it.
  const std::string aside = SectionSettings::UnreadableKeyFor(world, key);
  // The copy is written with the setter of its stored type, so a number stays a number under the
  // new key.
  std::visit(
      [&](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::int32_t>) prefs->set_int(aside, v);
        else if constexpr (std::is_same_v<V, float>) prefs->set_float(aside, v);
        else prefs->set_string(aside, v);
      },
      *stored);

  {
    std::string message;
    for (const auto& p : report.problems) message += (message.empty() ? "" : "; ") + p;
    message += "; the stored value is kept under " + aside + " and the readable members were kept";
    world.report_error("preference " + std::string(key), message);
  }
  // This must follow the copy above, since it overwrites the damaged value. The next load then
  // finds sound text and reports nothing.
  prefs->set_string(key, ToJson(out));
  return false;
}

}  // namespace

bool SectionSettings::HasUserData(eng::World& world) { return Prefs(world) && Prefs(world)->has_key(USER_DATA_KEY); }
std::string SectionSettings::UserData(eng::World& world) {
  return Prefs(world) ? Prefs(world)->get_string(USER_DATA_KEY, "") : std::string();
}
void SectionSettings::SetUserData(eng::World& world, std::string_view json) {
  if (auto* prefs = Prefs(world)) prefs->set_string(USER_DATA_KEY, json);
}
bool SectionSettings::HasLevelData(eng::World& world) { return Prefs(world) && Prefs(world)->has_key(LEVEL_DATA_KEY); }
std::string SectionSettings::LevelData(eng::World& world) {
  return Prefs(world) ? Prefs(world)->get_string(LEVEL_DATA_KEY, "") : std::string();
}
void SectionSettings::SetLevelData(eng::World& world, std::string_view json) {
  if (auto* prefs = Prefs(world)) prefs->set_string(LEVEL_DATA_KEY, json);
}

// The struct is serialised whole, so fields that could not be read earlier are written with the
// values they hold now.
void SectionSettings::SaveUserData(eng::World& world, const Dravik::UserData& data) {
  SetUserData(world, ToJson(data));
}
void SectionSettings::SaveLevelData(eng::World& world, const Dravik::LevelData& data) {
  SetLevelData(world, ToJson(data));
}
bool SectionSettings::LoadUserData(eng::World& world, Dravik::UserData& out) {
  return LoadRecord(world, USER_DATA_KEY, out);
}
bool SectionSettings::LoadLevelData(eng::World& world, Dravik::LevelData& out) {
  return LoadRecord(world, LEVEL_DATA_KEY, out);
}

// The mute wins over the stored setting: a stored 1 still gives false while the run is muted.
bool SectionSettings::SoundEnable(eng::World& world) {
  return !GameContext::Of(world).soundMutedForRun && GetBool(world, SOUND_ENABLE_KEY, true);
}
// The mute ends even when `on` is false; otherwise turning the sound on later in the same run
// would have to undo it separately.
void SectionSettings::SetSoundEnable(eng::World& world, bool on) {
  GameContext::Of(world).soundMutedForRun = false;
  SetBool(world, SOUND_ENABLE_KEY, on);
}
bool SectionSettings::MusicEnable(eng::World& world) {
  return !GameContext::Of(world).musicMutedForRun && GetBool(world, MUSIC_ENABLE_KEY, true);
}
void SectionSettings::SetMusicEnable(eng::World& world, bool on) {
  GameContext::Of(world).musicMutedForRun = false;
  SetBool(world, MUSIC_ENABLE_KEY, on);
}
// Both flags are replaced on every call: (true, false) followed by (false, true) leaves only the
// music muted.
void SectionSettings::MuteForThisRun(eng::World& world, bool sound, bool music) {
  GameContext::Of(world).soundMutedForRun = sound;
  GameContext::Of(world).musicMutedForRun = music;
}
bool SectionSettings::HasRate(eng::World& world) { return GetBool(world, RATE_KEY, false); }
void SectionSettings::SetHasRate(eng::World& world, bool shown) { SetBool(world, RATE_KEY, shown); }

std::string SectionSettings::CurrentLanguage(eng::World& world) {
  return Prefs(world) ? Prefs(world)->get_string(CURRENT_LANGUAGE_KEY, DEFAULT_LANGUAGE)
                      : std::string(DEFAULT_LANGUAGE);
}
void SectionSettings::SetCurrentLanguage(eng::World& world, std::string_view language) {
  if (auto* prefs = Prefs(world)) prefs->set_string(CURRENT_LANGUAGE_KEY, language);
}

// Without a store, or when the key is absent, this gives 180.
float SectionSettings::OptionPosY(eng::World& world) {
  return Prefs(world) ? Prefs(world)->get_float(OPTION_POS_Y_KEY, DEFAULT_OPTION_POS_Y) : DEFAULT_OPTION_POS_Y;
}
void SectionSettings::SetOptionPosY(eng::World& world, float y) {
  if (auto* prefs = Prefs(world)) prefs->set_float(OPTION_POS_Y_KEY, y);
}

// The record defaults are made by ToJson from fresh structs, so they follow the initialisers in
// UserData and LevelData. The switch and position defaults repeat the fallbacks passed by the
// getters above, and the two have to be changed together.
void SectionSettings::RegisterKeys(eng::PrefSchema& schema) {
  schema.add(std::string(USER_DATA_KEY), ToJson(Dravik::UserData{}), "the player's record (JSON text)");
  schema.add(std::string(LEVEL_DATA_KEY), ToJson(Dravik::LevelData{}), "progress through the levels (JSON text)");
  schema.add_switch(std::string(SOUND_ENABLE_KEY), true, "sound effects on (1) or off (0)");
  schema.add_switch(std::string(MUSIC_ENABLE_KEY), true, "music on (1) or off (0)");
  schema.add(std::string(CURRENT_LANGUAGE_KEY), std::string(DEFAULT_LANGUAGE), "the language of the texts");
  schema.add_switch(std::string(RATE_KEY), false, "the rating prompt has been shown (1)");
  schema.add(std::string(OPTION_POS_Y_KEY), DEFAULT_OPTION_POS_Y, "height of the option panel, reference pixels");
  // This key is only a prefix; the family flag covers the per-level keys that StoryKey builds from
  // it.
  schema.add_switch(std::string(STORY_INTRO_KEY), false, "StoryIntro_<level>: that level's story was watched (1)",
                    /*family=*/true);
  for (std::string_view record : {USER_DATA_KEY, LEVEL_DATA_KEY})
    schema.add_family(std::string(record) + std::string(UNREADABLE_SUFFIX), std::string(),
                      "a damaged copy of " + std::string(record) + ", kept as it was found");
}

bool SectionSettings::HasWatchedStory(eng::World& world, int levelId) {
  return GetBool(world, StoryKey(levelId), false);
}
void SectionSettings::SetWatchedStory(eng::World& world, int levelId) { SetBool(world, StoryKey(levelId), true); }

// Nothing is reserved: until something is stored under the returned key, another call gives the
// same one. With "Data.unreadable" and "Data.unreadable-2" taken, the result is
// "Data.unreadable-3".
std::string SectionSettings::UnreadableKeyFor(eng::World& world, std::string_view key) {
  const std::string base = std::string(key) + std::string(UNREADABLE_SUFFIX);
  auto* prefs = Prefs(world);
  if (!prefs || !prefs->has_key(base)) return base;
  for (int n = 2;; ++n) {
    std::string candidate = base + "-" + std::to_string(n);
    if (!prefs->has_key(candidate)) return candidate;
  }
}

}  // namespace Quorvel::Dravik
