// `dravik autorun` end to end: the shipped test scene over fixture levels (a story level, a plain
// one, one whose options all fail) whose clips last known times; the texts, the chart, the summary
// and the exit status. And the repeat mode in-process across a reload of the test scene.
#include <sys/wait.h>

#include <limits>

#include "AppRun.h"
#include "app/PlaySession.h"
#include "game/foundation/GameContext.h"
#include "game/gameplay/StageController.h"
#include "game/tooling/TestAutoRun.h"
#include "game/tooling/TestAutoRunData.h"

namespace app_test {
namespace {

using Quorvel::Dravik::GameContext;
using Quorvel::Dravik::TestAutoRun;
using Quorvel::Dravik::TestAutoRunData;

// The shipped content at `content` with the fixture levels in place of the shipped ones.
void CopyContentWithFixtureLevels(const fs::path& content) {
  fs::copy(DRAVIK_CONTENT_DIR, content, fs::copy_options::recursive);
  fs::remove_all(content / "LevelNormal");
  fs::copy(fs::path(DRAVIK_FIXTURE_DIR) / "tooling" / "LevelNormal", content / "LevelNormal", fs::copy_options::recursive);
  write_text(content / "0GameConfig" / "GameConfig.json",
             R"({"runningMode":0,"levelCount":3,"levelStart":1,"levelPerChapter":5})");
}

class AutorunTest : public AppRunTest {
 protected:
  void SetUp() override {
    AppRunTest::SetUp();
    CopyContentWithFixtureLevels(path("content"));
  }
  int Autorun(const std::string& extra) {
    return run("autorun --content \"" + path("content").string() + "\" --data-dir \"" + path("data").string() +
               "\" --out \"" + path("out").string() + "\" " + extra);
  }
};

TEST_F(AutorunTest, PlaysTwoLevelsAndWritesTheTextsTheChartAndASummary) {
  ASSERT_EQ(Autorun("--to 2"), 0) << err_ << out_;
  // Level 1 opens with its story (2 s); stage 0 tries A (fail), C (fail), then B (pass); stage 1,
  // the last, its last passing option, then after the win the other one on the same line. Level 2
  // (no story: its number ends the line) tries its failing option, then the passing one. Every
  // clip reports its end a frame after its action's time.
  EXPECT_EQ(read_text(path("out") / "timing.csv"),
            "level,stage,stageIntro,clip1,clip2,clip3\n"
            "1,,2.02\n"
            ",0,1.02,0.52,1.27,0.77\n"
            ",1,1.02,1.77,1.52\n"
            "2\n"
            ",0,1.02,0.52,1.02\n");
  EXPECT_EQ(read_text(path("out") / "sounds.csv"), "level,soundused\n");
  const std::string svg = read_text(path("out") / "timing.svg");
  EXPECT_EQ(svg.rfind("<svg", 0), 0u);
  for (const char* piece : {"seconds of game time", "level.stage", "stage intro", "option clip 1", ">1.1<", ">1.2<", ">2.1<"})
    EXPECT_NE(svg.find(piece), std::string::npos) << piece;
  EXPECT_EQ(out_.rfind("autorun: done: 2 of 2 levels", 0), 0u) << out_;
  EXPECT_EQ(std::count(out_.begin(), out_.end(), '\n'), 1) << "one summary line";
  EXPECT_EQ(err_, "") << "no progress line when standard error is not a terminal";
}

TEST_F(AutorunTest, AMissingLevelStopsTheRunWithItsReason) {
  EXPECT_EQ(Autorun("--from 4 --to 5"), 1);
  EXPECT_NE(err_.find("level 4: no level resource"), std::string::npos) << err_;
  EXPECT_EQ(read_text(path("out") / "timing.csv"), "level,stage,stageIntro,clip1,clip2,clip3\n");
  EXPECT_TRUE(fs::exists(path("out") / "timing.svg"));
}

TEST_F(AutorunTest, AStageWhoseOptionsAllFailEndsTheRunWithThatReason) {
  // Level 3: its one stage has two failing options and nothing else.
  EXPECT_EQ(Autorun("--from 3 --to 3"), 1);
  EXPECT_NE(err_.find("level 3, stage 1: every option fails"), std::string::npos) << err_;
  EXPECT_EQ(read_text(path("out") / "timing.csv"), "level,stage,stageIntro,clip1,clip2,clip3\n3\n,0,1.02,0.52,0.77\n")
      << "both options were tried, nothing past them";
}

// The recorder's repeat mode in-process: one level replayed from one stage, and the next-stage
// button carrying the target across the reload of the test scene.
class RepeatTest : public AppRunTest {
 protected:
  void SetUp() override {
    AppRunTest::SetUp();
    CopyContentWithFixtureLevels(path("content"));
    app::PlayOptions o;
    o.headless = true;
    o.data_dir = path("data");
    o.content_dir = path("content");
    o.until = std::numeric_limits<double>::infinity();
    o.scene = "Scenes/TestAutoRun";
    app::SessionProblem problem;
    session_ = app::PlaySession::open(o, problem);
    ASSERT_TRUE(session_) << problem.where << ": " << problem.message;
  }
  void TearDown() override {
    session_.reset();
    AppRunTest::TearDown();
  }
  TestAutoRun* Recorder() {
    GameContext::Scope scope(session_->world());
    return TestAutoRun::instance;
  }
  // Runs frames until `done` holds (at most `seconds` of game time); false when it never did.
  template <class F>
  bool RunUntil(F done, double seconds) {
    const double end = session_->world().time() + seconds;
    while (session_->world().time() < end) {
      session_->advance_frame();
      if (done()) return true;
    }
    return false;
  }

  std::unique_ptr<app::PlaySession> session_;
};

TEST_F(RepeatTest, TheNextStageButtonCarriesTheTargetAcrossTheReload) {
  TestAutoRun* first = Recorder();
  ASSERT_NE(first, nullptr);
  first->hasRepeatLevelOrStage = true;
  first->repeatLevelId = 1;
  first->repeatStageId = 1;
  first->outputFolder = path("out").string();
  // Level 1 from its first stage: the stage is played and, passed, loaded again.
  ASSERT_TRUE(RunUntil([&] { return first->RepeatsDone() >= 1; }, 120)) << first->strWrite << first->strStage;
  EXPECT_EQ(first->currentLevelId, 0);
  EXPECT_EQ(first->currentStageId, 0);

  {
    GameContext::Scope scope(session_->world());
    first->OnNextStageButtonClick();
    EXPECT_TRUE(TestAutoRunData::OnNextStage);
    EXPECT_EQ(TestAutoRunData::repeatLevelId.get(), 1);
    EXPECT_EQ(TestAutoRunData::repeatStageId.get(), 2);
  }
  session_->advance_frame();
  TestAutoRun* second = Recorder();
  ASSERT_NE(second, nullptr);
  ASSERT_NE(second, first) << "the test scene was loaded again";
  session_->advance_frame();  // its first frame
  EXPECT_TRUE(second->hasRepeatLevelOrStage) << "a reloaded run repeats";
  EXPECT_EQ(second->repeatLevelId, 1);
  EXPECT_EQ(second->repeatStageId, 2);
  {
    GameContext::Scope scope(session_->world());
    TestAutoRunData::OnNextStage = false;
  }
}

}  // namespace
}  // namespace app_test
