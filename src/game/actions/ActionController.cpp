/*
 * Runs one authored action and then calls on the next step of its chain. OnAction picks a path by
 * actionType: either a timed step, invoked after timeDelay, which sees to its own callback, or a
 * tween sequence from NewSequence, which holds the delay as its first interval and calls back on
 * completion. Callbacks given to tweens hold a ref to the action and resolve it when they fire,
 * since it may be gone by then. StopAction sets hasStopped, which makes OnAction do nothing until
 * ResetAction or start clears it.
 */
#include "game/actions/ActionController.h"

#include <string>

#include "game/actions/ActionLinks.h"
#include "platform/core/Node.h"
#include "platform/core/Value.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/SortingGroup.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/skeleton/SkeletonAnimation.h"

namespace Quorvel::Dravik {

namespace {

// Mix of the track-1 overlay when an animation starts without one (or before its own).
constexpr float kTrack1ClearMix = 0.1f;
// The fade panel starts fading out this long after a FadeScene step.
constexpr double kFadeSceneOutDelay = 0.5;

// An authored float duration as the decimal seconds it was written as (0.2f -> 0.2, not
// 0.2000000030): timed invokes compare in doubles, and the float's binary error would otherwise
// push a step one frame late.
double Seconds(float authored) { return eng::float_as_written(authored); }

// The targets of one action move together: the first tween is appended after the delay, the
// others join it.
void AddTogether(eng::Tween& seq, eng::Tween& tween, bool& first) {
  // With timeDelay 0.5 and three targets, the first tween starts at 0.5 s and the other two run
  // beside it instead of after it.
  if (first) seq.append(tween);
  else seq.join(tween);
  first = false;
}

}  // namespace

eng::Tweens& ActionController::Tweens() const { return eng::tweens(world()); }

// A stop made before start runs is forgotten here.
void ActionController::start() { hasStopped = false; }

void ActionController::on_destroy() { StopAction(); }

// --- dispatch ---

void ActionController::OnAction() {
  // The flag is tested only here; steps already scheduled do not look at it, so StopAction has to
  // cancel them itself.
  if (hasStopped) return;
  switch (actionType) {
    // The types handled by invoke wait out timeDelay here, so their steps must not add it again.
    case ActionType::Anim: invoke(&ActionController::OnActionAnim, Seconds(timeDelay)); break;
    case ActionType::Active: invoke(&ActionController::OnActionActive, Seconds(timeDelay)); break;
    case ActionType::FadeScene: invoke(&ActionController::OnActionFadeScene, Seconds(timeDelay)); break;
    case ActionType::ZoomCamera: invoke(&ActionController::OnActionZoomCamera, Seconds(timeDelay)); break;
    case ActionType::Shake: invoke(&ActionController::OnActionShake, Seconds(timeDelay)); break;
    case ActionType::ChangeOrderLayer: invoke(&ActionController::OnActionChangeOrderLayer, Seconds(timeDelay)); break;
    case ActionType::FadeSpine: invoke(&ActionController::OnActionFadeSpine, Seconds(timeDelay)); break;
    case ActionType::KillAll: invoke(&ActionController::OnActionKillAll, Seconds(timeDelay)); break;
    case ActionType::Init: invoke(&ActionController::OnActionInit, Seconds(timeDelay)); break;
    case ActionType::Move:
    case ActionType::Scale:
    case ActionType::Rotation:
    case ActionType::Jump:
    case ActionType::MoveBy: StartTargetSequence(); break;
    case ActionType::Fade: StartFadeSequence(); break;
    case ActionType::MoveCombo: StartMoveCombo(); break;
    case ActionType::StopAction:
      // Without a target no sequence is started, so the callbacks do not run and the chain ends at
      // this action. The skin and clip checks below act the same way.
      if (targetAction) StartTimedCallbackSequence(&ActionController::StepStopTarget);
      break;
    case ActionType::ResetAction:
      if (targetAction) StartTimedCallbackSequence(&ActionController::StepResetTarget);
      break;
    case ActionType::ChangeSkinAnim:
      if (animationGO) StartTimedCallbackSequence(&ActionController::StepChangeSkin);
      break;
    case ActionType::TimeScaleAnim: StartTimeScaleAnim(); break;
    case ActionType::SoundIfExist:
      if (audioClip)
        StartTimedCallbackSequence(&ActionController::StepSoundIfExist, &ActionController::EndSoundIfExist);
      break;
    case ActionType::SoundRepeat:
      if (audioClip) StartTimedCallbackSequence(&ActionController::StepSoundRepeat, &ActionController::EndSoundRepeat);
      break;
    case ActionType::PlaySoundBg:
      if (audioClip) StartTimedCallbackSequence(&ActionController::StepPlaySoundBg);
      break;
    case ActionType::ReturnSoundBg: StartTimedCallbackSequence(&ActionController::StepReturnSoundBg); break;
    case ActionType::BgLoop: StartBackgroundLoop(LoopDirection::Horizontal); break;
    case ActionType::BgLoopY: StartBackgroundLoop(LoopDirection::Vertical); break;
    case ActionType::None:
    default: break;
  }
}

void ActionController::InvokeCallBack() {
  if (!callBacksMuted) CallBackEvent.invoke();
}

// --- tween sequences ---

eng::Tween ActionController::NewSequence(void (ActionController::*extra)()) {
  eng::Tween seq = Tweens().sequence();
  seq.bind(*this);
  if (timeDelay > 0) seq.append_interval(timeDelay);
  const eng::TweenId id = seq.id();
  seq.on_complete([self = ref<ActionController>(), extra, id] {
    ActionController* action = self.get();
    if (!action) return;
    // The end step runs while the handle is still set, and before the callbacks, so a sound is
    // stopped before the next action can start one.
    if (extra) (action->*extra)();
    // Only this sequence's own handle is cleared: a newer one started meanwhile stays reachable.
    if (action->sequence == id) action->sequence = {};
    // Comes last because the chain may lead back to this action: a sequence started from here
    // stores its id after the old one was cleared, and so keeps it.
    action->InvokeCallBack();
  });
  sequence = id;
  return seq;
}

void ActionController::StartTargetSequence() {
  // Every call starts afresh; an earlier sequence keeps running on its own.
  eng::Tween seq = NewSequence();
  bool first = true;
  for (const auto& target : goTarget) {
    eng::Node* node = target.get();
    // Entries whose node is gone are skipped; the remaining targets still move.
    if (!node) continue;
    eng::Tween tween;
    switch (actionType) {
      case ActionType::Move: tween = Tweens().local_move(*node, valueVectorTo, timeAction); break;
      case ActionType::MoveBy:
        // The end point is fixed when the sequence is built, not when the delay is over. A node at
        // x 3 with valueVectorTo.x 2 heads for x 5, even if something else moves it during
        // timeDelay.
        tween = Tweens().local_move(*node, node->transform().local_position() + valueVectorTo, timeAction);
        break;
      case ActionType::Scale: tween = Tweens().local_scale(*node, valueVectorTo, timeAction); break;
      case ActionType::Rotation: tween = Tweens().rotate(*node, valueVectorTo, timeAction); break;
      case ActionType::Jump: tween = Tweens().local_jump(*node, valueVectorTo, jumpPower, numJump, timeAction); break;
      // OnAction sends only the five types above here; a new target type needs its own case, or
      // its sequence stays without tweens.
      default: return;
    }
    AddTogether(seq, tween.ease(easeType.value), first);
  }
}

// Works on LstSprite, not goTarget; valueFloatTo is the alpha to reach.
void ActionController::StartFadeSequence() {
  eng::Tween seq = NewSequence();
  bool first = true;
  for (const auto& sprite : LstSprite) {
    eng::SpriteRenderer* renderer = sprite.get();
    if (!renderer) continue;
    eng::Tween tween = Tweens().fade(*renderer, valueFloatTo, timeAction);
    AddTogether(seq, tween.ease(easeType.value), first);
  }
}

// With timeDelay 1 and timeAction 2, work runs at 1 s, and extra followed by the callbacks at 3 s.
// With timeAction 0 they follow the work directly.
void ActionController::StartTimedCallbackSequence(void (ActionController::*work)(), void (ActionController::*extra)()) {
  eng::Tween seq = NewSequence(extra);
  seq.append_callback([self = ref<ActionController>(), work] {
    if (ActionController* action = self.get()) (action->*work)();
  });
  if (timeAction > 0) seq.append_interval(timeAction);
}

void ActionController::StepStopTarget() {
  if (ActionController* target = targetAction.get()) target->StopAction();
}

void ActionController::StepResetTarget() {
  if (ActionController* target = targetAction.get()) target->ResetAction();
}

void ActionController::StepChangeSkin() {
  eng::SkeletonAnimation* skeleton = animationGO.get();
  if (!skeleton || !skeleton->valid()) return;
  if (!skeleton->set_skin(nameSkin))
    world().report_error(node().path(), "ActionController: the skeleton has no skin '" + nameSkin + "'");
  // Changing the skin alone can leave the old skin's attachments in the slots. Resetting them
  // picks up the new ones, and apply then poses the skeleton again. This also runs when the skin
  // was not found.
  skeleton->set_slots_to_setup_pose();
  skeleton->apply();
}

void ActionController::StartTimeScaleAnim() {
  // With nothing to change the speed of, the action still calls back after timeAction, so the
  // chain goes on.
  if (!HasAnimationState()) {
    invoke(&ActionController::InvokeCallBack, Seconds(timeAction));
    return;
  }
  StartTimedCallbackSequence(&ActionController::StepTimeScale);
}

void ActionController::StepTimeScale() {
  // The new speed stays on the skeleton after the action completes; no end step restores the old
  // one.
  if (eng::SkeletonAnimation* skeleton = animationGO.get()) skeleton->set_time_scale(timeScaleAnim);
}

// For the sound types valueFloatTo is the volume.
void ActionController::StepSoundIfExist() { ActionLinks::PlaySfxFromList(world(), audioClip, valueFloatTo); }

void ActionController::EndSoundIfExist() { ActionLinks::StopSFX(world(), audioClip); }

void ActionController::StepSoundRepeat() {
  if (!audioClip) return;
  // Here -1 means endless and a positive count means that many plays. Other values play nothing,
  // though the sequence still completes and calls back.
  if (countLoop == -1) {
    PlaySoundLoop();
    // The endless form repeats at the clip's own length, so each play begins as the one before it
    // ends; timeAction does not affect the spacing.
    const double every = audioClip->length();
    if (every > 0) invoke_repeating(&ActionController::PlaySoundLoop, every, every);
  } else if (countLoop > 0) {
    soundRepeatsLeft = countLoop;
    PlaySoundCount();
    // The plays are spread evenly over timeAction: with timeAction 3 and countLoop 3 they start 0,
    // 1 and 2 s after the step, and the end step stops the clip at 3 s.
    const double every = Seconds(timeAction) / countLoop;
    // PlaySoundCount has already counted the first play, so a count of 1 leaves nothing to repeat.
    // A zero interval is not scheduled either.
    if (soundRepeatsLeft > 0 && every > 0) invoke_repeating(&ActionController::PlaySoundCount, every, every);
  }
}

void ActionController::EndSoundRepeat() {
  // An endless repetition outlives its sequence: the callbacks run, but the sound goes on until
  // StopAction cancels the invokes.
  if (countLoop <= 0) return;
  ActionLinks::StopSFX(world(), audioClip);
  // Without an argument this cancels all pending invokes of the component, not just the sound
  // repetition.
  cancel_invoke();
  if (sequence && Tweens().is_playing(sequence)) {
    const eng::TweenId running = sequence;
    // Cleared before the kill, because completing a SoundRepeat sequence can lead back into this
    // method; the empty handle then ends the second pass at the check above.
    sequence = {};
    Tweens().kill(running, true);
  }
}

void ActionController::PlaySoundLoop() { ActionLinks::PlaySfxIfExist(world(), audioClip, valueFloatTo); }

void ActionController::PlaySoundCount() {
  ActionLinks::PlayRandomSfx(world(), audioClip, valueFloatTo);
  // N plays, not N + 1: the repetition's last due call falls on the frame the action completes,
  // where it would start the clip only to have it stopped at once.
  if (--soundRepeatsLeft <= 0) cancel_invoke(&ActionController::PlaySoundCount);
}

void ActionController::StepPlaySoundBg() { ActionLinks::PlayMusicBg(world(), audioClip, valueFloatTo); }

void ActionController::StepReturnSoundBg() { ActionLinks::ReturnMusicOfCurrentLevel(world()); }

void ActionController::StopSound() { ActionLinks::StopSFX(world(), audioClip); }

// --- skeleton animation ---

bool ActionController::HasAnimationState() const {
  const eng::SkeletonAnimation* skeleton = animationGO.get();
  return skeleton && skeleton->state();
}

bool ActionController::StartSkeletonAnimation(bool loop) {
  eng::SkeletonAnimation* skeleton = animationGO.get();
  if (!skeleton || !skeleton->state()) return false;
  eng::AnimationState& state = *skeleton->state();
  // Set before the animation is looked up, so the speed changes even when the animation turns out
  // to be missing.
  skeleton->set_time_scale(timeScaleAnim);
  // An animation the skeleton lacks plays nothing and is reported, whether it loops or not.
  auto missing = [this](const std::string& name) {
    world().report_error(node().path(), "ActionController: the skeleton has no animation '" + name + "'");
    return false;
  };
  eng::TrackEntry* entry = state.set_animation(0, nameAnim, loop);
  if (!entry) return missing(nameAnim);
  // Without the flag the entry keeps the mix duration it was created with.
  if (isSetMixForAnim) entry->mix_duration = valueAnimMix;
  // Mixes out whatever overlay an earlier action left on track 1, so that it does not stay on top
  // of this animation. The action's own overlay, if it has one, is set right after.
  state.set_empty_animation(1, kTrack1ClearMix);
  if (HaveAnimTrack1 && !state.set_animation(1, nameAnimTrack1, loop)) return missing(nameAnimTrack1);
  return true;
}

// Fills in seconds on every path, which is why the callers can ignore the result.
bool ActionController::OneShotSeconds(float& seconds) {
  const eng::SkeletonAnimation* skeleton = animationGO.get();
  const eng::Animation* animation = skeleton ? skeleton->find_animation(nameAnim) : nullptr;
  // Without a duration, or frozen at time scale 0, a one-shot would never call back: the chain
  // would hang. The action waits its own time instead (a missing animation is reported where it
  // is started).
  if (!animation) {
    seconds = timeAction;
    return false;
  }
  if (timeScaleAnim == 0) {
    world().report_error(node().path(), "ActionController: timeScaleAnim 0 never plays '" + nameAnim +
                                            "' through; calling back after timeAction");
    seconds = timeAction;
    return false;
  }
  // A 2 s animation takes 4 s at time scale 0.5 and 1 s at time scale 2.
  seconds = animation->duration / timeScaleAnim;
  return true;
}

void ActionController::OnActionAnim() {
  if (!HasAnimationState()) {
    invoke(&ActionController::InvokeCallBack, Seconds(timeAction));
    return;
  }
  switch (animType) {
    // A one-shot calls back when the animation has played through, and timeAction serves only as
    // the fallback. A loop calls back after timeAction and keeps playing.
    case AnimType::End: {
      StartSkeletonAnimation(false);
      float seconds = 0;
      OneShotSeconds(seconds);
      invoke(&ActionController::InvokeCallBack, Seconds(seconds));
      break;
    }
    case AnimType::Loop:
      StartSkeletonAnimation(true);
      invoke(&ActionController::InvokeCallBack, Seconds(timeAction));
      break;
    default: break;
  }
}

void ActionController::StartMoveCombo() {
  if (!HasAnimationState()) {
    invoke(&ActionController::InvokeCallBack, Seconds(timeDelay));
    return;
  }
  eng::Tween seq = NewSequence();
  const bool loop = animType == AnimType::Loop;
  const bool known = animType == AnimType::Loop || animType == AnimType::End;
  // The animation starts from a callback step so that it waits for the delay together with the
  // move.
  seq.append_callback([self = ref<ActionController>(), loop, known] {
    if (ActionController* action = self.get(); action && known) action->StartSkeletonAnimation(loop);
  });
  // For another animType the sequence holds just the delay and a step that does nothing, and then
  // calls back.
  if (!known) return;
  float seconds = timeAction;
  // A one-shot sets the length of the move, so both end together: a 2 s animation at time scale 2
  // gives a 1 s move. A loop moves for timeAction.
  if (!loop) OneShotSeconds(seconds);
  eng::Node& moved = animationGO->node();
  eng::Tween move = Tweens().local_move(moved, valueVectorTo, seconds);
  move.ease(easeType.value);
  seq.append(move);
  // A zero valueVectorTo2 means no scaling, so this action cannot scale a node down to zero on all
  // axes.
  if (!(valueVectorTo2 == eng::Vec3{})) {
    eng::Tween scale = Tweens().local_scale(moved, valueVectorTo2, seconds);
    scale.ease(easeType.value);
    seq.join(scale);
  }
}

void ActionController::OnActionFadeSpine() {
  eng::SkeletonAnimation* skeleton = animationGO.get();
  if (!skeleton || !skeleton->skeleton()) return;
  // Not kept in `sequence` or `tweener`: stopping the action lets the fade finish.
  eng::Tween fade = Tweens().to([skeleton] { return skeleton->alpha(); },
                                [skeleton](float a) { skeleton->set_alpha(a); }, valueFloatTo, timeAction);
  // The getter and setter use a raw skeleton pointer, so the tween is bound to the skeleton and
  // not to this action.
  fade.bind(*skeleton).ease(easeType.value).on_complete([self = ref<ActionController>()] {
    if (ActionController* action = self.get()) action->InvokeCallBack();
  });
}

// --- timed steps ---

void ActionController::OnActionActive() {
  for (const auto& target : goTarget)
    if (eng::Node* node = target.get()) node->set_active(valueBoolTo);
  // The nodes switch at once; timeAction only delays the callbacks.
  invoke(&ActionController::InvokeCallBack, Seconds(timeAction));
}

void ActionController::OnActionFadeScene() {
  ActionLinks::FadeInPanel(world(), 1.0f);
  // The fade-out and the callbacks run on separate timers: with timeAction 0.2 the chain goes on
  // at 0.2 s, before the panel starts to clear at 0.5 s.
  invoke(&ActionController::InvokeOnfadeOut, kFadeSceneOutDelay);
  invoke(&ActionController::InvokeCallBack, Seconds(timeAction));
}

void ActionController::InvokeOnfadeOut() { ActionLinks::FadeOutPanel(world()); }

void ActionController::OnActionZoomCamera() {
  float mainSize = 0;
  // The zoom is an offset from the size the game manager reports, not from the camera's own: 5
  // with valueFloatTo -1 gives 4. Without a camera or manager nothing zooms, but the callbacks
  // still come.
  if (eng::Camera* camera = currentCamera.get(); camera && ActionLinks::MainCameraOrthoSize(world(), mainSize))
    Tweens().ortho_size(*camera, mainSize + valueFloatTo, timeAction);
  invoke(&ActionController::InvokeCallBack, Seconds(timeAction));
}

void ActionController::OnActionShake() {
  if (eng::Node* shaken = goCamera.get()) {
    eng::Tween shake = Tweens().shake_position(*shaken, timeDuration, valueVectorTo, vibrato,
                                               static_cast<float>(randomness), false, false);
    // timeDuration is the length of one loop, while timeAction decides when the shake ends: four
    // loops of 0.5 s would last 2 s, but with timeAction 1 OnCompletedShake ends them after 1 s.
    shake.loops(countLoop, loopType.value).ease(easeType.value);
    tweener = shake.id();
  }
  invoke(&ActionController::OnCompletedShake, Seconds(timeAction));
}

void ActionController::OnCompletedShake() {
  if (countLoop > 0 && tweener) Tweens().kill(tweener, true);
  InvokeCallBack();
}

void ActionController::OnActionChangeOrderLayer() {
  for (const auto& target : goTarget) {
    eng::Node* node = target.get();
    if (!node) continue;
    // A node's sorting group takes precedence; the sprite's own order is set only where there is
    // no group.
    if (auto* group = node->get_component<eng::SortingGroup>()) group->set_sorting_order(valueIntTo);
    else if (auto* sprite = node->get_component<eng::SpriteRenderer>()) sprite->set_sorting_order(valueIntTo);
  }
  // Calls back within the same step; timeAction is not used for this type.
  InvokeCallBack();
}

void ActionController::OnActionKillAll() {
  // Drops the tweens without completing them, sequences of other actions included. This action's
  // own callbacks come from an invoke, not a tween, so they are still delivered.
  Tweens().kill_all(false);
  invoke(&ActionController::InvokeCallBack, Seconds(timeAction));
}

void ActionController::OnActionInit() {
  for (const auto& target : goTarget) {
    eng::Node* node = target.get();
    if (!node) continue;
    Tweens().rotate(*node, valueVectorTo3, timeAction);
    Tweens().local_scale(*node, valueVectorTo2, timeAction);
    Tweens()
        .local_move(*node, valueVectorTo, timeAction)
        .ease(eng::Ease::Linear)
        .on_complete([self = ref<ActionController>()] {
          if (ActionController* action = self.get()) action->InvokeCallBack();
        });
  }
}

// --- background loop ---

void ActionController::LayoutBackground(LoopDirection axis) {
  eng::Node* container = goCamera.get();
  if (!container) return;
  for (std::size_t i = 0; i < container->child_count(); ++i) {
    eng::Node* tile = container->child(i);
    const eng::Vec3 own = tile->transform().local_position();
    // Tiles are placed by child index: with valueFloatTo 10, three tiles stand at 0, 10 and 20
    // along the axis. The other coordinate is kept and z becomes 0.
    const float along = static_cast<float>(i) * valueFloatTo;
    tile->transform().set_local_position(axis == LoopDirection::Horizontal ? eng::Vec3{along, own.y, 0}
                                                                           : eng::Vec3{own.x, along, 0});
  }
}

// Makes the loop seamless. With tiles A, B, C of size 10 and the container starting at 0, the
// container ends a pass at -10 with B at 0. Putting the container back at 0 and reordering to B,
// C, A leaves B at 0, so nothing appears to jump.
void ActionController::CycleBackground(LoopDirection axis) {
  eng::Node* container = goCamera.get();
  if (!container) return;
  container->transform().set_local_position({valueVectorTo.x, valueVectorTo.y, 0});
  if (eng::Node* first = container->child(0)) first->set_as_last_sibling();
  // Must follow the reordering, since the layout goes by the new child order.
  LayoutBackground(axis);
}

void ActionController::StartBackgroundLoop(LoopDirection axis) {
  eng::Node* container = goCamera.get();
  if (!container) return;
  const eng::Vec3 start = container->transform().local_position();
  // The authored vector is overwritten with the start position, which CycleBackground reads after
  // each pass.
  valueVectorTo = start;
  LayoutBackground(axis);
  // One pass moves the container by exactly one tile; another distance would show as a jump when
  // the tiles cycle.
  const eng::Vec3 end = axis == LoopDirection::Horizontal ? eng::Vec3{start.x - valueFloatTo, start.y, start.z}
                                                          : eng::Vec3{start.x, start.y - valueFloatTo, start.z};
  eng::Tween seq = NewSequence();
  seq.append(Tweens().local_move(*container, end, timeAction).ease(eng::Ease::Linear));
  seq.append_callback([self = ref<ActionController>(), axis] {
    if (ActionController* action = self.get()) action->CycleBackground(axis);
  });
  seq.loops(valueIntTo);
  // An endless loop never completes by itself, so the chain goes on at once instead of waiting for
  // it.
  if (valueIntTo < 0) InvokeCallBack();
}

// --- control ---

void ActionController::StopAction() {
  // Set before the kills: if completing a tween leads the chain back to this action, OnAction
  // already ignores the call.
  hasStopped = true;
  cancel_invoke();
  if (sequence && Tweens().is_playing(sequence)) {
    const eng::TweenId running = sequence;
    // The handle is emptied first, so a nested StopAction finds nothing left to kill.
    sequence = {};
    Tweens().kill(running, true);
  }
  // Only a shake is kept in tweener; zoom, skeleton fade and init tweens are not held and run on
  // after a stop.
  if (tweener && Tweens().is_playing(tweener)) {
    const eng::TweenId running = tweener;
    tweener = {};
    Tweens().kill(running, true);
  }
}

// Lifts the block only; the action does not run again until the next OnAction.
void ActionController::ResetAction() { hasStopped = false; }

}  // namespace Quorvel::Dravik
