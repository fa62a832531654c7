// "Did you mean": the closest known name to a typo, and none when nothing is close.
#include <gtest/gtest.h>

#include "platform/core/NameSuggest.h"

namespace eng {
namespace {

TEST(NameSuggestTest, ATypoFindsItsNameAndAStrangerFindsNone) {
  const std::vector<std::string> names = {"play", "prefs", "validate", "choose", "LevelController", "ClipController"};
  struct Case {
    const char* typo;
    const char* expected;
  };
  const Case cases[] = {
      {"plya", "play"},                      // two letters swapped
      {"chose", "choose"},                   // one letter missing
      {"valdiate", "validate"},              //
      {"clipcontroller", "ClipController"},  // case does not count
      {"LevelControler", "LevelController"},
      {"LevelControllers", "LevelController"},  // one letter more
      {"xyz", ""},                              // nothing close
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(closest_name(c.typo, names), c.expected) << c.typo;
  // A name far longer than every candidate is no typo of any (and builds no distance table).
  EXPECT_EQ(closest_name("LevelController" + std::string(3'000'000, 'x'), names), "");
}

TEST(NameSuggestTest, NamesAreJoinedForAMessage) {
  EXPECT_EQ(join_names({"a", "b", "c"}), "a, b, c");
  EXPECT_EQ(join_names({}), "");
}

}  // namespace
}  // namespace eng
