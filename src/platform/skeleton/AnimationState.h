// Plays animations on numbered tracks and poses a skeleton from them. Higher tracks are applied
// over lower ones; a new animation on a track crossfades from the old one over its mix duration.
//
//   TrackEntry* e = state.set_animation(0, "Walk", true);   // nullptr: no such animation
//   if (e) e->mix_duration = 0.2f;
//   state.set_empty_animation(1, 0.1f);                    // fade track 1 out
//   state.update(delta);  state.apply(skeleton);
//
// Timing: an entry's clock starts at the first update after it was set (that update shows its
// first frame); each later update advances it by delta x state time scale x entry time scale.
// Notifications (start, complete, end, events) are queued and delivered at the end of update(),
// never in the middle of a call, so a listener may set animations itself.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/skeleton/Skeleton.h"
#include "platform/skeleton/SkeletonData.h"

namespace eng {

enum class TrackEvent : unsigned char {
  Start,     // the entry became the track's current entry
  Complete,  // a one-shot entry played through, or a looping one finished a cycle
  End,       // the entry will never be applied again (replaced and mixed out, or cleared)
  Event,     // an event key of the animation was passed (AnimationNotice::event_name)
};

class TrackEntry;

struct AnimationNotice {
  TrackEvent type = TrackEvent::Start;
  int track = 0;
  TrackEntry* entry = nullptr;  // valid during the call
  std::string_view event_name;  // for TrackEvent::Event
};

// One animation playing on a track. Owned by the state; a pointer to it stays valid until its End
// notification has been delivered.
class TrackEntry {
 public:
  [[nodiscard]] const Animation& animation() const { return *animation_; }
  [[nodiscard]] bool is_empty_animation() const { return empty_; }
  [[nodiscard]] int track() const { return track_; }
  [[nodiscard]] bool loop() const { return loop_; }
  // Seconds played on this entry's own clock, and the time within the animation it samples.
  [[nodiscard]] double track_time() const { return track_time_; }
  [[nodiscard]] float animation_time() const;
  [[nodiscard]] bool is_complete() const { return complete_; }  // played through at least once
  // The weight of this entry over the one it mixes from, 0..1.
  [[nodiscard]] float mix_alpha() const;
  [[nodiscard]] const TrackEntry* mixing_from() const { return from_.get(); }

  float mix_duration = 0;  // seconds of crossfade from the previous entry; may be set after set_animation
  float time_scale = 1;
  float delay = 0;  // queued entries: seconds after the previous entry's start (0: when it completes)
  // Per-entry notifications, called before the state's listeners.
  std::function<void(TrackEntry&)> on_complete;
  std::function<void(TrackEntry&)> on_end;

 private:
  friend class AnimationState;
  const Animation* animation_ = nullptr;
  int track_ = 0;
  bool loop_ = false;
  bool empty_ = false;
  bool started_ = false;  // has been updated at least once
  bool complete_ = false;
  bool ended_ = false;
  double track_time_ = 0;
  double mix_time_ = 0;
  std::shared_ptr<TrackEntry> from_;
  std::shared_ptr<TrackEntry> next_;  // queued by add_animation
};

class AnimationState {
 public:
  explicit AnimationState(std::shared_ptr<const SkeletonData> data);
  ~AnimationState();
  AnimationState(const AnimationState&) = delete;
  AnimationState& operator=(const AnimationState&) = delete;

  [[nodiscard]] const SkeletonData& data() const { return *data_; }

  // Plays `name` on `track` now, replacing what was there (crossfading over the new entry's
  // mix_duration). nullptr, changing nothing, when the data has no such animation.
  TrackEntry* set_animation(int track, std::string_view name, bool loop);
  TrackEntry* set_animation(int track, const Animation& animation, bool loop);
  // Queues `name` after the track's current (and queued) entries: it starts `delay` seconds after
  // the one before it started, or when that one completes when delay <= 0.
  TrackEntry* add_animation(int track, std::string_view name, bool loop, float delay = 0);
  // Mixes the track out to nothing over `mix_duration`; afterwards the track is empty.
  TrackEntry* set_empty_animation(int track, float mix_duration);
  // Empties a track (or all) at once, without mixing.
  void clear_track(int track);
  void clear_tracks();

  [[nodiscard]] TrackEntry* current(int track) const;
  [[nodiscard]] int track_count() const { return static_cast<int>(tracks_.size()); }
  // The data's animation of that name, or nullptr.
  [[nodiscard]] const Animation* find_animation(std::string_view name) const { return data_->find_animation(name); }

  // Advances every track by `delta` seconds (times the time scale), then delivers the queued
  // notifications.
  void update(float delta);
  // Poses `skeleton`: setup pose, then each track in order over the previous.
  void apply(Skeleton& skeleton) const;

  float time_scale = 1;

  using Listener = std::function<void(const AnimationNotice&)>;
  // Listeners are called in the order added; remove_listener by the returned id.
  int add_listener(Listener listener);
  void remove_listener(int id);

 private:
  struct Queued {
    TrackEvent type;
    int track;
    std::shared_ptr<TrackEntry> entry;
    std::string_view event_name;
  };

  std::shared_ptr<TrackEntry> make_entry(int track, const Animation& animation, bool loop);
  void set_current(int track, std::shared_ptr<TrackEntry> entry);
  void advance(const std::shared_ptr<TrackEntry>& entry, double delta, bool notify);
  void update_mixing_from(TrackEntry& to, double delta);
  void end_entry(const std::shared_ptr<TrackEntry>& entry);
  void queue(TrackEvent type, const std::shared_ptr<TrackEntry>& entry, std::string_view event_name = {});
  void drain();
  std::shared_ptr<TrackEntry>& slot(int track);

  std::shared_ptr<const SkeletonData> data_;
  std::vector<std::shared_ptr<TrackEntry>> tracks_;
  Animation empty_animation_;
  std::vector<Queued> queue_;
  bool draining_ = false;
  struct ListenerSlot {
    int id;
    Listener fn;
  };
  std::vector<ListenerSlot> listeners_;
  int next_listener_id_ = 1;
  // Poses a mix blends, two for each step down a chain of entries mixing from others; kept, so a
  // mixing frame reuses them instead of copying the pose anew.
  mutable std::vector<SkeletonPose> mix_scratch_;
};

// Writes `animation` sampled at `time` over `pose` (keyed values only).
void apply_animation(const Animation& animation, float time, const SkeletonData& data, SkeletonPose& pose);

}  // namespace eng
