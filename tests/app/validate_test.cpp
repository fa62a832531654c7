// `dravik validate`: every resource of a content tree checked, one "file: /pointer: message" line each.
#include <sys/wait.h>

#include "AppRun.h"

namespace app_test {
namespace {

using ValidateTest = AppRunTest;

TEST_F(ValidateTest, TheShippedContentIsClean) {
  EXPECT_EQ(run("validate --content \"" DRAVIK_CONTENT_DIR "\""), 0) << out_ << err_;
  EXPECT_EQ(out_, "");
}

TEST_F(ValidateTest, EachProblemNamesItsFileAndPlace) {
  EXPECT_EQ(run("validate --content \"" DRAVIK_FIXTURE_DIR "/app/badcontent\""), 1);
  for (const char* line : {
           "Sprites/Odd.json: /shapes/0/type: unknown shape type 'star'",
           "Scenes/Main.json: /children/0/components/0/orthographicSize: expected a number",
           "Scenes/Main.json: /children/1/components/0/sprite: cannot load sprite 'Sprites/Nope'",
           "Phrases/en.json: /ep_1: expected a string, found number",
           "skeletons/Broken.json: /bones: expected \"bones\" (a list)",  // used by nothing, checked all the same
       })
    EXPECT_NE(out_.find(line), std::string::npos) << line << "\nin:\n" << out_;
}

TEST_F(ValidateTest, AContentFolderThatCannotBeReachedIsAMessageNotAnAbort) {
  std::filesystem::create_symlink(path("loop"), path("loop"));
  EXPECT_EQ(run("validate --content \"" + path("loop/content").string() + "\""), 1);
  EXPECT_NE(err_.find("cannot be reached"), std::string::npos) << err_;
}

}  // namespace
}  // namespace app_test
