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
