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
eng::PreferenceStore* Prefs() { return GameContext::Current().prefs; }

bool GetBool(std::string_view key, bool fallback) {
  auto* prefs = Prefs();
  return (prefs ? prefs->get_int(key, fallback ? 1 : 0) : (fallback ? 1 : 0)) == 1;
}

void SetBool(std::string_view key, bool on) {
  if (auto* prefs = Prefs()) prefs->set_int(key, on ? 1 : 0);
}

std::string StoryKey(int levelId) { return std::string(SectionSettings::STORY_INTRO_KEY) + std::to_string(levelId); }

template <class R>
bool LoadRecord(std::string_view key, R& out) {
  auto* prefs = Prefs();
  if (!prefs) return true;
  const std::optional<eng::PrefValue> stored = prefs->get(key);
  if (!stored) return true;

  RecordReadReport report;
  if (const auto* text = std::get_if<std::string>(&*stored)) report = ReadRecord(*text, out);
  else report.problems.push_back("/: stored as a number, expected a JSON text");
  if (report.sound()) return true;

  // Keep the damaged value, as it was stored, before the repaired record replaces it.
  const std::string aside = SectionSettings::UnreadableKeyFor(key);
  std::visit(
      [&](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::int32_t>) prefs->set_int(aside, v);
        else if constexpr (std::is_same_v<V, float>) prefs->set_float(aside, v);
        else prefs->set_string(aside, v);
      },
      *stored);

  if (eng::World* world = GameContext::Current().world) {
    std::string message;
    for (const auto& p : report.problems) message += (message.empty() ? "" : "; ") + p;
    message += "; the stored value is kept under " + aside + " and the readable members were kept";
    world->report_error("preference " + std::string(key), message);
  }
  prefs->set_string(key, ToJson(out));
  return false;
}

}  // namespace

bool SectionSettings::HasUserData() { return Prefs() && Prefs()->has_key(USER_DATA_KEY); }
std::string SectionSettings::UserData() { return Prefs() ? Prefs()->get_string(USER_DATA_KEY, "") : std::string(); }
void SectionSettings::SetUserData(std::string_view json) {
  if (auto* prefs = Prefs()) prefs->set_string(USER_DATA_KEY, json);
}
bool SectionSettings::HasLevelData() { return Prefs() && Prefs()->has_key(LEVEL_DATA_KEY); }
std::string SectionSettings::LevelData() { return Prefs() ? Prefs()->get_string(LEVEL_DATA_KEY, "") : std::string(); }
void SectionSettings::SetLevelData(std::string_view json) {
  if (auto* prefs = Prefs()) prefs->set_string(LEVEL_DATA_KEY, json);
}

void SectionSettings::SaveUserData(const Dravik::UserData& data) { SetUserData(ToJson(data)); }
void SectionSettings::SaveLevelData(const Dravik::LevelData& data) { SetLevelData(ToJson(data)); }
bool SectionSettings::LoadUserData(Dravik::UserData& out) { return LoadRecord(USER_DATA_KEY, out); }
bool SectionSettings::LoadLevelData(Dravik::LevelData& out) { return LoadRecord(LEVEL_DATA_KEY, out); }

bool SectionSettings::SoundEnable() {
  return !GameContext::Current().soundMutedForRun && GetBool(SOUND_ENABLE_KEY, true);
}
void SectionSettings::SetSoundEnable(bool on) {
  GameContext::Current().soundMutedForRun = false;
  SetBool(SOUND_ENABLE_KEY, on);
}
bool SectionSettings::MusicEnable() {
  return !GameContext::Current().musicMutedForRun && GetBool(MUSIC_ENABLE_KEY, true);
}
void SectionSettings::SetMusicEnable(bool on) {
  GameContext::Current().musicMutedForRun = false;
  SetBool(MUSIC_ENABLE_KEY, on);
}
void SectionSettings::MuteForThisRun(bool sound, bool music) {
  GameContext::Current().soundMutedForRun = sound;
  GameContext::Current().musicMutedForRun = music;
}
bool SectionSettings::HasRate() { return GetBool(RATE_KEY, false); }
void SectionSettings::SetHasRate(bool shown) { SetBool(RATE_KEY, shown); }

std::string SectionSettings::CurrentLanguage() {
  return Prefs() ? Prefs()->get_string(CURRENT_LANGUAGE_KEY, DEFAULT_LANGUAGE) : std::string(DEFAULT_LANGUAGE);
}
void SectionSettings::SetCurrentLanguage(std::string_view language) {
  if (auto* prefs = Prefs()) prefs->set_string(CURRENT_LANGUAGE_KEY, language);
}

float SectionSettings::OptionPosY() {
  return Prefs() ? Prefs()->get_float(OPTION_POS_Y_KEY, DEFAULT_OPTION_POS_Y) : DEFAULT_OPTION_POS_Y;
}
void SectionSettings::SetOptionPosY(float y) {
  if (auto* prefs = Prefs()) prefs->set_float(OPTION_POS_Y_KEY, y);
}

void SectionSettings::RegisterKeys(eng::PrefSchema& schema) {
  schema.add(std::string(USER_DATA_KEY), ToJson(Dravik::UserData{}), "the player's record (JSON text)");
  schema.add(std::string(LEVEL_DATA_KEY), ToJson(Dravik::LevelData{}), "progress through the levels (JSON text)");
  schema.add_switch(std::string(SOUND_ENABLE_KEY), true, "sound effects on (1) or off (0)");
  schema.add_switch(std::string(MUSIC_ENABLE_KEY), true, "music on (1) or off (0)");
  schema.add(std::string(CURRENT_LANGUAGE_KEY), std::string(DEFAULT_LANGUAGE), "the language of the texts");
  schema.add_switch(std::string(RATE_KEY), false, "the rating prompt has been shown (1)");
  schema.add(std::string(OPTION_POS_Y_KEY), DEFAULT_OPTION_POS_Y, "height of the option panel, reference pixels");
  schema.add_switch(std::string(STORY_INTRO_KEY), false, "StoryIntro_<level>: that level's story was watched (1)",
                    /*family=*/true);
  for (std::string_view record : {USER_DATA_KEY, LEVEL_DATA_KEY})
    schema.add_family(std::string(record) + std::string(UNREADABLE_SUFFIX), std::string(),
                      "a damaged copy of " + std::string(record) + ", kept as it was found");
}

bool SectionSettings::HasWatchedStory(int levelId) { return GetBool(StoryKey(levelId), false); }
void SectionSettings::SetWatchedStory(int levelId) { SetBool(StoryKey(levelId), true); }

std::string SectionSettings::UnreadableKeyFor(std::string_view key) {
  const std::string base = std::string(key) + std::string(UNREADABLE_SUFFIX);
  auto* prefs = Prefs();
  if (!prefs || !prefs->has_key(base)) return base;
  for (int n = 2;; ++n) {
    std::string candidate = base + "-" + std::to_string(n);
    if (!prefs->has_key(candidate)) return candidate;
  }
}

}  // namespace Quorvel::Dravik
