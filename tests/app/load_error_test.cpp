// An asset loader's problem is one value, built where the fault is found: the same file, pointer
// and message reach the caller, the World's trace and `validate`, never re-read from a text.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/EngineSetup.h"
#include "app/ValidateCommand.h"
#include "platform/core/World.h"
#include "platform/data/Registry.h"
#include "platform/data/Resources.h"

namespace {

const std::filesystem::path kFixture = std::filesystem::path(DRAVIK_FIXTURE_DIR) / "app" / "loaderrors";

struct Case {
  const char* kind;
  const char* path;
  eng::LoadError expected;
};

const Case kCases[] = {
    {"sprite",
     "Sprites/BadColor",
     {"Sprites/BadColor.json", "/shapes/0/color", "expected a colour \"#rrggbb\" or \"#rrggbbaa\", found \"#zz\""}},
    {"sprite", "Sprites/Short", {"Sprites/Short.png", "", "not a PNG image (too short)"}},
    {"clip", "Sounds/Loud", {"Sounds/Loud.json", "/volume", "2 is outside 0 to 1"}},
    {"clip", "Sounds/Empty", {"Sounds/Empty.wav", "", "no 'fmt ' chunk"}},
    {"skeleton",
     "skeletons/Orphan",
     {"skeletons/Orphan.json", "/bones/1/parent", "no bone 'ghost' before this one (parents come first)"}},
    // The first of the sheet's problems, with a count of the others.
    {"phrases", "Phrases/en", {"Phrases/en.json", "/a", "expected a string, found number (line 2) (and 1 more)"}},
    {"sprite", "Sprites/Nope", {"Sprites/Nope", "", "no sprite file (looked for Sprites/Nope.json, Sprites/Nope.png)"}},
};

class LoadErrorTest : public ::testing::Test {
 protected:
  LoadErrorTest() : resources_(kFixture, registry_) { app::register_engine(resources_, registry_); }
  eng::Registry registry_;
  eng::Resources resources_;
};

TEST_F(LoadErrorTest, EachBadAssetNamesItsFileAndPointer) {
  for (const Case& c : kCases) {
    eng::LoadError error;
    EXPECT_FALSE(resources_.load(c.kind, c.path, error)) << c.path;
    EXPECT_EQ(error.file, c.expected.file) << c.path;
    EXPECT_EQ(error.pointer, c.expected.pointer) << c.path;
    EXPECT_EQ(error.message, c.expected.message) << c.path;
    // A second load is answered from the failure kept, unchanged.
    eng::LoadError again;
    EXPECT_FALSE(resources_.load(c.kind, c.path, again));
    EXPECT_EQ(again, error) << c.path;
  }
}

// The trace's "where" and "message" are the value's own parts; validate prints its line.
TEST_F(LoadErrorTest, TheTraceAndValidateGetTheSameValue) {
  eng::World world;
  std::vector<std::pair<std::string, std::string>> traced;
  world.set_error_listener([&](std::string_view where, std::string_view message) {
    traced.emplace_back(std::string(where), std::string(message));
  });
  resources_.attach_world(&world);
  const std::vector<std::string> validated = app::validate_content(kFixture, "Scenes/Main");
  for (const Case& c : kCases) {
    traced.clear();
    EXPECT_FALSE(resources_.load(c.kind, c.path)) << c.path;
    ASSERT_EQ(traced.size(), 1u) << c.path;
    EXPECT_EQ(traced[0].first, c.expected.where()) << c.path;
    EXPECT_EQ(traced[0].second, c.expected.message) << c.path;
    // validate reads the files that are there
    if (std::filesystem::exists(kFixture / c.expected.file)) {
      EXPECT_NE(std::find(validated.begin(), validated.end(), c.expected.line()), validated.end())
          << c.expected.line() << "\nin:\n"
          << ::testing::PrintToString(validated);
    }
  }
}

// A skeleton whose part sprite is broken still loads; the problem is the skeleton file's, at the
// attachment, and carries the sprite's own report whole.
TEST_F(LoadErrorTest, ABrokenPartSpriteIsReportedAtItsAttachment) {
  eng::LoadError error;
  ASSERT_TRUE(resources_.load("skeleton", "skeletons/Gull", error)) << error.line();
  EXPECT_EQ(resources_.take_report(),
            std::vector<std::string>{
                "skeletons/Gull.json: /skins/default/s/x: sprite 'Sprites/BadColor' is missing (Sprites/BadColor.json: "
                "/shapes/0/color: expected a colour \"#rrggbb\" or \"#rrggbbaa\", found \"#zz\")"});
}

}  // namespace
