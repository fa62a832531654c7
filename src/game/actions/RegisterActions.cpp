/*
 * Binds the members of the action components to the string names under which the registry knows
 * them. Each component is added under its class name, followed by its fields and, for
 * ActionController, the methods that can be looked up by name. The strings are independent of the
 * C++ identifiers: renaming a member breaks the build here, but a changed string still compiles
 * and no longer matches data that uses the old one.
 */
#include "game/Register.h"
#include "game/actions/ActionController.h"
#include "game/actions/ActionLoopController.h"
#include "game/actions/BackGroundController.h"
#include "game/actions/ZintCharacterController.h"
#include "platform/data/Registry.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/skeleton/SkeletonAnimation.h"

namespace Quorvel::Dravik {

void RegisterActions(eng::Registry& registry) {
  using A = ActionController;
  // Only members listed in this chain are registered. Some kinds of action have a method of their
  // own here, such as OnActionShake, while others, such as Move, have none. A new member needs its
  // own entry before data can name it.
  registry.add<A>("ActionController")
      .field("actionType", &A::actionType)
      .field("newActionType", &A::newActionType)
      .field("timeDelay", &A::timeDelay)
      .field("timeAction", &A::timeAction)
      .field("valueFloatTo", &A::valueFloatTo)
      .field("valueBoolTo", &A::valueBoolTo)
      .field("valueIntTo", &A::valueIntTo)
      .field("valueVectorTo", &A::valueVectorTo)
      .field("valueVectorTo2", &A::valueVectorTo2)
      .field("valueVectorTo3", &A::valueVectorTo3)
      .field("animType", &A::animType)
      .field("animationGO", &A::animationGO)
      .field("nameAnim", &A::nameAnim)
      .field("HaveAnimTrack1", &A::HaveAnimTrack1)
      .field("nameAnimTrack1", &A::nameAnimTrack1)
      .field("nameSkin", &A::nameSkin)
      .field("isSetMixForAnim", &A::isSetMixForAnim)
      .field("valueAnimMix", &A::valueAnimMix)
      .field("timeScaleAnim", &A::timeScaleAnim)
      .field("jumpPower", &A::jumpPower)
      .field("numJump", &A::numJump)
      .field("goTarget", &A::goTarget)
      .field("easeType", &A::easeType)
      .field("LstSprite", &A::LstSprite)
      .field("currentCamera", &A::currentCamera)
      .field("timeDuration", &A::timeDuration)
      .field("countLoop", &A::countLoop)
      .field("loopType", &A::loopType)
      .field("vibrato", &A::vibrato)
      .field("randomness", &A::randomness)
      .field("goCamera", &A::goCamera)
      .field("CallBackEvent", &A::CallBackEvent)
      .field("targetAction", &A::targetAction)
      .field("audioClip", &A::audioClip)
      .method("OnAction", &A::OnAction)
      .method("InvokeCallBack", &A::InvokeCallBack)
      .method("OnCompletedShake", &A::OnCompletedShake)
      .method("StopAction", &A::StopAction)
      .method("ResetAction", &A::ResetAction)
      .method("StopSound", &A::StopSound)
      .method("OnActionAnim", &A::OnActionAnim)
      .method("OnActionActive", &A::OnActionActive)
      .method("OnActionFadeScene", &A::OnActionFadeScene)
      .method("OnActionZoomCamera", &A::OnActionZoomCamera)
      .method("OnActionShake", &A::OnActionShake)
      .method("OnActionChangeOrderLayer", &A::OnActionChangeOrderLayer)
      .method("OnActionFadeSpine", &A::OnActionFadeSpine)
      .method("OnActionKillAll", &A::OnActionKillAll)
      .method("OnActionInit", &A::OnActionInit)
      .method("InvokeOnfadeOut", &A::InvokeOnfadeOut)
      .method("PlaySoundLoop", &A::PlaySoundLoop)
      .method("PlaySoundCount", &A::PlaySoundCount);
  // SetTimeScale and the two signal handlers stay unregistered; the list is the only part of this
  // component that data supplies.
  registry.add<ZintCharacterController>("ZintCharacterController")
      .field("lstAnimation", &ZintCharacterController::lstAnimation);
  // PlayOnAwake is false until something sets it, and StartStep returns early while it is false,
  // so this field decides whether CallBackEvent runs at all. The hasStarted flag is run state and
  // is left out.
  registry.add<ActionLoopController>("ActionLoopController")
      .field("PlayOnAwake", &ActionLoopController::PlayOnAwake)
      .field("CallBackEvent", &ActionLoopController::CallBackEvent);
  // The class is empty, so its name is all there is to register.
  registry.add<BackGroundController>("BackGroundController");
}

}  // namespace Quorvel::Dravik
