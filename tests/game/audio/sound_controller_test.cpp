/*
 * Drives the sound controller frame by frame and checks its sources, their clips and its running
 * routines. Effects share a pool of sources that grows when none is free, while music has one
 * source and at most one repeat routine that restarts the clip. The sound and music switches and
 * the fullscreen-ad signals decide whether a request is carried out, and the trace shows which
 * requests were. Time moves only when the world steps, at 60 frames a second, so clip lengths turn
 * into exact frame numbers: a 0.5 s clip started on frame 0 ends on frame 30.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/Register.h"
#include "game/ads/AdManagerFactory.h"
#include "game/audio/SoundController.h"
#include "game/foundation/GameContext.h"
#include "game/foundation/Signals.h"
#include "game/state/GameConfigManager.h"
#include "game/state/GameManager.h"
#include "platform/audio/RegisterAudio.h"
#include "platform/core/World.h"
#include "platform/data/Registry.h"
#include "platform/data/Resources.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/services/ServiceHub.h"
#include "support/RecordingTracer.h"

namespace {

namespace fs = std::filesystem;
using Quorvel::Dravik::FullscreenAdsHiddenEvent;
using Quorvel::Dravik::FullscreenAdsShownEvent;
using Quorvel::Dravik::GameManager;
using Quorvel::Dravik::Signals;
using Quorvel::Dravik::SoundController;

struct RecordingTracer : test_support::RecordingTracer {
  // "Clip@volume" for every record of a kind, in order.
  [[nodiscard]] std::vector<std::string> clips(std::string_view kind) const {
    std::vector<std::string> found;
    for (const auto& v : of(kind)) {
      char volume[16];
      // %g rounds to six significant digits, so a float volume of 0.7, which is 0.699999988 as a
      // double, still reads "0.7". Its longest output, such as "-1.23457e-308", fits the buffer.
      std::snprintf(volume, sizeof volume, "%g", v.find("volume")->as_double());
      found.push_back(v.find("clip")->as_string() + "@" + volume);
    }
    return found;
  }
};

using Names = std::vector<std::string>;

// A headless game with the audio fixture content: the "Sound" prefab holds a controller with
// three episode clips (1, 2 and 3 s), Ding (0.5 s), Button (0.25 s) and a music source.
class SoundControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int counter = 0;
    // The process id keeps test processes that run side by side apart, and the counter does the
    // same for the tests within one process.
    data_ =
        fs::temp_directory_path() / ("dravik-audio-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    // A process id can be used again, so a directory left by an earlier run is emptied first;
    // otherwise its saved switches could leak into this test.
    fs::remove_all(data_);
    fs::create_directories(data_);
    eng::register_audio(resources_, registry_);
    Quorvel::Dravik::RegisterGameComponents(registry_);
    world_.set_tracer(&tracer_);
    prefs_ = std::make_unique<eng::PreferenceStore>(data_);
    resources_.attach_world(&world_);
    services_ = std::make_unique<eng::ServiceHub>(world_);
    Quorvel::Dravik::GameContext::Attach(world_, prefs_.get(), &resources_, services_.get());
    world_.step();  // frame 0 at time 0: clips started now end on predictable frames
  }
  void TearDown() override {
    // Components go first, while the services and preferences that the game context points to
    // still exist. The directory is removed last, after the store that uses it is gone.
    world_.destroy_all();
    services_.reset();
    prefs_.reset();
    fs::remove_all(data_);
  }

  SoundController& Build() {
    eng::Node* node = resources_.instantiate("Sound", world_);
    EXPECT_NE(node, nullptr) << Report();
    return *node->get_component<SoundController>();
  }
  std::string Report() {
    std::string all;
    for (const auto& line : resources_.take_report()) all += line + "\n";
    return all;
  }
  // Takes an absolute frame number, not a count of frames to run. A frame that has already been
  // reached steps nothing.
  void StepTo(std::int64_t frame) {
    while (world_.frame_count() < frame) world_.step();
  }
  static eng::AudioSource& Music(SoundController& sc) { return *sc.bgSoundSource; }
  // A source without a clip reads as an empty name, so tests can compare it without a null check.
  static std::string MusicClip(SoundController& sc) { return Music(sc).clip() ? Music(sc).clip()->name : ""; }
  static std::vector<std::string> PoolClips(SoundController& sc) {
    std::vector<std::string> names;
    for (const auto& s : sc.audioSources) names.push_back(s->clip() ? s->clip()->name : "");
    return names;
  }

  fs::path data_;
  RecordingTracer tracer_;
  eng::Registry registry_;
  // Must stay below registry_, which its initializer uses. Members are destroyed in reverse order,
  // so world_ also goes before the tracer it points to.
  eng::Resources resources_{fs::path(DRAVIK_FIXTURE_DIR) / "audio" / "content", registry_};
  eng::World world_;
  std::unique_ptr<eng::PreferenceStore> prefs_;
  std::unique_ptr<eng::ServiceHub> services_;
};

TEST_F(SoundControllerTest, EpisodeMusicFollowsTheLevelAndFallsBackToTheFirstClip) {
  SoundController& sc = Build();
  ASSERT_EQ(SoundController::instance(world_), &sc);
  ASSERT_EQ(sc.Listbg.size(), 3u);
  // An episode spans five levels, so 4 is the last of Ep1 and 5 the first of Ep2. Level 15 would
  // need a fourth clip and falls back to the first, as negative ids do. The lowest int is written
  // as a subtraction because 2147483648 does not fit an int.
  const std::pair<int, const char*> cases[] = {
      {0, "Ep1"},  {4, "Ep1"},  {5, "Ep2"},  {9, "Ep2"},          {10, "Ep3"},
      {14, "Ep3"}, {15, "Ep1"}, {-7, "Ep1"}, {2147483647, "Ep1"}, {-2147483647 - 1, "Ep1"}};
  for (const auto& [level, clip] : cases) {
    sc.PlayBgCustomEpisode(level);
    EXPECT_EQ(MusicClip(sc), clip) << "level " << level;
    EXPECT_FLOAT_EQ(Music(sc).volume(), 0.7f) << "level " << level;
    EXPECT_TRUE(Music(sc).is_playing()) << "level " << level;
  }
  // Episodes are numbered from one here: 15 / 5 + 1 = 4, even though there are only three clips.
  EXPECT_EQ(sc.ReturnIndexEpisodeUnlock(15), 4);
  // The largest id is in the last episode of its count, not wrapped round to a negative one.
  EXPECT_EQ(sc.ReturnIndexEpisodeUnlock(2147483647), 429496730);
  // A change of clip is traced; the same clip playing on is not.
  EXPECT_EQ(tracer_.clips("music"), (Names{"Ep1@0.7", "Ep2@0.7", "Ep3@0.7", "Ep1@0.7"}));
}

TEST_F(SoundControllerTest, SameEpisodeOnlyChangesTheVolume) {
  SoundController& sc = Build();
  sc.PlayMusicBg(sc.Listbg[0], 0.3f);  // the play-music action
  StepTo(30);
  // Level 2 belongs to the first episode, whose clip is already playing, so only the volume moves,
  // from 0.3 to 0.7.
  sc.PlayBgCustomEpisode(2);
  EXPECT_FLOAT_EQ(Music(sc).volume(), 0.7f);
  EXPECT_DOUBLE_EQ(Music(sc).time(), 0.5);  // not restarted
  EXPECT_EQ(sc.routine_count(), 1u);
  // A new volume on the same clip does leave a record of its own.
  EXPECT_EQ(tracer_.clips("music"), (Names{"Ep1@0.3", "Ep1@0.7"}));
}

TEST_F(SoundControllerTest, MusicRepeatRestartsTheClipWhenItsLengthHasElapsed) {
  SoundController& sc = Build();
  // With looping off on the source, the restarts below can come only from the controller's repeat
  // routine.
  ASSERT_FALSE(Music(sc).loop());
  sc.PlayBgCustomEpisode(0);  // Ep1: 1 s, started at once
  EXPECT_TRUE(Music(sc).is_playing());
  StepTo(59);
  EXPECT_NEAR(Music(sc).time(), 59.0 / 60.0, 1e-9);
  StepTo(60);  // the clip has ended and the repeat starts it again on the same frame
  EXPECT_TRUE(Music(sc).is_playing());
  EXPECT_DOUBLE_EQ(Music(sc).time(), 0.0);
  StepTo(150);
  EXPECT_TRUE(Music(sc).is_playing());
  // Restarts fall on frames 60 and 120, so frame 150 is 30 frames, or 0.5 s, into the third play.
  EXPECT_DOUBLE_EQ(Music(sc).time(), 0.5);
  // Another clip replaces the repeat: at most one runs.
  sc.PlayBgCustomEpisode(5);
  EXPECT_EQ(sc.routine_count(), 1u);
  // Ep2 lasts 2 s, which is 120 frames, so its first restart falls on frame 270.
  StepTo(150 + 120);
  EXPECT_EQ(MusicClip(sc), "Ep2");
  EXPECT_DOUBLE_EQ(Music(sc).time(), 0.0);
  // The repeats themselves are not traced; only the two requests are.
  EXPECT_EQ(tracer_.clips("music"), (Names{"Ep1@0.7", "Ep2@0.7"}));
}

TEST_F(SoundControllerTest, HolderRuleNeverOverlapsAnEffectAndReusesSources) {
  SoundController& sc = Build();
  sc.PlaySfxFromList(sc.Ding, 1.0f);
  sc.PlaySfxFromList(sc.Ding, 1.0f);  // still playing: nothing at all
  EXPECT_EQ(PoolClips(sc), (Names{"Ding"}));
  EXPECT_EQ(tracer_.clips("sfx"), (Names{"Ding@1"}));

  sc.PlayRandomSfx(sc.Button, 1.3f);  // the Ding source is busy: the pool grows
  EXPECT_EQ(PoolClips(sc), (Names{"Ding", "Button"}));

  StepTo(30);                         // both have ended (0.5 s and 0.25 s)
  sc.PlaySfxFromList(sc.Ding, 0.4f);  // found and not playing: played again with the new volume
  EXPECT_TRUE(sc.audioSources[0]->is_playing());
  EXPECT_FLOAT_EQ(sc.audioSources[0]->volume(), 0.4f);
  EXPECT_EQ(PoolClips(sc), (Names{"Ding", "Button"}));

  // Ding was started again on frame 30 and ends on frame 60, so both sources are free.
  StepTo(60);
  // The random form does not look for a source that already holds the clip: the second one holds
  // Button, yet the first takes it too.
  sc.PlayRandomSfx(sc.Button);  // the first free source takes the clip, at volume 1
  EXPECT_EQ(PoolClips(sc), (Names{"Button", "Button"}));
  EXPECT_FLOAT_EQ(sc.audioSources[0]->volume(), 1.0f);
  sc.PlaySfxIfExist(sc.Ding, 1.0f);  // nobody holds Ding any more: the free second source
  EXPECT_EQ(PoolClips(sc), (Names{"Button", "Ding"}));
  sc.PlaySfxIfExist(SoundController::Clips{sc.Ding});  // the array form: the holder is playing
  // Seven requests leave five records. The two refused ones, both for a Ding that was still
  // playing, leave no trace.
  EXPECT_EQ(tracer_.clips("sfx"), (Names{"Ding@1", "Button@1.3", "Ding@0.4", "Button@1", "Ding@1"}));
  for (const auto& s : sc.audioSources) {
    EXPECT_FALSE(s->loop());
    EXPECT_FALSE(s->play_on_awake());
  }
}

TEST_F(SoundControllerTest, ArrayVariantsKeepTheSourceVolumeAndSkipEmptyLists) {
  SoundController& sc = Build();
  sc.PlayRandomSfx(sc.Button, 0.2f);
  StepTo(30);
  // A list of one clip makes the random pick certain. This form sets no volume, so the reused
  // source keeps its 0.2, while the single-clip form would set it to 1.
  sc.PlayRandomSfx(SoundController::Clips{sc.Ding});
  EXPECT_EQ(PoolClips(sc), (Names{"Ding"}));
  EXPECT_FLOAT_EQ(sc.audioSources[0]->volume(), 0.2f);
  // An empty list has no clip to pick, so each call must return before it touches a source.
  sc.PlayRandomSfx(SoundController::Clips{});
  sc.PlaySfxIfExist(SoundController::Clips{});
  sc.PlayMusicBg(SoundController::Clips{});
  sc.PlaySfxFromList(nullptr, 1.0f);  // a missing clip is skipped
  EXPECT_EQ(PoolClips(sc), (Names{"Ding"}));
  EXPECT_FALSE(Music(sc).is_playing());
}

TEST_F(SoundControllerTest, SoundSwitchGatesNewEffectsButNotStopping) {
  SoundController& sc = Build();
  sc.PlaySfxFromList(sc.Ding, 1.0f);
  sc.TurnSound(false);
  EXPECT_FALSE(SoundController::IsSound(world_));
  EXPECT_TRUE(sc.audioSources[0]->is_playing());  // what plays is not cut
  sc.PlaySfxFromList(sc.Button, 1.3f);
  sc.PlayRandomSfx(sc.Button, 1.3f);
  sc.PlaySfxIfExist(sc.Button, 1.3f);
  // The only source is busy with Ding, so any of the three Button requests would have grown the
  // pool had it not been refused first.
  EXPECT_EQ(PoolClips(sc), (Names{"Ding"}));
  sc.StopSFX(sc.Ding);
  EXPECT_FALSE(sc.audioSources[0]->is_playing());
  EXPECT_EQ(tracer_.clips("sfx"), (Names{"Ding@1"}));
  // Switches sound back on by method name with a boxed value; the play below depends on it having
  // taken effect.
  EXPECT_TRUE(sc.call_method("TurnSound", eng::Value(true)));
  sc.PlaySfxFromList(sc.Ding, 1.0f);
  EXPECT_TRUE(sc.audioSources[0]->is_playing());
}

TEST_F(SoundControllerTest, MusicSwitchedOffAndOnPlaysOnceUntilTheNextStart) {
  SoundController& sc = Build();
  sc.PlayBgCustomEpisode(0);
  StepTo(30);
  // Switching music off also ends the repeat routine, which would otherwise start the clip again.
  sc.TurnMusicBackGround(false);
  EXPECT_FALSE(Music(sc).is_playing());
  EXPECT_EQ(sc.routine_count(), 0u);
  sc.PlayBgCustomEpisode(5);  // refused while off
  EXPECT_EQ(MusicClip(sc), "Ep1");
  EXPECT_FALSE(Music(sc).is_playing());

  sc.TurnMusicBackGround(true);
  EXPECT_TRUE(Music(sc).is_playing());
  EXPECT_DOUBLE_EQ(Music(sc).time(), 0.0);  // from the start
  EXPECT_EQ(sc.routine_count(), 0u);        // but once only
  // The clip started over on frame 30 and lasts 60 frames. With no routine to repeat it, it is
  // silent from frame 90.
  StepTo(90);
  EXPECT_FALSE(Music(sc).is_playing());
  sc.PlayBgCustomEpisode(0);  // same clip, stopped source: the repeat starts again
  EXPECT_EQ(sc.routine_count(), 1u);
  EXPECT_TRUE(Music(sc).is_playing());
}

TEST_F(SoundControllerTest, MusicSwitchOnGivesASilentSourceTheFirstClip) {
  SoundController& sc = Build();
  // No episode was requested before, so the source has no clip to go back to when music is
  // switched on again.
  sc.TurnMusicBackGround(false);
  sc.TurnMusicBackGround(true);
  EXPECT_EQ(MusicClip(sc), "Ep1");
  EXPECT_TRUE(Music(sc).is_playing());
}

TEST_F(SoundControllerTest, SavedSwitchesAreReadWhenTheControllerAwakes) {
  // The switches must be saved before Build, because the controller reads them as it awakes.
  prefs_->set_int("SoundEnable", 0);
  prefs_->set_int("MusicEnable", 0);
  SoundController& sc = Build();
  EXPECT_FALSE(SoundController::IsSound(world_));
  EXPECT_FALSE(SoundController::IsMusic(world_));
  sc.PlayBgCustomEpisode(0);
  sc.PlaySfxFromList(sc.Ding, 1.0f);
  EXPECT_FALSE(Music(sc).is_playing());
  // A refused effect must not even create a source for itself.
  EXPECT_TRUE(sc.audioSources.empty());
  EXPECT_TRUE(tracer_.records.empty() || (tracer_.clips("sfx").empty() && tracer_.clips("music").empty()));
}

TEST_F(SoundControllerTest, FullscreenAdPausesTheMusicAndHidingResumesIt) {
  SoundController& sc = Build();
  sc.PlayBgCustomEpisode(0);
  StepTo(24);  // 0.4 s in
  Signals::Get<FullscreenAdsShownEvent>(world_).Dispatch();
  EXPECT_TRUE(sc.isShowingFullscreenAds);
  EXPECT_TRUE(Music(sc).is_paused());
  EXPECT_EQ(sc.routine_count(), 0u);
  sc.PlayBgCustomEpisode(5);  // refused under the ad
  // 276 frames pass under the ad, far longer than the clip, so the 0.4 s position checked below
  // proves that the paused clip stood still.
  StepTo(300);
  EXPECT_EQ(MusicClip(sc), "Ep1");
  EXPECT_FALSE(Music(sc).is_playing());

  Signals::Get<FullscreenAdsHiddenEvent>(world_).Dispatch();
  EXPECT_FALSE(sc.isShowingFullscreenAds);
  EXPECT_TRUE(Music(sc).is_playing());
  EXPECT_NEAR(Music(sc).time(), 0.4, 1e-9);  // resumed where it was
  EXPECT_EQ(sc.routine_count(), 0u);         // not repeating until the next start
  // 0.4 s plus 35 frames is about 0.983 s, just short of the clip's 1 s; one more frame reaches
  // the end.
  StepTo(300 + 35);
  EXPECT_TRUE(Music(sc).is_playing());
  StepTo(300 + 36);  // the remaining 0.6 s
  EXPECT_FALSE(Music(sc).is_playing());
  // The second record comes from the resume. The refused level 5 request leaves none.
  EXPECT_EQ(tracer_.clips("music"), (Names{"Ep1@0.7", "Ep1@0.7"}));
}

TEST_F(SoundControllerTest, MusicRefusedUnderAnAdStartsWhenTheAdIsHidden) {
  eng::Node& main = world_.create_node("Main");
  main.add_component<Quorvel::Config::GameConfigManager>();
  main.add_component<GameManager>();
  ASSERT_NE(GameManager::instance(world_), nullptr);
  // Level 7 lies in the second episode, levels 5 to 9, so Ep2 is the clip to expect once the ad is
  // hidden.
  GameManager::instance(world_)->levelData.Current = 7;
  SoundController& sc = Build();
  Signals::Get<FullscreenAdsShownEvent>(world_).Dispatch();
  sc.PlayBgCustomEpisode(7);
  EXPECT_EQ(MusicClip(sc), "");
  Signals::Get<FullscreenAdsHiddenEvent>(world_).Dispatch();
  EXPECT_EQ(MusicClip(sc), "Ep2");
  EXPECT_TRUE(Music(sc).is_playing());
  EXPECT_EQ(sc.routine_count(), 1u);  // the episode music repeats as usual
}

TEST_F(SoundControllerTest, AdsLeaveMusicAloneWhenItIsOffOrTheControllerDisabled) {
  SoundController& sc = Build();
  sc.PlayBgCustomEpisode(0);
  sc.TurnMusicBackGround(false);
  Signals::Get<FullscreenAdsShownEvent>(world_).Dispatch();
  // Hiding an ad must not bring back music that the player's switch has turned off.
  Signals::Get<FullscreenAdsHiddenEvent>(world_).Dispatch();
  EXPECT_FALSE(Music(sc).is_playing());

  sc.TurnMusicBackGround(true);
  sc.set_enabled(false);  // no longer listening
  Signals::Get<FullscreenAdsShownEvent>(world_).Dispatch();
  // The flag stays false because a disabled controller does not receive the signal, and so the
  // music is not paused either.
  EXPECT_FALSE(sc.isShowingFullscreenAds);
  EXPECT_TRUE(Music(sc).is_playing());
}

TEST_F(SoundControllerTest, SecondControllerDestroysItselfAndTheFirstPlaysOn) {
  SoundController& first = Build();
  first.PlayBgCustomEpisode(0);
  eng::Node* second = resources_.instantiate("Sound", world_);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(SoundController::instance(world_), &first);
  // Gives the duplicate's destruction time to take effect; a root count of 1 then shows that its
  // whole node is gone, not just the component.
  StepTo(2);
  EXPECT_EQ(world_.root_count(), 1u);
  EXPECT_EQ(SoundController::instance(world_), &first);
  EXPECT_TRUE(Music(first).is_playing());
  // The survivor still hears the bus.
  Signals::Get<FullscreenAdsShownEvent>(world_).Dispatch();
  // The duplicate's removal must not take the first controller's signal subscriptions with it.
  EXPECT_TRUE(Music(first).is_paused());
  Signals::Get<FullscreenAdsHiddenEvent>(world_).Dispatch();
  world_.clear_scene();  // kept across scene loads
  EXPECT_EQ(SoundController::instance(world_), &first);
  EXPECT_TRUE(Music(first).is_playing());
}

}  // namespace
