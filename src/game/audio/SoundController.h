// Plays all music and sound effects: one music source that repeats the clip of the current
// episode, a pool of effect sources that only grows, the sound and music switches, and the music
// pause while a fullscreen ad covers the game. Other code plays audio only through `instance`.
#pragma once
#include <optional>
#include <string_view>
#include <vector>

#include "game/foundation/GameContext.h"
#include "game/foundation/ZintEvents.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Quorvel::Dravik {

class SoundController : public eng::Component {
 public:
  using Clip = eng::AudioClipPtr;
  using Clips = std::vector<eng::AudioClipPtr>;

  static inline InContext<&GameContext::soundController> instance;
  // Effects allowed / music allowed; changed only by TurnSound and TurnMusicBackGround (and read
  // from the saved switches when the controller first awakes).
  [[nodiscard]] static bool IsSound(eng::World& world) { return isSound(world); }
  [[nodiscard]] static bool IsMusic(eng::World& world) { return isMusic(world); }

  // Starts the music of the episode that holds the level (0-based id); the first clip when the
  // episode has none.
  void PlayBgCustomEpisode(int levelid);
  // The 1-based episode of a 0-based level id.
  [[nodiscard]] int ReturnIndexEpisodeUnlock(int levelid) const;
  void TurnMusicBackGround(bool on);
  void TurnSound(bool on);

  // Music: starts repeating `value` at `volume`, or only sets the volume when it already plays.
  void PlayMusicBg(const Clip& value, float volume);
  // Music: repeats a random clip of `value` (non-empty) at the source's volume.
  void PlayMusicBg(const Clips& value);

  // Effects on a free source of the pool.
  void PlayRandomSfx(const Clip& clip, float volume);
  void PlayRandomSfx(const Clip& clips);
  void PlayRandomSfx(const Clips& clips);
  // Effects by the holder rule: a clip that is already playing is not started again.
  void PlaySfxIfExist(const Clip& clips, float volume);
  void PlaySfxIfExist(const Clips& clips);
  void PlaySfxFromList(const Clip& clip, float volume);
  // Stops every pooled source holding `clip`, whatever the sound switch says.
  void StopSFX(const Clip& clip);

  void OnFullscreenAdsShown();
  void OnFullscreenAdsHidden();

  // Authored fields.
  eng::Ref<eng::AudioSource> bgSoundSource;
  Clips Listbg;  // one music clip per episode, episode 1 first
  Clip Button;
  Clip LevelSuccess;
  Clip StageSuccess;
  Clip StageFail;
  Clip Ding;

  std::vector<eng::Ref<eng::AudioSource>> audioSources;  // the effect pool; only grows
  bool isShowingFullscreenAds = false;

 protected:
  void awake() override;
  void on_enable() override;
  void on_destroy() override;

 private:
  // The first pooled source that is not playing; a new one when every source plays.
  eng::AudioSource& GetSfxSource();
  // Plays `clip` on a free source; without a volume the source keeps its own.
  void PlayFree(const Clip& clip, std::optional<float> volume);
  // Plays `clip` by the holder rule; without a volume the source keeps its own.
  void PlayHeld(const Clip& clip, std::optional<float> volume);
  // Restarts `clip` every clip length (real seconds) while music is on.
  eng::Routine MusicRepeat(Clip clip, std::optional<float> volume);
  void StartMusicRepeat(const Clip& clip, std::optional<float> volume);
  // A uniformly chosen element; nullptr for an empty list.
  [[nodiscard]] const Clip* RandomOf(const Clips& clips);
  void Trace(std::string_view kind, const eng::AudioClip& clip, float volume) const;

  bool isPrimary = false;  // false on a second controller that waits for its destruction

  static inline InContext<&GameContext::isSound> isSound;
  static inline InContext<&GameContext::isMusic> isMusic;
};

}  // namespace Quorvel::Dravik
