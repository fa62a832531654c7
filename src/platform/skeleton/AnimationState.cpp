/*
 * Plays skeletal animations on numbered tracks and blends them into one pose. A track holds its
 * current entry, which links through next_ to what is queued behind it and through from_ to what
 * it is fading out of. update() moves the clocks, starts due entries, ends finished fades and then
 * delivers the gathered notices; apply() turns the times reached into a pose and changes no
 * playback state. Notices caused by calls between updates wait in queue_ until the next update().
 * The queue holds shared pointers, so an entry that has ended stays alive until its End notice is
 * delivered.
 */
#include "platform/skeleton/AnimationState.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {

// Times within this of a boundary count as on it: frame deltas are floats summed into doubles.
constexpr double kTimeEpsilon = 1e-6;

// The value of a key list at `t`: the first key before it, the last after it, stepped or linear
// in between.
template <class Key, class Get>
auto sample(const std::vector<Key>& keys, float t, Get get) {
  // Finds the first key later than t, so a key exactly at t already counts as reached. The keys
  // must be sorted by time and not empty, since front() is read below.
  auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Key& k) { return v < k.time; });
  if (it == keys.begin()) return get(keys.front(), keys.front(), 0.0f);
  const Key& a = *(it - 1);
  if (it == keys.end() || a.curve == Curve::Stepped) return get(a, a, 0.0f);
  const Key& b = *it;
  const float span = b.time - a.time;
  // With keys at 1 and 3, a time of 1.5 gives a fraction of 0.25.
  return get(a, b, span > 0 ? (t - a.time) / span : 1.0f);
}

float lerp(float a, float b, float f) { return a + (b - a) * f; }

float lerp_angle(float from, float to, float f) {
  float diff = to - from;
  // Brings the difference into -180 up to but not including 180, so the blend turns the short way.
  // From 350 to 10 the raw -340 becomes 20, and halfway gives 360 rather than 180. An exact half
  // turn goes backwards.
  diff -= 360.0f * std::floor((diff + 180.0f) / 360.0f);
  return from + diff * f;
}

Color lerp_color(Color a, Color b, float f) {
  return {lerp(a.r, b.r, f), lerp(a.g, b.g, f), lerp(a.b, b.b, f), lerp(a.a, b.a, f)};
}

// All three poses must have the same bone and slot counts, as the loops are bounded by out alone.
void blend(const SkeletonPose& from, const SkeletonPose& to, float alpha, SkeletonPose& out) {
  for (std::size_t i = 0; i < out.bones.size(); ++i) {
    const BonePose& a = from.bones[i];
    const BonePose& b = to.bones[i];
    out.bones[i] = {lerp(a.x, b.x, alpha), lerp(a.y, b.y, alpha), lerp_angle(a.rotation, b.rotation, alpha),
                    lerp(a.scale_x, b.scale_x, alpha), lerp(a.scale_y, b.scale_y, alpha)};
  }
  // Attachments do not blend: the incoming entry's show at once, the outgoing one's go at once.
  for (std::size_t i = 0; i < out.slots.size(); ++i)
    out.slots[i] = {lerp_color(from.slots[i].color, to.slots[i].color, alpha), to.slots[i].attachment};
}

}  // namespace

// Writes only what the animation has timelines for; the rest of the pose keeps what lower tracks
// left there. Values build on the setup pose, not on the pose passed in, so a higher track
// replaces a lower one's value instead of adding to it.
void apply_animation(const Animation& animation, float time, const SkeletonData& data, SkeletonPose& pose) {
  for (const BoneTimeline& tl : animation.bones) {
    if (tl.keys.empty()) continue;
    const auto bone = static_cast<std::size_t>(tl.bone);
    const BonePose& setup = data.bones[bone].setup;
    BonePose& p = pose.bones[bone];
    const auto value = sample(tl.keys, time, [](const BoneKey& a, const BoneKey& b, float f) {
      // Rotation keys go through this plain lerp too, not lerp_angle, so keys from 0 to 720 make
      // two full turns.
      return std::pair<float, float>{lerp(a.x, b.x, f), lerp(a.y, b.y, f)};
    });
    switch (tl.kind) {
      case BoneTimeline::Kind::Translate:
        p.x = setup.x + value.first;
        p.y = setup.y + value.second;
        break;
      case BoneTimeline::Kind::Rotate: p.rotation = setup.rotation + value.first; break;
      case BoneTimeline::Kind::Scale:
        // Scale keys multiply the setup: a setup of 2 and a key of 1.5 give 3.
        p.scale_x = setup.scale_x * value.first;
        p.scale_y = setup.scale_y * value.second;
        break;
    }
  }
  for (const SlotTimeline& tl : animation.slots) {
    SlotPose& s = pose.slots[static_cast<std::size_t>(tl.slot)];
    // Before the first key the attachment is left as it was, unlike colours, which take their
    // first key's value from the start. The check also guarantees that it - 1 below points at a
    // key.
    if (!tl.attachments.empty() && time + kTimeEpsilon >= tl.attachments.front().time) {
      auto it = std::upper_bound(tl.attachments.begin(), tl.attachments.end(), time + static_cast<float>(kTimeEpsilon),
                                 [](float v, const AttachmentKey& k) { return v < k.time; });
      s.attachment = (it - 1)->attachment;
    }
    if (!tl.colors.empty())
      s.color = sample(tl.colors, time,
                       [](const ColorKey& a, const ColorKey& b, float f) { return lerp_color(a.color, b.color, f); });
  }
}

float TrackEntry::animation_time() const {
  const double duration = animation_->duration;
  // Also guards the fmod below against a zero divisor.
  if (duration <= 0) return 0;
  // An animation that does not loop holds its last frame once it is over.
  if (!loop_) return static_cast<float>(std::min(track_time_, duration));
  // At track time 5 a two-second loop is at 1.
  double t = std::fmod(track_time_, duration);
  if (duration - t < kTimeEpsilon) t = 0;  // a cycle that just ended starts the next one
  return static_cast<float>(t);
}

float TrackEntry::mix_alpha() const {
  // Nothing to fade from, or no fade time, means full strength. Otherwise the share grows with
  // mix_time_: 0.1 of 0.2 seconds gives 0.5.
  if (!from_ || mix_duration <= 0) return 1;
  return static_cast<float>(std::min(1.0, mix_time_ / mix_duration));
}

AnimationState::AnimationState(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {
  empty_animation_.name = "<empty>";
}

AnimationState::~AnimationState() = default;

// Grows the track list on demand, so track must not be negative, and a reference from an earlier
// call does not survive a call that grows it.
std::shared_ptr<TrackEntry>& AnimationState::slot(int track) {
  const auto index = static_cast<std::size_t>(track);
  if (index >= tracks_.size()) tracks_.resize(index + 1);
  return tracks_[index];
}

TrackEntry* AnimationState::current(int track) const {
  if (track < 0 || static_cast<std::size_t>(track) >= tracks_.size()) return nullptr;
  return tracks_[static_cast<std::size_t>(track)].get();
}

// The entry stores only the address of the animation, which must outlive it. Animations found by
// name belong to data_, which this object keeps.
std::shared_ptr<TrackEntry> AnimationState::make_entry(int track, const Animation& animation, bool loop) {
  auto entry = std::make_shared<TrackEntry>();
  entry->animation_ = &animation;
  entry->track_ = track;
  entry->loop_ = loop;
  return entry;
}

// Puts the entry on the track and makes the old one the source of its fade. The old entry has not
// ended yet; its End comes when the fade is over.
void AnimationState::set_current(int track, std::shared_ptr<TrackEntry> entry) {
  std::shared_ptr<TrackEntry> old = slot(track);
  if (old) {
    old->next_.reset();  // what was queued behind it never plays
    if (!old->started_) {
      // Never shown: mix from what it was mixing from instead.
      entry->from_ = std::move(old->from_);
      end_entry(old);
    } else {
      entry->from_ = old;
    }
  }
  slot(track) = entry;
  queue(TrackEvent::Start, entry);
}

TrackEntry* AnimationState::set_animation(int track, std::string_view name, bool loop) {
  // An unknown name or negative track gives null and leaves the track as it is.
  const Animation* animation = track >= 0 ? data_->find_animation(name) : nullptr;
  return animation ? set_animation(track, *animation, loop) : nullptr;
}

TrackEntry* AnimationState::set_animation(int track, const Animation& animation, bool loop) {
  if (track < 0) return nullptr;
  auto entry = make_entry(track, animation, loop);
  set_current(track, entry);
  return entry.get();
}

TrackEntry* AnimationState::add_animation(int track, std::string_view name, bool loop, float delay) {
  const Animation* animation = track >= 0 ? data_->find_animation(name) : nullptr;
  if (!animation) return nullptr;
  TrackEntry* last = current(track);
  // With nothing on the track there is nothing to wait for: the animation starts at once and the
  // delay is ignored.
  if (!last) return set_animation(track, *animation, loop);
  while (last->next_) last = last->next_.get();
  auto entry = make_entry(track, *animation, loop);
  // The delay is measured on the clock of the entry in front, not from this call. Zero or less
  // means waiting for that entry to complete.
  entry->delay = delay;
  last->next_ = entry;
  return entry.get();
}

// Fades the track out over mix_duration, down to whatever the lower tracks and the setup pose
// give. update() frees the track once the fade is done.
TrackEntry* AnimationState::set_empty_animation(int track, float mix_duration) {
  if (track < 0) return nullptr;
  auto entry = make_entry(track, empty_animation_, false);
  entry->empty_ = true;
  entry->mix_duration = mix_duration;
  set_current(track, entry);
  return entry.get();
}

void AnimationState::clear_track(int track) {
  if (track < 0 || static_cast<std::size_t>(track) >= tracks_.size()) return;
  // The track is emptied before the entry is ended. The End notice itself goes out with the next
  // update().
  std::shared_ptr<TrackEntry> entry = std::move(tracks_[static_cast<std::size_t>(track)]);
  if (entry) end_entry(entry);
}

void AnimationState::clear_tracks() {
  for (int t = 0; t < track_count(); ++t) clear_track(t);
}

void AnimationState::end_entry(const std::shared_ptr<TrackEntry>& entry) {
  // ended_ ensures a single End per entry, even if it is reached both from its track and from a
  // fade.
  if (!entry || entry->ended_) return;
  entry->ended_ = true;
  entry->next_.reset();
  std::shared_ptr<TrackEntry> from = std::move(entry->from_);
  queue(TrackEvent::End, entry);
  // Whatever the entry was still fading from ends with it, down the whole chain.
  if (from) end_entry(from);
}

void AnimationState::queue(TrackEvent type, const std::shared_ptr<TrackEntry>& entry, std::string_view event_name) {
  queue_.push_back(Queued{type, entry->track_, entry, event_name});
}

// Takes the shared pointer so that queued notices can keep the entry alive. With notify false only
// the clocks move; entries fading out go this way and report no events or completion.
void AnimationState::advance(const std::shared_ptr<TrackEntry>& self, double delta, bool notify) {
  TrackEntry& entry = *self;
  double step = 0;
  const bool first = !entry.started_;
  if (first) entry.started_ = true;  // the clock starts now: this update shows the first frame
  else step = delta * entry.time_scale;
  const double old_time = entry.track_time_;
  const double new_time = old_time + step;
  entry.track_time_ = new_time;
  // The fade runs on the incoming entry's scaled clock, so a time_scale of 0.5 makes it take twice
  // as long.
  entry.mix_time_ += step;
  if (!notify || entry.empty_) return;

  const double duration = entry.animation_->duration;
  // Event keys passed in (old, new], or at exactly 0 on the first update.
  if (!entry.animation_->events.empty()) {
    // Both ends are shifted by the same epsilon, so a key on a boundary fires once. Going from 0.4
    // to 0.5, a key at 0.5 fires now and falls outside the next step.
    const double lo = first ? -kTimeEpsilon : old_time + kTimeEpsilon;
    const double hi = new_time + kTimeEpsilon;
    const bool loops = entry.loop_ && duration > 0;
    const double first_cycle = loops ? std::floor(std::max(0.0, lo) / duration) : 0;
    // A step can cross several loops, so keys are tested in each cycle. With duration 2, going
    // from 1.5 to 2.5 covers cycles 0 and 1, and a key at 0.2 fires at 2.2. The cap limits one
    // update to 65 cycles.
    const double last_cycle = loops ? std::min(first_cycle + 64, std::floor(hi / duration)) : 0;
    for (double c = first_cycle; c <= last_cycle; ++c)
      for (const EventKey& e : entry.animation_->events) {
        // Without looping, keys placed past the end never fire.
        if (!loops && e.time > duration + kTimeEpsilon) continue;
        const double at = c * duration + e.time;
        if (at > lo && at <= hi) queue(TrackEvent::Event, self, e.name);
      }
  }
  bool completed = false;
  // A loop completes at each cycle end, but one update gives a single Complete however many ends
  // it crosses. Without looping, complete_ restricts it to once.
  if (entry.loop_) {
    if (duration > 0 &&
        std::floor((new_time + kTimeEpsilon) / duration) > std::floor((old_time + kTimeEpsilon) / duration))
      completed = true;
  } else if (!entry.complete_ && new_time + kTimeEpsilon >= duration) {
    completed = true;
  }
  if (completed) {
    entry.complete_ = true;
    queue(TrackEvent::Complete, self);
  }
}

void AnimationState::update_mixing_from(TrackEntry& to, double delta) {
  if (!to.from_) return;
  // The far end of the chain goes first, so older fades are settled before the ones that depend on
  // them.
  update_mixing_from(*to.from_, delta);
  advance(to.from_, delta, false);
  // An entry that has not started keeps its source even with no mix duration, as it has yet to
  // show its first frame.
  if (to.started_ && to.mix_time_ + kTimeEpsilon >= to.mix_duration) {
    std::shared_ptr<TrackEntry> from = std::move(to.from_);
    end_entry(from);
  }
}

void AnimationState::update(float delta) {
  const double d = static_cast<double>(delta) * time_scale;
  for (std::size_t t = 0; t < tracks_.size(); ++t) {
    // The copy keeps the entry alive when its track is handed on or emptied below.
    std::shared_ptr<TrackEntry> entry = tracks_[t];
    if (!entry) continue;
    advance(entry, d, true);
    if (std::shared_ptr<TrackEntry> next = entry->next_) {
      // With a delay of 1.5 the next entry starts once this one's track time reaches 1.5. Without
      // a delay it waits for complete_, which a loop sets at the end of its first cycle.
      const bool due = next->delay > 0 ? entry->track_time_ + kTimeEpsilon >= next->delay : entry->complete_;
      if (due) {
        entry->next_.reset();
        set_current(static_cast<int>(t), next);
        entry = next;
      }
    }
    update_mixing_from(*entry, d);
    // An empty entry stays while it is fading or has something queued behind it, because the
    // queued entry is timed by its clock.
    if (entry->empty_ && entry->started_ && !entry->from_ && !entry->next_) {
      tracks_[t].reset();
      end_entry(entry);
    }
  }
  // Delivered after every track has moved, so callbacks see all tracks at the new time.
  drain();
}

void AnimationState::apply(Skeleton& skeleton) const {
  SkeletonPose& pose = skeleton.pose();
  // Each frame starts from the setup pose, so bones and slots that no track drives any more fall
  // back to it.
  skeleton.set_to_setup_pose();
  // The scratch poses are all there before blending starts: none moves while one is in use.
  std::size_t depth = 0;
  for (const auto& entry : tracks_) {
    std::size_t chain = 0;
    // Counts the fades nested below an entry, each needing two scratch poses. C fading from B,
    // which is fading from A, makes a chain of 2 and so 4 poses.
    for (const TrackEntry* e = entry.get(); e && e->from_; e = e->from_.get()) ++chain;
    depth = std::max(depth, chain);
  }
  if (mix_scratch_.size() < 2 * depth) mix_scratch_.resize(2 * depth);
  // Each track over the ones below it; an entry mixing from another blends the two results.
  auto apply_entry = [&](const TrackEntry& e, SkeletonPose& target, std::size_t level, auto& self) -> void {
    const float alpha = e.mix_alpha();
    // At full strength the outgoing side would not show, so its whole chain is skipped.
    if (!e.from_ || alpha >= 1) {
      if (!e.empty_) apply_animation(*e.animation_, e.animation_time(), *data_, target);
      return;
    }
    SkeletonPose& from = mix_scratch_[2 * level];
    SkeletonPose& to = mix_scratch_[2 * level + 1];
    from = target;  // copies into the kept buffers
    self(*e.from_, from, level + 1, self);
    // Both sides start from the same lower tracks, so what neither animation touches blends with
    // itself and stays put. An empty entry leaves this side as it is, which is what the track
    // fades to.
    to = target;
    if (!e.empty_) apply_animation(*e.animation_, e.animation_time(), *data_, to);
    blend(from, to, alpha, target);
  };
  for (const auto& entry : tracks_)
    if (entry) apply_entry(*entry, pose, 0, apply_entry);
}

int AnimationState::add_listener(Listener listener) {
  listeners_.push_back({next_listener_id_, std::move(listener)});
  return next_listener_id_++;
}

void AnimationState::remove_listener(int id) {
  std::erase_if(listeners_, [id](const ListenerSlot& l) { return l.id == id; });
}

void AnimationState::drain() {
  // An update() called from a listener returns here; the outer loop, which reads the queue size
  // anew at each pass, delivers its notices.
  if (draining_) return;
  draining_ = true;
  // Listeners may set animations (queueing more) or remove themselves while this runs.
  for (std::size_t i = 0; i < queue_.size(); ++i) {
    // Copied because a callback may queue more and move the vector's storage. The copy also holds
    // the entry while its callbacks run.
    Queued q = queue_[i];
    TrackEntry& entry = *q.entry;
    if (q.type == TrackEvent::Complete && entry.on_complete) {
      // Called through a copy, so the callback may replace or clear on_complete while it runs.
      auto fn = entry.on_complete;
      fn(entry);
    } else if (q.type == TrackEvent::End && entry.on_end) {
      auto fn = entry.on_end;
      fn(entry);
    }
    if (listeners_.empty()) continue;
    const AnimationNotice notice{q.type, q.track, &entry, q.event_name};
    // Looping over a copy lets listeners come and go. One added now waits for the next notice, and
    // the id check skips one that an earlier listener has just removed.
    const auto listeners = listeners_;
    for (const auto& l : listeners)
      if (std::any_of(listeners_.begin(), listeners_.end(), [&](const ListenerSlot& s) { return s.id == l.id; }))
        l.fn(notice);
  }
  // Drops the queue's hold on its entries. An ended one can be freed here, so raw pointers to it
  // must not be used after its End notice.
  queue_.clear();
  draining_ = false;
}

}  // namespace eng
