// Sound actions through the sound controller: Beep lasts 0.5 s, the episode music and Storm 1 s.
// Every effect and music start is read back from the trace.
#include "ActionFixture.h"
#include "game/audio/SoundController.h"
#include "platform/audio/AudioSource.h"

namespace actions_test {
namespace {

using Quorvel::Dravik::ActionController;
using Quorvel::Dravik::ActionType;
using Quorvel::Dravik::SoundController;

class SoundTest : public ActionTest {
 protected:
  SoundTest() { Begin("Sound"); }
  ActionController& Act() { return At("Sound/Act"); }
  Frames& Done() { return MarkAt("Sound/Done").frames; }
  void Restart() {
    Done().clear();
    plays_.clear();
    start_ = world_.frame_count();
    Act().OnAction();
  }
  // Steps to `frame`, noting the frame of every new trace record of `kind` ("clip@volume").
  void StepWatching(std::int64_t frame, const char* kind = "sfx") {
    while (world_.frame_count() < frame) {
      const std::size_t before = tracer_.records.size();
      world_.step();
      for (std::size_t i = before; i < tracer_.records.size(); ++i)
        if (tracer_.records[i].first == kind) {
          const eng::Value& v = tracer_.records[i].second;
          plays_.push_back({world_.frame_count(), v.find("clip")->as_string(), v.find("volume")->as_double()});
        }
    }
  }
  [[nodiscard]] Frames PlayFrames() const {
    Frames frames;
    for (const auto& p : plays_) frames.push_back(p.frame);
    return frames;
  }
  // Whether any effect source holds the clip and plays it.
  bool BeepPlaying() {
    for (const auto& source : SoundController::instance(world_)->audioSources)
      if (source && source->clip() == Act().audioClip && source->is_playing()) return true;
    return false;
  }

  struct Play {
    std::int64_t frame;
    std::string clip;
    double volume;
  };
  std::vector<Play> plays_;
};

TEST_F(SoundTest, SoundIfExistPlaysAtTheStepOnceAndStopsTheClipWhenItCallsBack) {
  Act().timeAction = 0.25f;  // shorter than the clip
  Act().OnAction();
  StepWatching(At_(0.5));
  ASSERT_EQ(plays_.size(), 1u);
  EXPECT_EQ(plays_[0].frame, At_(0.5));
  EXPECT_EQ(plays_[0].clip, "Beep");
  EXPECT_NEAR(plays_[0].volume, 0.8, 1e-6);
  EXPECT_TRUE(BeepPlaying());

  Act().ResetAction();
  Act().timeDelay = 0;
  Act().OnAction();  // the clip still plays: not started again
  StepWatching(At_(0.75));
  EXPECT_EQ(plays_.size(), 1u);
  EXPECT_FALSE(BeepPlaying());  // cut off at the callbacks
  EXPECT_EQ(Done(), (Frames{At_(0.5) + F(0.25), At_(0.75)}));
}

TEST_F(SoundTest, SoundRepeatWithACountPlaysEveryShareOfItsTimeThenStopsAndCallsBack) {
  Act().actionType = ActionType::SoundRepeat;
  Act().countLoop = 4;
  Act().timeAction = 2;
  Act().OnAction();
  StepWatching(At_(2.5) - 1);
  // Every 0.5 s from the step; plays may overlap, each on a free source.
  EXPECT_EQ(PlayFrames(), (Frames{At_(0.5), At_(1.0), At_(1.5), At_(2.0)}));
  EXPECT_TRUE(BeepPlaying());
  StepWatching(At_(4));
  EXPECT_EQ(Done(), Frames{At_(2.5)});
  EXPECT_FALSE(BeepPlaying());
  // Four plays: none starts in the completion frame only to be stopped there.
  EXPECT_EQ(PlayFrames(), (Frames{At_(0.5), At_(1.0), At_(1.5), At_(2.0)}));
  EXPECT_FALSE(Act().Sequence());
}

TEST_F(SoundTest, EndlessSoundRepeatReplaysTheClipWhenItEndsUntilTheActionIsStopped) {
  Act().actionType = ActionType::SoundRepeat;
  Act().countLoop = -1;
  Act().timeAction = 1;
  Act().OnAction();
  StepWatching(At_(3.1));
  EXPECT_EQ(Done(), Frames{At_(1.5)});
  // Each play comes a clip length after the one before, also after the callbacks ran.
  EXPECT_EQ(PlayFrames(), (Frames{At_(0.5), At_(1.0), At_(1.5), At_(2.0), At_(2.5), At_(3.0)}));
  Act().StopAction();
  plays_.clear();
  StepWatching(At_(5));
  EXPECT_TRUE(plays_.empty());
}

TEST_F(SoundTest, MusicActionsChangeTheMusicAtTheStepAndReturnToTheEpisodeMusic) {
  Act().actionType = ActionType::PlaySoundBg;
  Act().audioClip = resources_.load<eng::AudioClip>("sounds/Storm");
  Act().valueFloatTo = 0.6f;
  Act().OnAction();
  StepWatching(At_(3), "music");
  ASSERT_EQ(plays_.size(), 1u);
  EXPECT_EQ(plays_[0].frame, At_(0.5));
  EXPECT_EQ(plays_[0].clip, "Storm");
  EXPECT_NEAR(plays_[0].volume, 0.6, 1e-6);
  EXPECT_EQ(Done(), Frames{At_(2.5)});

  Act().actionType = ActionType::ReturnSoundBg;
  Act().audioClip = {};  // needs none
  Restart();
  StepWatching(At_(3), "music");
  ASSERT_FALSE(plays_.empty());
  EXPECT_EQ(plays_[0].frame, At_(0.5));
  EXPECT_EQ(plays_[0].clip, "Episode");  // the saved current level's episode
  EXPECT_EQ(Done(), Frames{At_(2.5)});
}

TEST_F(SoundTest, SoundActionsWithoutAClipDoNothingAndNeverCallBack) {
  Act().audioClip = {};
  for (ActionType type : {ActionType::SoundIfExist, ActionType::SoundRepeat, ActionType::PlaySoundBg}) {
    Act().actionType = type;
    Act().OnAction();
  }
  StepWatching(At_(4));
  EXPECT_TRUE(plays_.empty());
  EXPECT_TRUE(Done().empty());
  EXPECT_FALSE(Act().Sequence());
}

TEST_F(SoundTest, StopSoundStopsTheActionsClip) {
  Act().timeAction = 5;
  Act().OnAction();
  StepWatching(At_(0.6));
  EXPECT_TRUE(BeepPlaying());
  Act().StopSound();
  EXPECT_FALSE(BeepPlaying());
  StepWatching(At_(6));
  EXPECT_EQ(Done(), Frames{At_(5.5)});  // the action itself goes on
}

}  // namespace
}  // namespace actions_test
