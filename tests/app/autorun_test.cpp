// `dravik autorun` end to end: the shipped test scene over fixture levels (a story level, a plain
// one, one whose options all fail) whose clips last known times; the texts, the chart, the summary
// and the exit status. And the repeat mode, with its next-stage button.
#include <sys/wait.h>

#include <limits>

#include "AppRun.h"
#include "app/PlaySession.h"
#include "game/gameplay/StageController.h"
#include "game/tooling/TestAutoRun.h"
#include "platform/ui/Pointer.h"

namespace app_test {
namespace {

using Quorvel::Dravik::TestAutoRun;

// The shipped content at `content` with the fixture levels in place of the shipped ones.
void CopyContentWithFixtureLevels(const fs::path& content) {
  fs::copy(DRAVIK_CONTENT_DIR, content, fs::copy_options::recursive);
  fs::remove_all(content / "LevelNormal");
  fs::copy(fs::path(DRAVIK_FIXTURE_DIR) / "tooling" / "LevelNormal", content / "LevelNormal",
           fs::copy_options::recursive);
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
  for (const char* piece :
       {"seconds of game time", "level.stage", "stage intro", "option clip 1", ">1.1<", ">1.2<", ">2.1<"})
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

// Repeat mode from the command line: one replay of the stage asked for. A replayed story plays to
// its end (its prelude ends on a tween), and every replay writes its level line and its stage's line.
TEST_F(AutorunTest, ARepeatWritesTheLevelAndTheStageOfItsReplay) {
  const struct {
    const char* args;
    const char* timing;
  } cases[] = {
      {"--repeat-level 1 --repeat-stage 1", "1,,2.02\n,0,1.02,0.52,1.27,0.77\n"},
      {"--repeat-level 1 --repeat-stage 2", "1\n,1,1.02,1.77,1.52\n"},
      {"--repeat-level 2 --repeat-stage 1", "2\n,0,1.02,0.52,1.02\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Autorun(c.args), 0) << c.args << ": " << err_ << out_;
    EXPECT_EQ(read_text(path("out") / "timing.csv"),
              std::string("level,stage,stageIntro,clip1,clip2,clip3\n") + c.timing)
        << c.args;
  }
}

// The recorder's repeat mode in-process: one level replayed from one stage, and the next-stage
// button moving the replay on.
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
  TestAutoRun* Recorder() { return TestAutoRun::instance(session_->world()); }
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

TEST_F(RepeatTest, TheNextStageButtonReplaysTheNextStageThenTheNextLevel) {
  TestAutoRun* recorder = Recorder();
  ASSERT_NE(recorder, nullptr);
  recorder->hasRepeatLevelOrStage = true;
  recorder->repeatLevelId = 1;
  recorder->repeatStageId = 1;
  recorder->outputFolder = path("out").string();
  // Level 1 from its first stage: the stage is played and, passed, loaded again.
  ASSERT_TRUE(RunUntil([&] { return recorder->RepeatsDone() >= 1; }, 120)) << recorder->strWrite << recorder->strStage;
  EXPECT_EQ(recorder->currentStageId, 0);

  // The button is tapped as a tester does: its stage, the level's last, is played to the win.
  auto tapNextStage = [&] {
    const eng::PointerOutcome outcome = eng::tap(session_->world(), "Main/TestCover/NextStage");
    return outcome.ok() && outcome.clicked;
  };
  EXPECT_TRUE(tapNextStage());
  ASSERT_TRUE(RunUntil([&] { return recorder->LevelsDone() >= 1; }, 120)) << recorder->strWrite << recorder->strStage;
  EXPECT_EQ(recorder->repeatStageId, 2);
  EXPECT_EQ(recorder->currentStageId, 1);
  EXPECT_EQ(recorder->End(), TestAutoRun::RunEnd::Running);

  // After the last stage the next level, from its first stage.
  EXPECT_TRUE(tapNextStage());
  ASSERT_TRUE(RunUntil([&] { return recorder->LevelsDone() >= 2; }, 120)) << recorder->strWrite << recorder->strStage;
  EXPECT_EQ(recorder->currentLevelId, 1);
  EXPECT_EQ(recorder->currentStageId, 0);
  RunUntil([] { return false; }, 5);  // what was pending for the earlier targets would act now
  EXPECT_EQ(Recorder(), recorder) << "one recorder, one game";
  EXPECT_EQ(session_->world().find_first<TestAutoRun>(true), recorder);
  // Every replay named its level and stage.
  EXPECT_NE(recorder->strWrite.find("\n1\n,1,"), std::string::npos) << recorder->strWrite;
  EXPECT_NE(recorder->strWrite.find("\n2\n,0,"), std::string::npos) << recorder->strWrite;
}

}  // namespace
}  // namespace app_test
