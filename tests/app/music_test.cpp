// What the player hears: the shipped game played headless through a level with an interstitial
// after every passed stage, listening to the mix half a second at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/AdOverlayTracker.h"
#include "app/AppRun.h"
#include "app/PlaySession.h"
#include "app/ScriptRunner.h"
#include "game/audio/SoundController.h"
#include "platform/audio/Mixer.h"
#include "platform/core/World.h"

namespace app_test {
namespace {

// The headless mixer, also remembering which clip each voice plays, so a test can ask whether a
// given clip is audible right now.
class ListeningMixer final : public eng::Mixer {
 public:
  explicit ListeningMixer(eng::World& world) : state_([&world] { return world.real_time(); }) {}

  Voice start(eng::AudioClipPtr clip, float volume, bool loop) override {
    const eng::AudioClip* played = clip.get();
    const Voice v = state_.start(std::move(clip), volume, loop);
    clips_[v] = played;
    return v;
  }
  void stop(Voice voice) override { state_.stop(voice); }
  void pause(Voice voice) override { state_.pause(voice); }
  void resume(Voice voice) override { state_.resume(voice); }
  void set_volume(Voice voice, float volume) override { state_.set_volume(voice, volume); }
  void set_loop(Voice voice, bool loop) override { state_.set_loop(voice, loop); }
  [[nodiscard]] bool is_playing(Voice voice) const override { return state_.is_playing(voice); }
  [[nodiscard]] bool is_paused(Voice voice) const override { return state_.is_paused(voice); }
  [[nodiscard]] double position(Voice voice) const override { return state_.position(voice); }
  void advance(double now) override { state_.advance(now); }

  // Some voice plays one of `clips` and is heard (not paused, not over).
  [[nodiscard]] bool hears_any(const std::vector<const eng::AudioClip*>& clips) const {
    for (const auto& [voice, clip] : clips_)
      if (state_.is_playing(voice) && std::find(clips.begin(), clips.end(), clip) != clips.end()) return true;
    return false;
  }

 private:
  eng::HeadlessMixer state_;
  std::unordered_map<Voice, const eng::AudioClip*> clips_;
};

class MusicTest : public AppRunTest {};

// With an interstitial after every pass, the episode music resumes when each ad is gone and goes on
// through every later stage until the level is won (a music source that does not loop would play
// out its clip after the first ad and leave the later stages silent).
TEST_F(MusicTest, TheEpisodeMusicPlaysThroughEveryStageWithAdsBetweenThem) {
  using Quorvel::Dravik::SoundController;
  // Every pass shows an interstitial as soon as the game has started.
  write_text(path("services.json"),
             R"({"remote":{"values":{"brontik_and_time_start_inters":0,"brontik_and_time_step_inters":0}}})");
  std::string script;
  for (int t = 6; t < 170; ++t) script += "{\"at\":" + std::to_string(t) + ",\"choose\":\"pass\"}\n";

  app::PlayOptions o;
  o.headless = true;
  o.data_dir = path("data");
  o.content_dir = DRAVIK_CONTENT_DIR;
  o.services = path("services.json");
  o.script_steps = app::parse_script(script);
  ListeningMixer* mix = nullptr;
  app::SessionProblem problem;
  auto session = app::PlaySession::open(o, problem, [&](eng::World& world) {
    auto m = std::make_unique<ListeningMixer>(world);
    mix = m.get();
    eng::attach_mixer(world, std::move(m));
  });
  ASSERT_TRUE(session) << problem.message;
  ASSERT_NE(mix, nullptr);
  eng::World& world = session->world();
  app::AdOverlayTracker ads(*session);

  const SoundController* sound = SoundController::instance(world);
  ASSERT_NE(sound, nullptr);
  std::vector<const eng::AudioClip*> music;
  for (const auto& clip : sound->Listbg) music.push_back(clip.get());

  // Half-second windows from the first music heard to the win: each is quiet, loud or covered by
  // an ad at some frame (the music is held while an ad shows).
  struct Window {
    bool heard = false;
    bool covered = false;
  };
  std::vector<Window> windows;
  double start = -1;
  int ads_shown = 0;
  bool was_covered = false;
  while (world.time() < 180 && !app::find_active_component(world, "WinPopup")) {
    session->advance_frame();
    ads.update();
    const bool heard = mix->hears_any(music);
    if (start < 0 && heard) start = world.time();
    if (ads.covered() && !was_covered) ++ads_shown;
    was_covered = ads.covered();
    if (start < 0) continue;
    const auto index = static_cast<std::size_t>((world.time() - start) / 0.5);
    if (windows.size() <= index) windows.resize(index + 1);
    windows[index].heard |= heard;
    windows[index].covered |= ads.covered();
  }
  ASSERT_NE(app::find_active_component(world, "WinPopup"), nullptr) << "the level was not won";
  ASSERT_GE(start, 0) << "no music was ever heard";
  EXPECT_GE(ads_shown, 2) << "the script meant an ad between the stages";

  int open = 0;
  std::string quiet;
  for (std::size_t i = 0; i + 1 < windows.size(); ++i) {  // the last window is cut short by the win
    if (windows[i].covered) continue;
    ++open;
    if (!windows[i].heard) quiet += " " + std::to_string(start + 0.5 * static_cast<double>(i));
  }
  EXPECT_GT(open, 20);
  EXPECT_TRUE(quiet.empty()) << "no music in the half seconds from (game seconds):" << quiet;
}

}  // namespace
}  // namespace app_test
