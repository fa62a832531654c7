/*
 * Turns play, pause and volume calls into calls on the World's mixer, keeping one main voice and a
 * list of one-shot voices. The main voice number stays set after its clip runs out, so the queries
 * ask the mixer instead of trusting a non-zero number. Volume and loop are stored first and passed
 * on to a running voice. Both starting methods need an enabled source, and disabling stops every
 * voice it still tracks.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>

#include "platform/core/Node.h"
#include "platform/core/World.h"

namespace eng {

Mixer* AudioSource::output() const { return &mixer(world()); }

void AudioSource::set_clip(AudioClipPtr clip) {
  if (clip == clip_) return;
  stop();
  clip_ = std::move(clip);
}

void AudioSource::set_volume(float volume) {
  volume_ = volume;
  if (voice_) output()->set_volume(voice_, volume);
}

void AudioSource::set_loop(bool loop) {
  loop_ = loop;
  if (voice_) output()->set_loop(voice_, loop);
}

void AudioSource::play() {
  if (!clip_ || !is_active_and_enabled()) return;
  Mixer* m = output();
  if (voice_) m->stop(voice_);
  voice_ = m->start(clip_, volume_, loop_);
}

void AudioSource::stop() {
  if (!voice_) return;
  output()->stop(voice_);
  voice_ = 0;
}

void AudioSource::pause() {
  if (voice_) output()->pause(voice_);
}

void AudioSource::unpause() {
  if (voice_) output()->resume(voice_);
}

void AudioSource::play_one_shot(AudioClipPtr clip, float volume_scale) {
  if (!clip || !is_active_and_enabled()) return;
  Mixer* m = output();
  // Drops finished one-shots before adding another, so the list does not grow with each sound.
  // Paused ones stay, because on_disable still has to stop them.
  std::erase_if(one_shots_, [m](Mixer::Voice v) { return !m->is_playing(v) && !m->is_paused(v); });
  one_shots_.push_back(m->start(std::move(clip), volume_ * volume_scale, false));
}

bool AudioSource::is_playing() const { return voice_ && output()->is_playing(voice_); }

bool AudioSource::is_paused() const { return voice_ && output()->is_paused(voice_); }

double AudioSource::time() const { return voice_ ? output()->position(voice_) : 0.0; }

void AudioSource::on_enable() {
  if (play_on_awake_ && clip_) play();
}

void AudioSource::on_disable() {
  stop();
  Mixer* m = output();
  for (Mixer::Voice v : one_shots_) m->stop(v);
  one_shots_.clear();
}

void AudioSource::on_destroy() { on_disable(); }

}  // namespace eng
