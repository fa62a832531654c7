// The engine's mixer out through the speakers (SDL2_mixer). Which voice plays, where it is and when
// it ends are kept by a HeadlessMixer on the same clock, so the game hears exactly what a headless
// run hears and a recorded session replays the same; this class only makes the sound.
#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio/Mixer.h"

struct Mix_Chunk;

namespace eng {
namespace sdl {
struct MixerLibrary;
}

class SdlMixer final : public Mixer {
 public:
  // Opens the audio device; nullptr and `error` when there is none (the game then plays silent).
  [[nodiscard]] static std::unique_ptr<SdlMixer> open(std::function<double()> clock, std::string& error);
  ~SdlMixer() override;
  SdlMixer(const SdlMixer&) = delete;
  SdlMixer& operator=(const SdlMixer&) = delete;

  Voice start(AudioClipPtr clip, float volume, bool loop) override;
  void stop(Voice voice) override;
  void pause(Voice voice) override;
  void resume(Voice voice) override;
  void set_volume(Voice voice, float volume) override;
  void set_loop(Voice voice, bool loop) override;
  [[nodiscard]] bool is_playing(Voice voice) const override { return state_.is_playing(voice); }
  [[nodiscard]] bool is_paused(Voice voice) const override { return state_.is_paused(voice); }
  [[nodiscard]] double position(Voice voice) const override { return state_.position(voice); }
  void advance(double now) override;

  // A full-screen ad covers the game: every sound holds still until it is gone (as an ad SDK takes
  // the audio over on a phone).
  void set_covered(bool covered);

 private:
  SdlMixer(std::function<double()> clock, const sdl::MixerLibrary& mix);
  struct Chunk {
    std::weak_ptr<const AudioClip> clip;
    std::vector<std::uint8_t> pcm;  // in the device's format; the chunk points into it
    Mix_Chunk* chunk = nullptr;
  };
  Mix_Chunk* chunk_for(const AudioClipPtr& clip);
  [[nodiscard]] int channel_of(Voice voice) const;

  const sdl::MixerLibrary& mix_;  // SDL_mixer, opened with the device
  HeadlessMixer state_;
  std::unordered_map<const AudioClip*, Chunk> chunks_;
  std::vector<Voice> channel_voice_;  // the voice each mixer channel plays (0: none)
  std::unordered_map<Voice, bool> game_paused_;
  int frequency_ = 44100;
  unsigned short format_ = 0;
  int channels_ = 2;
  bool covered_ = false;
};

}  // namespace eng
