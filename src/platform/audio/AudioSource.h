// A component that plays one clip at a time through the World's mixer: volume, loop, play, stop,
// pause, unpause, is-playing and the play position.
#pragma once
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/Mixer.h"
#include "platform/core/Component.h"

namespace eng {

class AudioSource : public Component {
 public:
  [[nodiscard]] const AudioClipPtr& clip() const { return clip_; }
  // Changing the clip stops what was playing.
  void set_clip(AudioClipPtr clip);
  [[nodiscard]] float volume() const { return volume_; }
  void set_volume(float volume);
  [[nodiscard]] bool loop() const { return loop_; }
  void set_loop(bool loop);
  [[nodiscard]] bool play_on_awake() const { return play_on_awake_; }
  void set_play_on_awake(bool on) { play_on_awake_ = on; }

  // Plays the clip from its beginning (restarting it if it plays); nothing without a clip.
  // A source plays only while it is enabled in an active node: disabling stops it, and enabling
  // plays the clip again when play_on_awake is set.
  void play();
  void stop();
  // Holds the play position; unpause goes on from there.
  void pause();
  void unpause();
  // Plays `clip` once over whatever this source plays, at volume() * scale; not reflected in
  // is_playing and not stopped by stop().
  void play_one_shot(AudioClipPtr clip, float volume_scale = 1.0f);
  [[nodiscard]] bool is_playing() const;
  [[nodiscard]] bool is_paused() const;
  // Seconds into the clip.
  [[nodiscard]] double time() const;

  // Authored fields.
  AudioClipPtr clip_;
  float volume_ = 1.0f;
  bool loop_ = false;
  bool play_on_awake_ = true;

 protected:
  void on_disable() override;
  void on_enable() override;
  void on_destroy() override;

 private:
  Mixer* output() const;

  Mixer::Voice voice_ = 0;
  std::vector<Mixer::Voice> one_shots_;
};

}  // namespace eng
