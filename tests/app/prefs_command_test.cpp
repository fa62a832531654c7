// `dravik prefs`: QA's view of a data folder's preference store.
#include <sys/wait.h>

#include "AppRun.h"

namespace app_test {
namespace {

class PrefsCommandTest : public AppRunTest {
 protected:
  void SetUp() override {
    AppRunTest::SetUp();
    std::filesystem::create_directories(path("data"));
  }
};

TEST_F(PrefsCommandTest, AMissingDataFolderIsAnErrorNotANewFolder) {
  EXPECT_NE(run("prefs --data-dir \"" + path("typo").string() + "\" set A int 1"), 0);
  EXPECT_FALSE(std::filesystem::exists(path("typo")));
}

TEST_F(PrefsCommandTest, ASaveThatFailsExitsOneAndSaysWhy) {
  // A folder in place of the store's temporary file: no save can be made, even by root.
  std::filesystem::create_directories(path("data/prefs.json.tmp"));
  write_text(path("data/prefs.json.tmp/blocker"), "");
  const std::string d = "prefs --data-dir \"" + path("data").string() + "\" ";
  EXPECT_EQ(run(d + "set Level int 3"), 1);
  EXPECT_NE(err_.find("could not be saved"), std::string::npos) << err_;
  std::filesystem::remove_all(path("data/prefs.json.tmp"));
  ASSERT_EQ(run(d + "set Level int 3"), 0) << err_;
  std::filesystem::create_directories(path("data/prefs.json.tmp/x"));
  EXPECT_EQ(run(d + "delete Level"), 1);
}

TEST_F(PrefsCommandTest, AFolderThatCannotBeReachedIsAMessageNotAnAbort) {
  // A loop of links stops the path as an unsearchable parent does, for root too.
  std::filesystem::create_symlink(path("loop"), path("loop"));
  for (const char* op : {"list", "get A", "set A int 1"}) {
    EXPECT_EQ(run("prefs --data-dir \"" + path("loop/data").string() + "\" " + op), 1) << op;
    EXPECT_NE(err_.find("cannot be reached"), std::string::npos) << op << ": " << err_;
  }
}

TEST_F(PrefsCommandTest, SetGetListDelete) {
  const std::string d = "prefs --data-dir \"" + path("data").string() + "\" ";
  ASSERT_EQ(run(d + "set SoundEnable int 0"), 0) << err_;
  ASSERT_EQ(run(d + "set Ratio float 0.25"), 0) << err_;
  ASSERT_EQ(run(d + "set Name string \"two words\""), 0) << err_;
  ASSERT_EQ(run(d + "get SoundEnable"), 0);
  EXPECT_EQ(out_, "0\n");
  ASSERT_EQ(run(d + "get Name"), 0);
  EXPECT_EQ(out_, "two words\n");
  ASSERT_EQ(run(d + "list"), 0);
  EXPECT_NE(out_.find("Ratio"), std::string::npos);
  EXPECT_NE(out_.find("SoundEnable"), std::string::npos);
  ASSERT_EQ(run(d + "delete Ratio"), 0) << err_;
  EXPECT_NE(run(d + "get Ratio"), 0);
}

TEST_F(PrefsCommandTest, BadValuesAreRefusedAndChangeNothing) {
  const std::string d = "prefs --data-dir \"" + path("data").string() + "\" ";
  ASSERT_EQ(run(d + "set Level int 3"), 0) << err_;
  for (const char* bad : {"set Level int 3x", "set Level int 99999999999999999999", "set Level float nope",
                          "set Level bool 1"}) {
    EXPECT_NE(run(d + bad), 0) << bad;
    EXPECT_FALSE(err_.empty()) << bad;
  }
  ASSERT_EQ(run(d + "get Level"), 0);
  EXPECT_EQ(out_, "3\n");
}

TEST_F(PrefsCommandTest, TheGameReadsWhatQaWrote) {
  const std::string d = "prefs --data-dir \"" + path("data").string() + "\" ";
  ASSERT_EQ(run(d + "set Data string '{\"failCount\":2,\"appOpenCount\":5}'"), 0) << err_;
  ASSERT_EQ(play("--until 1"), 0) << err_;
  EXPECT_EQ(pref_writes("Data").back(), R"({"failCount":2,"appOpenCount":6})");
}

}  // namespace
}  // namespace app_test
