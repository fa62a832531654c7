// The audio output behind AudioSource: voices started from clips, stopped, paused and queried.
// The headless mixer (the default of every World) follows playback by the frame clock, so a
// source reads as playing exactly as long as a real output would play it.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace eng {

class World;

class Mixer {
 public:
  using Voice = std::uint32_t;  // 0 is no voice
  virtual ~Mixer() = default;

  // Starts `clip` from its beginning; returns the voice that plays it.
  virtual Voice start(AudioClipPtr clip, float volume, bool loop) = 0;
  virtual void stop(Voice voice) = 0;
  virtual void pause(Voice voice) = 0;
  virtual void resume(Voice voice) = 0;
  virtual void set_volume(Voice voice, float volume) = 0;
  virtual void set_loop(Voice voice, bool loop) = 0;
  // True while the voice is audible: started, not paused, not stopped, and (unless looping) its
  // clip's length has not elapsed.
  [[nodiscard]] virtual bool is_playing(Voice voice) const = 0;
  // True while the voice is paused (and would resume where it was).
  [[nodiscard]] virtual bool is_paused(Voice voice) const = 0;
  // Seconds into the clip (wrapped for a looping voice); 0 for an ended or unknown voice.
  [[nodiscard]] virtual double position(Voice voice) const = 0;
  // Called once per frame, before components update, with the frame's real seconds.
  virtual void advance(double now) = 0;
};

// Follows playback by the clock it is advanced with; makes no sound.
class HeadlessMixer final : public Mixer {
 public:
  // `clock` reads the current real seconds; without one the mixer uses the time last advanced to.
  explicit HeadlessMixer(std::function<double()> clock = {});

  Voice start(AudioClipPtr clip, float volume, bool loop) override;
  void stop(Voice voice) override;
  void pause(Voice voice) override;
  void resume(Voice voice) override;
  void set_volume(Voice voice, float volume) override;
  void set_loop(Voice voice, bool loop) override;
  [[nodiscard]] bool is_playing(Voice voice) const override;
  [[nodiscard]] bool is_paused(Voice voice) const override;
  [[nodiscard]] double position(Voice voice) const override;
  void advance(double now) override;

  // Voices still playing or paused.
  [[nodiscard]] std::size_t voice_count() const;
  [[nodiscard]] float volume(Voice voice) const;
  [[nodiscard]] double now() const;

 private:
  struct Entry {
    Voice id = 0;
    AudioClipPtr clip;
    float volume = 1;
    bool loop = false;
    bool paused = false;
    double started = 0;    // clock time at which position 0 played
    double paused_at = 0;  // position when paused
  };
  Entry* find(Voice voice);
  [[nodiscard]] const Entry* find(Voice voice) const;
  [[nodiscard]] bool ended(const Entry& e) const;
  [[nodiscard]] double elapsed(const Entry& e) const;

  std::vector<Entry> voices_;
  Voice next_ = 1;
  std::function<double()> clock_;
  double now_ = 0;
};

// The mixer of a World: the one attached, else a HeadlessMixer made on first use. The World
// advances it once per frame before components update.
Mixer& mixer(World& world);
// Replaces the World's mixer (a window backend attaches its real output here).
void attach_mixer(World& world, std::unique_ptr<Mixer> mixer);

}  // namespace eng
