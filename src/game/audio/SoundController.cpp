/*
 * Plays music from one source and effects from a pool of sources on the node. The first controller
 * of a World survives scene changes and listens for fullscreen ads; later ones remove themselves.
 * Music runs in a routine that replays its clip, so whatever silences the source must also stop
 * the routine, or the music would come back. The music and sound switches belong to the World and
 * gate playback. An ad pauses the music, and its end resumes it or starts the episode music
 * refused meanwhile.
 */
#include "game/audio/SoundController.h"

#include <cmath>
#include <cstdint>

#include "game/foundation/Signals.h"
#include "game/state/GameConfigManager.h"
#include "game/state/GameManager.h"
#include "game/state/SectionSettings.h"
#include "platform/core/Node.h"
#include "platform/core/World.h"

namespace Quorvel::Dravik {

namespace {
constexpr float kEpisodeMusicVolume = 0.7f;
}  // namespace

void SoundController::awake() {
  if (instance(world()) && instance(world()) != this) {
    // A second controller brought by a scene load; the first keeps playing.
    world().destroy(node());
  } else {
    instance(world()) = this;
    // Keeps a duplicate that is on its way out from subscribing to the ad events in on_enable.
    isPrimary = true;
    world().keep_across_scenes(node());
  }
  // Runs for a duplicate too, so the World's switches are read again from the settings.
  isMusic(world()) = SectionSettings::MusicEnable(world());
  isSound(world()) = SectionSettings::SoundEnable(world());
}

void SoundController::on_enable() {
  if (!isPrimary) return;
  subscriptions().add(
      Signals::Get<FullscreenAdsShownEvent>(world()).AddListener<&SoundController::OnFullscreenAdsShown>(this));
  subscriptions().add(
      Signals::Get<FullscreenAdsHiddenEvent>(world()).AddListener<&SoundController::OnFullscreenAdsHidden>(this));
}

void SoundController::on_destroy() {
  // A duplicate must not clear the pointer to the controller that stays.
  if (instance(world()) == this) instance(world()) = nullptr;
}

// --- music ---

int SoundController::ReturnIndexEpisodeUnlock(int levelid) const {
  const int perChapter = Config::GameConfigManager::Current(world()).levelPerChapter;
  // No episode size configured: everything counts as the first episode.
  if (perChapter <= 0) return 1;
  // In 64 bits: a stored id of 2147483647 must not wrap to the first episode.
  const auto number = static_cast<std::int64_t>(levelid) + 1;
  // Level ids count from 0 and episodes from 1. With 10 levels per chapter, id 9 gives 10/10,
  // episode 1, and id 10 gives 1.1, rounded up to episode 2.
  return static_cast<int>(std::ceil(static_cast<double>(number) / static_cast<double>(perChapter)));
}

void SoundController::PlayBgCustomEpisode(int levelid) {
  const int index = ReturnIndexEpisodeUnlock(levelid) - 1;
  if (index >= 0 && static_cast<std::size_t>(index) < Listbg.size() && Listbg[static_cast<std::size_t>(index)]) {
    PlayMusicBg(Listbg[static_cast<std::size_t>(index)], kEpisodeMusicVolume);
    return;
  }
  // Episodes beyond the list, or with an empty slot, get the first track: with three tracks and 10
  // levels per chapter, id 30 gives index 3 and lands here.
  if (!Listbg.empty()) PlayMusicBg(Listbg[0], kEpisodeMusicVolume);
}

void SoundController::PlayMusicBg(const Clip& value, float volume) {
  // A request during an ad is dropped, not queued; OnFullscreenAdsHidden makes up for it if the
  // source has no clip yet.
  if (!isMusic(world()) || isShowingFullscreenAds || !value) return;
  eng::AudioSource* source = bgSoundSource.get();
  if (!source) return;
  // The same clip plays on without a restart, so moving between levels of one episode does not
  // break the music.
  if (source->is_playing() && source->clip() == value) {
    if (source->volume() != volume) {
      source->set_volume(volume);
      Trace("music", *value, volume);
    }
    return;
  }
  StartMusicRepeat(value, volume);
}

void SoundController::PlayMusicBg(const Clips& value) {
  if (!isMusic(world())) return;
  const Clip* clip = RandomOf(value);
  if (!clip || !*clip) return;
  eng::AudioSource* source = bgSoundSource.get();
  if (!source || (source->is_playing() && source->clip() == *clip)) return;
  StartMusicRepeat(*clip, std::nullopt);
}

void SoundController::StartMusicRepeat(const Clip& clip, std::optional<float> volume) {
  // Two routines would fight over the one source, so the old one ends first.
  stop_all_routines();
  start_routine(MusicRepeat(clip, volume));
}

// The clip is taken by value because the routine outlives the call that started it.
eng::Routine SoundController::MusicRepeat(Clip clip, std::optional<float> volume) {
  bool first = true;
  while (isMusic(world())) {
    // Fetched on each pass, since the source may have gone during the wait.
    eng::AudioSource* source = bgSoundSource.get();
    if (!source) co_return;
    source->set_clip(clip);
    source->play();
    if (volume) source->set_volume(*volume);
    // The trace records a change of music, not every pass of the same clip.
    if (first) Trace("music", *clip, source->volume());
    first = false;
    // A clip without length would restart every frame and never be heard.
    if (clip->length() <= 0) co_return;
    co_await eng::WaitRealSeconds{clip->length()};
  }
}

void SoundController::TurnMusicBackGround(bool on) {
  isMusic(world()) = on;
  eng::AudioSource* source = bgSoundSource.get();
  // Handled before the null check below, so the routine stops even when there is no source.
  if (!on) {
    if (source && source->is_playing()) source->stop();
    stop_all_routines();
    return;
  }
  if (!source) return;
  if (!source->clip() && !Listbg.empty()) source->set_clip(Listbg[0]);
  if (!source->is_playing() && source->clip()) {
    source->play();
    Trace("music", *source->clip(), source->volume());
  }
}

// --- effects ---

void SoundController::TurnSound(bool on) { isSound(world()) = on; }

// Reuses the first idle source and adds one only when all are busy, so the pool grows to the
// largest number of effects heard at once.
eng::AudioSource& SoundController::GetSfxSource() {
  for (const auto& ref : audioSources)
    if (eng::AudioSource* source = ref.get(); source && !source->is_playing()) return *source;
  auto& source = node().add_component<eng::AudioSource>();
  // A looping source would never become idle and could not be reused.
  source.set_loop(false);
  source.set_play_on_awake(false);
  audioSources.emplace_back(&source);
  return source;
}

const SoundController::Clip* SoundController::RandomOf(const Clips& clips) {
  if (clips.empty()) return nullptr;
  // The size is passed as the upper end, so this relies on range_int excluding it: three clips
  // give index 0 to 2.
  return &clips[static_cast<std::size_t>(world().random().range_int(0, static_cast<int>(clips.size())))];
}

void SoundController::PlayFree(const Clip& clip, std::optional<float> volume) {
  if (!isSound(world()) || !clip) return;
  eng::AudioSource& source = GetSfxSource();
  source.set_clip(clip);
  // Without a volume, the source keeps the one its previous effect left.
  if (volume) source.set_volume(*volume);
  source.play();
  Trace("sfx", *clip, source.volume());
}

void SoundController::PlayHeld(const Clip& clip, std::optional<float> volume) {
  if (!isSound(world()) || !clip) return;
  // Looks for a source that already holds this clip, and takes a free one only if none does.
  for (const auto& ref : audioSources) {
    eng::AudioSource* source = ref.get();
    if (!source || source->clip() != clip) continue;
    // The effect never overlaps itself.
    if (source->is_playing()) return;
    source->play();
    if (volume) source->set_volume(*volume);
    Trace("sfx", *clip, source->volume());
    return;
  }
  PlayFree(clip, volume);
}

void SoundController::PlayRandomSfx(const Clip& clip, float volume) { PlayFree(clip, volume); }
void SoundController::PlayRandomSfx(const Clip& clips) { PlayFree(clips, 1.0f); }
void SoundController::PlayRandomSfx(const Clips& clips) {
  // Checked before the draw, so a muted call uses no random number.
  if (!isSound(world())) return;
  if (const Clip* clip = RandomOf(clips)) PlayFree(*clip, std::nullopt);
}
void SoundController::PlaySfxIfExist(const Clip& clips, float volume) { PlayHeld(clips, volume); }
void SoundController::PlaySfxIfExist(const Clips& clips) {
  if (!isSound(world())) return;
  if (const Clip* clip = RandomOf(clips)) PlayHeld(*clip, std::nullopt);
}
void SoundController::PlaySfxFromList(const Clip& clip, float volume) { PlayHeld(clip, volume); }

void SoundController::StopSFX(const Clip& clip) {
  if (!clip) return;
  // PlayFree can put one clip on several sources, so the search does not stop at the first match.
  for (const auto& ref : audioSources)
    if (eng::AudioSource* source = ref.get(); source && source->clip() == clip) source->stop();
}

// --- fullscreen ads ---

void SoundController::OnFullscreenAdsShown() {
  eng::AudioSource* source = bgSoundSource.get();
  if (isMusic(world()) && source && source->is_playing()) {
    source->pause();
    // Otherwise the routine would finish its wait and play the clip again under the ad.
    stop_all_routines();
  }
  isShowingFullscreenAds = true;
}

void SoundController::OnFullscreenAdsHidden() {
  // Cleared first, because PlayMusicBg would refuse the episode music below while it is set.
  isShowingFullscreenAds = false;
  if (!isMusic(world())) return;
  eng::AudioSource* source = bgSoundSource.get();
  if (!source) return;
  // The episode music was refused while the ad covered the game: start it now.
  if (!source->clip() && GameManager::instance(world()))
    PlayBgCustomEpisode(GameManager::instance(world())->levelData.Current);
  if (!source->clip() || source->is_playing()) return;
  // A paused source continues where the ad cut it off; a stopped one starts over.
  if (source->is_paused()) source->unpause();
  else source->play();
  Trace("music", *source->clip(), source->volume());
}

void SoundController::Trace(std::string_view kind, const eng::AudioClip& clip, float volume) const {
  world().trace(kind, eng::Value::object({{"clip", eng::Value(clip.name)}, {"volume", eng::Value(volume)}}));
}

}  // namespace Quorvel::Dravik
