// One scripted action of a clip: an action type, its authored parameters and the callback list run
// when it is done. Actions are started from authored callback lists, so a clip's actions form
// chains in the level data. An action runs either as timed steps (methods invoked by name after
// its delay) or as one tween sequence.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "game/actions/ActionType.h"
#include "game/actions/StoredEase.h"
#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/data/CallbackList.h"
#include "platform/tween/Tweens.h"

namespace eng {
class Camera;
class Node;
class SkeletonAnimation;
class SpriteRenderer;
}  // namespace eng

namespace Quorvel::Dravik {

class ActionController : public eng::Component {
 public:
  // Starts the action afresh; nothing while the action is stopped.
  void OnAction();
  // Invokes CallBackEvent, the next step of the chain (nothing while the callbacks are muted).
  void InvokeCallBack();
  // While muted the action still plays and completes, but calls no one back: a level being
  // replaced or restarted ends its run without reaching the run that follows.
  void SetCallBacksMuted(bool muted) { callBacksMuted = muted; }
  // End of a shake: a finite shake is completed where it stands; an endless one keeps going.
  void OnCompletedShake();
  // Stops the action: later OnAction calls are ignored until ResetAction, pending invokes are
  // cancelled and the running sequence and shake are completed.
  void StopAction();
  void ResetAction();
  void StopSound();

  // Timed steps, invoked by name `timeDelay` after OnAction.
  void OnActionAnim();
  void OnActionActive();
  void OnActionFadeScene();
  void OnActionZoomCamera();
  void OnActionShake();
  void OnActionChangeOrderLayer();
  void OnActionFadeSpine();
  void OnActionKillAll();
  void OnActionInit();
  void InvokeOnfadeOut();
  // The sound repetitions of SoundRepeat.
  void PlaySoundLoop();
  void PlaySoundCount();

  [[nodiscard]] bool HasStopped() const { return hasStopped; }
  [[nodiscard]] eng::TweenId Sequence() const { return sequence; }
  [[nodiscard]] eng::TweenId Tweener() const { return tweener; }

  // Authored fields.
  ActionType actionType = ActionType::Anim;
  ActionType newActionType = ActionType::None;  // kept with the data; nothing reads it
  float timeDelay = 0;
  float timeAction = 0;
  float valueFloatTo = 0;
  bool valueBoolTo = false;
  std::int32_t valueIntTo = 0;
  eng::Vec3 valueVectorTo{};
  eng::Vec3 valueVectorTo2{};
  eng::Vec3 valueVectorTo3{};
  AnimType animType = AnimType::Loop;
  eng::Ref<eng::SkeletonAnimation> animationGO;
  std::string nameAnim;
  bool HaveAnimTrack1 = false;
  std::string nameAnimTrack1;
  std::string nameSkin;
  bool isSetMixForAnim = false;
  float valueAnimMix = 0.2f;
  float timeScaleAnim = 1.0f;
  float jumpPower = 0;
  std::int32_t numJump = 0;
  std::vector<eng::Ref<eng::Node>> goTarget;
  StoredEase easeType{eng::Ease::Linear};
  std::vector<eng::Ref<eng::SpriteRenderer>> LstSprite;
  eng::Ref<eng::Camera> currentCamera;
  float timeDuration = 0;
  std::int32_t countLoop = 1;
  StoredLoopType loopType{};
  std::int32_t vibrato = 50;
  std::int32_t randomness = 0;
  eng::Ref<eng::Node> goCamera;
  eng::CallbackList CallBackEvent;
  eng::Ref<ActionController> targetAction;
  eng::AudioClipPtr audioClip;

 protected:
  void start() override;
  void on_destroy() override;

 private:
  [[nodiscard]] eng::Tweens& Tweens() const;
  // A new sequence kept in `sequence`, with the delay interval when there is one; its completion
  // runs `extra` (if any), clears `sequence` and invokes CallBackEvent.
  eng::Tween NewSequence(void (ActionController::*extra)() = nullptr);
  void StartTargetSequence();
  void StartFadeSequence();
  // Delay, the work at a callback step, the action time, then the callbacks.
  void StartTimedCallbackSequence(void (ActionController::*work)(), void (ActionController::*extra)() = nullptr);
  void StartMoveCombo();
  void StartTimeScaleAnim();
  void StartBackgroundLoop(LoopDirection axis);
  // Plays nameAnim (and the track-1 overlay) on the skeleton; false when an animation is missing.
  bool StartSkeletonAnimation(bool loop);
  [[nodiscard]] bool HasAnimationState() const;
  // Seconds a one-shot nameAnim takes at timeScaleAnim; false (reported) when it cannot be known.
  bool OneShotSeconds(float& seconds);
  void LayoutBackground(LoopDirection axis);
  void CycleBackground(LoopDirection axis);

  // Work and completion steps of the timed callback sequences.
  void StepStopTarget();
  void StepResetTarget();
  void StepChangeSkin();
  void StepTimeScale();
  void StepSoundIfExist();
  void StepSoundRepeat();
  void StepPlaySoundBg();
  void StepReturnSoundBg();
  void EndSoundIfExist();
  void EndSoundRepeat();

  eng::TweenId tweener;
  eng::TweenId sequence;
  bool hasStopped = false;
  bool callBacksMuted = false;
  int soundRepeatsLeft = 0;  // plays a counted SoundRepeat still has to start
};

}  // namespace Quorvel::Dravik
