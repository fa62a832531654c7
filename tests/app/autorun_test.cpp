// `dravik autorun` end to end: the shipped test scene over two fixture levels (a story level and a
// plain one) whose clips last known times; the texts, the chart, the summary and the exit status.
#include <sys/wait.h>

#include "AppRun.h"

namespace app_test {
namespace {

class AutorunTest : public AppRunTest {
 protected:
  // The shipped content with the fixture levels in place of the shipped ones.
  void SetUp() override {
    AppRunTest::SetUp();
    fs::copy(DRAVIK_CONTENT_DIR, path("content"), fs::copy_options::recursive);
    fs::remove_all(path("content") / "LevelNormal");
    fs::copy(fs::path(DRAVIK_FIXTURE_DIR) / "tooling" / "LevelNormal", path("content") / "LevelNormal",
             fs::copy_options::recursive);
    write_text(path("content") / "0GameConfig" / "GameConfig.json",
               R"({"runningMode":0,"levelCount":2,"levelStart":1,"levelPerChapter":5})");
  }
  int Autorun(const std::string& extra) {
    return run("autorun --content \"" + path("content").string() + "\" --data-dir \"" + path("data").string() +
               "\" --out \"" + path("out").string() + "\" " + extra);
  }
};

TEST_F(AutorunTest, PlaysTwoLevelsAndWritesTheTextsTheChartAndASummary) {
  ASSERT_EQ(Autorun(""), 0) << err_ << out_;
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
  EXPECT_EQ(Autorun("--from 2 --to 3"), 1);
  EXPECT_NE(err_.find("level 3: no level resource"), std::string::npos) << err_;
  EXPECT_EQ(read_text(path("out") / "timing.csv"), "level,stage,stageIntro,clip1,clip2,clip3\n2\n,0,1.02,0.52,1.02\n");
  EXPECT_TRUE(fs::exists(path("out") / "timing.svg"));
}

}  // namespace
}  // namespace app_test
