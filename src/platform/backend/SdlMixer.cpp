#include "platform/backend/SdlMixer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstring>

#include "platform/backend/SdlExtras.h"

namespace eng {
namespace {

constexpr int kChannels = 32;
// 1024 frames at 44.1 kHz: 23 ms of sound queued, far more than a frame, so a steady frame rate
// never starves the device.
constexpr int kDeviceFrames = 1024;

int mixer_volume(float volume) {
  return std::clamp(static_cast<int>(volume * MIX_MAX_VOLUME + 0.5f), 0, MIX_MAX_VOLUME);
}

}  // namespace

SdlMixer::SdlMixer(std::function<double()> clock, const sdl::MixerLibrary& mix) : mix_(mix), state_(std::move(clock)) {}

std::unique_ptr<SdlMixer> SdlMixer::open(std::function<double()> clock, std::string& error) {
  std::string library_error;
  const sdl::MixerLibrary* mix = sdl::mixer_library(library_error);
  if (!mix) {
    error = "no sound: " + library_error;
    return nullptr;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = std::string("no sound: ") + SDL_GetError();
    return nullptr;
  }
  if (mix->OpenAudio(44100, AUDIO_S16SYS, 2, kDeviceFrames) != 0) {
    error = std::string("no sound: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  std::unique_ptr<SdlMixer> m(new SdlMixer(std::move(clock), *mix));
  mix->QuerySpec(&m->frequency_, &m->format_, &m->channels_);
  mix->AllocateChannels(kChannels);
  m->channel_voice_.assign(kChannels, 0);
  return m;
}

SdlMixer::~SdlMixer() {
  mix_.HaltChannel(-1);
  for (auto& [clip, c] : chunks_)
    if (c.chunk) mix_.FreeChunk(c.chunk);
  mix_.CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlMixer::chunk_for(const AudioClipPtr& clip) {
  if (!clip) return nullptr;
  Chunk& c = chunks_[clip.get()];
  if (c.chunk && c.clip.lock() == clip) return c.chunk;
  if (c.chunk) {
    // Another clip now lives at that address: the old sound must not be playing any more.
    for (int ch = 0; ch < kChannels; ++ch)
      if (mix_.GetChunk(ch) == c.chunk) mix_.HaltChannel(ch);
    mix_.FreeChunk(c.chunk);
  }
  c = Chunk{};
  c.clip = clip;
  const std::vector<std::int16_t>& samples = clip->samples();
  if (samples.empty() || clip->channels < 1 || clip->sample_rate < 1) return nullptr;
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(clip->channels), clip->sample_rate, format_,
                        static_cast<Uint8>(channels_), frequency_) < 0)
    return nullptr;
  const std::size_t bytes = samples.size() * sizeof(std::int16_t);
  cvt.len = static_cast<int>(bytes);
  c.pcm.resize(bytes * static_cast<std::size_t>(std::max(1, cvt.len_mult)));
  std::memcpy(c.pcm.data(), samples.data(), bytes);
  cvt.buf = c.pcm.data();
  if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) return nullptr;
  c.pcm.resize(static_cast<std::size_t>(cvt.needed ? cvt.len_cvt : cvt.len));
  c.chunk = mix_.QuickLoad_RAW(c.pcm.data(), static_cast<Uint32>(c.pcm.size()));
  return c.chunk;
}

int SdlMixer::channel_of(Voice voice) const {
  if (voice == 0) return -1;
  for (std::size_t ch = 0; ch < channel_voice_.size(); ++ch)
    if (channel_voice_[ch] == voice) return static_cast<int>(ch);
  return -1;
}

Mixer::Voice SdlMixer::start(AudioClipPtr clip, float volume, bool loop) {
  Mix_Chunk* chunk = chunk_for(clip);
  const Voice voice = state_.start(std::move(clip), volume, loop);
  if (!chunk) return voice;
  const int ch = mix_.PlayChannel(-1, chunk, loop ? -1 : 0);
  if (ch < 0 || ch >= kChannels) return voice;  // every channel busy: this one is not heard
  channel_voice_[static_cast<std::size_t>(ch)] = voice;
  mix_.Volume(ch, mixer_volume(volume));
  if (covered_) mix_.Pause(ch);
  return voice;
}

void SdlMixer::stop(Voice voice) {
  state_.stop(voice);
  game_paused_.erase(voice);
  if (const int ch = channel_of(voice); ch >= 0) {
    mix_.HaltChannel(ch);
    channel_voice_[static_cast<std::size_t>(ch)] = 0;
  }
}

void SdlMixer::pause(Voice voice) {
  state_.pause(voice);
  if (!state_.is_paused(voice)) return;
  game_paused_[voice] = true;
  if (const int ch = channel_of(voice); ch >= 0) mix_.Pause(ch);
}

void SdlMixer::resume(Voice voice) {
  state_.resume(voice);
  game_paused_.erase(voice);
  if (const int ch = channel_of(voice); ch >= 0 && !covered_) mix_.Resume(ch);
}

void SdlMixer::set_volume(Voice voice, float volume) {
  state_.set_volume(voice, volume);
  if (const int ch = channel_of(voice); ch >= 0) mix_.Volume(ch, mixer_volume(volume));
}

void SdlMixer::set_loop(Voice voice, bool loop) {
  state_.set_loop(voice, loop);
  // SDL_mixer cannot change the loop count of a playing channel; the state above ends a voice that
  // stops looping, and advance() silences it then.
}

void SdlMixer::advance(double now) {
  state_.advance(now);
  // What has ended for the game ends for the ears too (a looping voice set not to loop, a clip
  // stopped by its length), so sound and state never drift apart.
  for (std::size_t ch = 0; ch < channel_voice_.size(); ++ch) {
    const Voice v = channel_voice_[ch];
    if (v == 0) continue;
    if (!state_.is_playing(v) && !state_.is_paused(v)) {
      mix_.HaltChannel(static_cast<int>(ch));
      channel_voice_[ch] = 0;
      game_paused_.erase(v);
    }
  }
}

void SdlMixer::set_covered(bool covered) {
  if (covered == covered_) return;
  covered_ = covered;
  for (std::size_t ch = 0; ch < channel_voice_.size(); ++ch) {
    const Voice v = channel_voice_[ch];
    if (v == 0) continue;
    if (covered) mix_.Pause(static_cast<int>(ch));
    else if (!game_paused_.count(v)) mix_.Resume(static_cast<int>(ch));
  }
}

}  // namespace eng
