// The catalogue of bus events. Each type exists only to be distinct: Signals keeps one instance of
// each, and its base fixes the payload.
#pragma once
#include <cstdint>

#include "game/foundation/AZintEvent.h"

namespace Quorvel::Dravik {

// Payload types owned by the gameplay folder; declared here so the catalogue needs no gameplay
// header. Their definitions must keep these exact forms (scoped, stored as 32-bit integers).
enum class ClipType : std::int32_t;
enum class ProgressBarItemType : std::int32_t;
class StageController;

// The level is won (payload: the ending clip's isSaveHim).
class WinEvent : public AZintEvent<bool> {};
// The player chose a failing option (payload: the fail clip's isSaveHim).
class LoseEvent : public AZintEvent<bool> {};
// Restart the current stage from its intro clip.
class StartCurrentStageEvent : public AZintEvent<> {};
// Resume the current stage from its last-intro clip.
class StartLastIntroCurrentStageEvent : public AZintEvent<> {};
// Set the mark of the current stage in the progress bar.
class ChangeProgressBarEvent : public AZintEvent<ProgressBarItemType> {};
// A level starts: build the progress bar (stage count, level id).
class ShowProgressBarEvent : public AZintEvent<int, int> {};
// The chosen option's clip ended as a fail (clip id).
class ChooseFailItem : public AZintEvent<int> {};
// The chosen option's clip ended as a pass (clip id).
class ChooseSuccessItem : public AZintEvent<int> {};
// Freeze the characters' skeletal animations.
class StopAnimationEvent : public AZintEvent<> {};
// Let the characters' animations run again.
class StartAnimationEvent : public AZintEvent<> {};
// Move on to the stage with this id.
class StartNextStageEvent : public AZintEvent<int> {};
// An interstitial ad was dismissed.
class IntersShowCompletedEvent : public AZintEvent<> {};
// A fullscreen ad (interstitial or rewarded) is being shown.
class FullscreenAdsShownEvent : public AZintEvent<> {};
// The fullscreen ad is gone (dismissed or failed to display).
class FullscreenAdsHiddenEvent : public AZintEvent<> {};
// A banner ad has loaded.
class BannerLoadedEvent : public AZintEvent<> {};
// The loading screen's animation has finished.
class FinishLoadingEvent : public AZintEvent<> {};
// The ad mediation SDK has finished initialising.
class MAXInitializedEvent : public AZintEvent<> {};
// The player skipped an episode's story intro.
class SkipIntroEpEvent : public AZintEvent<> {};
// The level browser now shows another episode (episode index).
class OnChangeValueNameChapterr : public AZintEvent<int> {};
// Test builds: a clip starts (clip id, clip type).
class TestClipStartEvent : public AZintEvent<int, ClipType> {};
// Test builds: a clip has ended (clip id, clip type).
class TestClipEndEvent : public AZintEvent<int, ClipType> {};
// Test builds: a stage's intro clip has started.
class TestStageStartEvent : public AZintEvent<StageController*> {};
// Auto-run: the level is won.
class TestLevelWinEvent : public AZintEvent<> {};
// Auto-run: the level is lost.
class TestLevelLoseEvent : public AZintEvent<> {};

}  // namespace Quorvel::Dravik
