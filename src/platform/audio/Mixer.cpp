/*
 * Simulates playback without sound: each voice stores the clock time at which its position was 0,
 * and every query derives the position from that and the present time. No per-frame work is done
 * on voices; ended ones stay in the list until the next start sweeps them out. The World keeps its
 * mixer in a service slot, filled with a headless one on first use and advanced by a system before
 * each update.
 */
#include "platform/audio/Mixer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/World.h"

namespace eng {

namespace {
// Matches the frame loop's tolerance, so a voice ends on the frame a wait of its length ends.
constexpr double kEpsilon = 1e-9;

struct MixerSlot {
  std::unique_ptr<Mixer> mixer;
  int system = 0;
};
}  // namespace

HeadlessMixer::HeadlessMixer(std::function<double()> clock) : clock_(std::move(clock)) {}

double HeadlessMixer::now() const { return clock_ ? clock_() : now_; }

HeadlessMixer::Entry* HeadlessMixer::find(Voice voice) {
  for (auto& e : voices_)
    if (e.id == voice) return &e;
  return nullptr;
}

const HeadlessMixer::Entry* HeadlessMixer::find(Voice voice) const {
  for (const auto& e : voices_)
    if (e.id == voice) return &e;
  return nullptr;
}

double HeadlessMixer::elapsed(const Entry& e) const { return e.paused ? e.paused_at : now() - e.started; }

bool HeadlessMixer::ended(const Entry& e) const {
  const double length = e.clip ? e.clip->length() : 0.0;
  // A missing or zero-length clip ends at once even when looping, which also keeps the fmod calls
  // in set_loop and position from dividing by zero.
  if (length <= 0) return true;
  if (e.loop) return false;
  return elapsed(e) + kEpsilon >= length;
}

Mixer::Voice HeadlessMixer::start(AudioClipPtr clip, float volume, bool loop) {
  // Ended voices are forgotten here rather than every frame: nothing can observe them any more.
  std::erase_if(voices_, [this](const Entry& e) { return ended(e); });
  if (!clip) return 0;
  Entry e;
  e.id = next_++;
  // Skips 0 when the counter wraps, since 0 means no voice.
  if (next_ == 0) next_ = 1;
  e.clip = std::move(clip);
  e.volume = volume;
  e.loop = loop;
  e.started = now();
  voices_.push_back(std::move(e));
  return voices_.back().id;
}

void HeadlessMixer::stop(Voice voice) {
  std::erase_if(voices_, [voice](const Entry& e) { return e.id == voice; });
}

void HeadlessMixer::pause(Voice voice) {
  Entry* e = find(voice);
  if (!e || e->paused || ended(*e)) return;
  // Must come before the flag is set: elapsed() returns paused_at as soon as paused is true.
  e->paused_at = elapsed(*e);
  e->paused = true;
}

void HeadlessMixer::resume(Voice voice) {
  Entry* e = find(voice);
  if (!e || !e->paused) return;
  // Moves the start so the pause does not count: held at 2 s and resumed at clock 10, the voice
  // counts from 8.
  e->started = now() - e->paused_at;
  e->paused = false;
}

void HeadlessMixer::set_volume(Voice voice, float volume) {
  if (Entry* e = find(voice)) e->volume = volume;
}

void HeadlessMixer::set_loop(Voice voice, bool loop) {
  Entry* e = find(voice);
  if (!e || e->loop == loop || ended(*e)) return;
  if (!loop) {
    // A looping voice told to stop looping finishes the pass it is in.
    const double length = e->clip->length();
    // With a 3 s clip and 7.5 s elapsed this gives 1.5, leaving 1.5 s to play; the raw 7.5 would
    // end the voice at once.
    const double into = std::fmod(elapsed(*e), length);
    if (e->paused) e->paused_at = into;
    else e->started = now() - into;
  }
  e->loop = loop;
}

bool HeadlessMixer::is_playing(Voice voice) const {
  const Entry* e = find(voice);
  return e && !e->paused && !ended(*e);
}

bool HeadlessMixer::is_paused(Voice voice) const {
  const Entry* e = find(voice);
  return e && e->paused;
}

double HeadlessMixer::position(Voice voice) const {
  const Entry* e = find(voice);
  if (!e || ended(*e)) return 0.0;
  const double t = elapsed(*e);
  return e->loop ? std::fmod(t, e->clip->length()) : t;
}

float HeadlessMixer::volume(Voice voice) const {
  const Entry* e = find(voice);
  return e ? e->volume : 0.0f;
}

void HeadlessMixer::advance(double now) { now_ = now; }

std::size_t HeadlessMixer::voice_count() const {
  return static_cast<std::size_t>(
      std::count_if(voices_.begin(), voices_.end(), [this](const Entry& e) { return !ended(e); }));
}

Mixer& mixer(World& world) {
  auto& slot = world.service<MixerSlot>();
  if (!slot.mixer) attach_mixer(world, nullptr);
  return *slot.mixer;
}

void attach_mixer(World& world, std::unique_ptr<Mixer> mixer) {
  auto& slot = world.service<MixerSlot>();
  if (!mixer) {
    World* w = &world;
    mixer = std::make_unique<HeadlessMixer>([w] { return w->real_time(); });
  }
  slot.mixer = std::move(mixer);
  // Registered once per World. The system looks the slot up each frame, so a mixer attached later
  // is advanced too.
  if (slot.system == 0)
    slot.system = world.add_system(Phase::BeforeUpdate, [](World& w) {
      auto& s = w.service<MixerSlot>();
      if (s.mixer) s.mixer->advance(w.real_time());
    });
}

}  // namespace eng
