// The game's preference keys, their types and defaults. No other code names these keys; every read
// goes to the store and every write reaches it at once.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "game/state/LevelData.h"
#include "game/state/UserData.h"

namespace eng {
class PrefSchema;
class World;
}  // namespace eng

namespace Quorvel::Dravik {

class SectionSettings {
 public:
  SectionSettings() = delete;

  static constexpr std::string_view USER_DATA_KEY = "Data";
  static constexpr std::string_view LEVEL_DATA_KEY = "DataLevelNormal";
  static constexpr std::string_view SOUND_ENABLE_KEY = "SoundEnable";
  static constexpr std::string_view MUSIC_ENABLE_KEY = "MusicEnable";
  static constexpr std::string_view CURRENT_LANGUAGE_KEY = "CurrentLanguageKey";
  static constexpr std::string_view RATE_KEY = "RateKey";
  static constexpr std::string_view STORY_INTRO_KEY = "StoryIntro_";
  static constexpr std::string_view OPTION_POS_Y_KEY = "OptionPosY";
  // Suffix of the key under which a damaged record text is kept ("Data.unreadable", then
  // "Data.unreadable-2", ...).
  static constexpr std::string_view UNREADABLE_SUFFIX = ".unreadable";

  static constexpr std::string_view DEFAULT_LANGUAGE = "English";
  static constexpr float DEFAULT_OPTION_POS_Y = 180.0f;

  // The stored record texts ("" when absent).
  [[nodiscard]] static bool HasUserData(eng::World& world);
  [[nodiscard]] static std::string UserData(eng::World& world);
  static void SetUserData(eng::World& world, std::string_view json);
  [[nodiscard]] static bool HasLevelData(eng::World& world);
  [[nodiscard]] static std::string LevelData(eng::World& world);
  static void SetLevelData(eng::World& world, std::string_view json);

  // Saves the whole record under its key.
  static void SaveUserData(eng::World& world, const Dravik::UserData& data);
  static void SaveLevelData(eng::World& world, const Dravik::LevelData& data);
  // Reads the stored record into `out` (members that cannot be read keep the values `out` has).
  // When the stored text is damaged it is first kept aside under a key of its own, never
  // overwriting an earlier kept copy, an error is reported, and the repaired record is saved.
  // Returns false when the stored text was damaged.
  static bool LoadUserData(eng::World& world, Dravik::UserData& out);
  static bool LoadLevelData(eng::World& world, Dravik::LevelData& out);

  // On when stored on and not muted for this run; setting one (the settings popup) stores it and
  // ends that mute.
  [[nodiscard]] static bool SoundEnable(eng::World& world);
  static void SetSoundEnable(eng::World& world, bool on);
  [[nodiscard]] static bool MusicEnable(eng::World& world);
  static void SetMusicEnable(eng::World& world, bool on);
  // Sound effects and/or music off for this run only (play --mute, --no-sound, --no-music): the
  // stored settings stay as the player left them.
  static void MuteForThisRun(eng::World& world, bool sound, bool music);
  // The rating prompt has been shown ("RateKey").
  [[nodiscard]] static bool HasRate(eng::World& world);
  static void SetHasRate(eng::World& world, bool shown);
  [[nodiscard]] static std::string CurrentLanguage(eng::World& world);
  static void SetCurrentLanguage(eng::World& world, std::string_view language);
  // Vertical anchored position of the option panel, in reference pixels.
  [[nodiscard]] static float OptionPosY(eng::World& world);
  static void SetOptionPosY(eng::World& world, float y);

  // The story intro of the level (0-based index) has been watched; never cleared once set.
  [[nodiscard]] static bool HasWatchedStory(eng::World& world, int levelId);
  static void SetWatchedStory(eng::World& world, int levelId);

  // Every key above with its type and default, for the tools that read and edit the store.
  static void RegisterKeys(eng::PrefSchema& schema);

  // The key a damaged copy of `key` would be kept under now (the first free one).
  [[nodiscard]] static std::string UnreadableKeyFor(eng::World& world, std::string_view key);
};

}  // namespace Quorvel::Dravik
