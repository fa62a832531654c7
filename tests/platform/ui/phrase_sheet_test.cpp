// A phrase table's problems say where they are: the line of a wrong entry, the line and column where
// the text stops being JSON.
#include <gtest/gtest.h>

#include "platform/ui/PhraseTable.h"

namespace {

TEST(PhraseSheetTest, ProblemsNameTheirLine) {
  struct Case {
    const char* text;
    const char* problem;
  };
  const Case cases[] = {
      {"{\n  \"ep_0\": \"ok\",\n  \"ep_1\": 3\n}", "en.json: /ep_1: expected a string, found number (line 3)"},
      {"{\n  \"a\": \"ep_1\",\n  \"ep_1\" : [1]\n}", "en.json: /ep_1: expected a string, found array (line 3)"},
      {"{\n  \"a\": \"x\",\n  \"b\": \n}", "en.json: /: not valid JSON: line 4, column 1"},
  };
  for (const auto& c : cases) {
    std::vector<eng::LoadError> problems;
    (void)eng::parse_phrase_sheet(c.text, "en.json", problems);
    ASSERT_EQ(problems.size(), 1u) << c.text;
    EXPECT_EQ(problems[0].line().rfind(c.problem, 0), 0u) << problems[0].line();
  }
}

}  // namespace
