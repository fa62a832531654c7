/*
 * Checks the stored JSON of the user and level records and the settings layer that loads them from
 * preferences. The plain tests write records and read sound and damaged texts back. The fixture
 * tests follow a load through the store: a sound text stays exactly as it was, while a damaged one
 * is copied to a separate key, replaced by a repaired record and reported in the trace.
 */
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "StateFixture.h"
#include "game/state/RecordJson.h"
#include "game/state/SectionSettings.h"

namespace {

using Quorvel::Dravik::LevelData;
using Quorvel::Dravik::ReadRecord;
using Quorvel::Dravik::SectionSettings;
using Quorvel::Dravik::ToJson;
using Quorvel::Dravik::UserData;
using state_test::StateFixture;

}  // namespace

// Comparison and printing for the assertions; they live beside the type so lookup finds them.
namespace Quorvel::Dravik {
// Compares each of the six members. One added to LevelData has to be added here too, or the tests
// below would not notice a wrong value in it.
bool operator==(const LevelData& a, const LevelData& b) {
  return a.LastProcessing == b.LastProcessing && a.Current == b.Current && a.LastWin == b.LastWin &&
         a.Count == b.Count && a.MaxStageIndex == b.MaxStageIndex && a.playedStageIndex == b.playedStageIndex;
}

// Lets a failed comparison print both records in their stored form, with member names.
std::ostream& operator<<(std::ostream& os, const LevelData& d) { return os << ToJson(d); }
}  // namespace Quorvel::Dravik

namespace {

TEST(StoredForm, RecordsAreCompactWithMembersInFieldOrder) {
  EXPECT_EQ(ToJson(UserData{}), R"({"failCount":0,"appOpenCount":0})");
  LevelData fresh;
  // Count is 0 in a default record, so the configured 40 has to be filled in.
  fresh.Count = 40;
  EXPECT_EQ(ToJson(fresh),
            R"({"LastProcessing":0,"Current":0,"LastWin":-1,"Count":40,"MaxStageIndex":0,"playedStageIndex":0})");
  // All six values differ, so two members swapped in writing or reading would show.
  const LevelData played{7, 6, 5, 40, 82, 83};
  EXPECT_EQ(ToJson(played),
            R"({"LastProcessing":7,"Current":6,"LastWin":5,"Count":40,"MaxStageIndex":82,"playedStageIndex":83})");

  LevelData back;
  EXPECT_TRUE(ReadRecord(ToJson(played), back).sound());
  EXPECT_EQ(back, played);
  UserData user;
  EXPECT_TRUE(ReadRecord(R"({"failCount":3,"appOpenCount":9})", user).sound());
  EXPECT_EQ(user.failCount, 3);
  EXPECT_EQ(user.appOpenCount, 9);
}

// One text and the result of reading it over a fresh record. The expected values follow the stored
// member order from LastProcessing to playedStageIndex, so {12, 0, -1, 0, 0, 0} means that only
// the first member was kept.
struct DamagedCase {
  const char* name;
  const char* text;
  LevelData expected;  // what is read over a fresh record
  // Missing and extra members still count as sound. A cut text, a wrong type or a number beyond 32
  // bits does not. 7.0 and 4e1 are accepted as the whole numbers 7 and 40, while 2.5 is refused.
  bool sound;
};

// A fresh record is {0, 0, -1, 0, 0, 0}.
const DamagedCase kCases[] = {
    {"truncated after a complete member",
     R"({"LastProcessing":12,"Current":11,"LastWin":10,"Count":40,"MaxStageIndex":1)",
     {12, 11, 10, 40, 0, 0},
     false},
    {"truncated inside a number", R"({"LastProcessing":12,"Current":1)", {12, 0, -1, 0, 0, 0}, false},
    {"truncated inside a name", R"({"LastProcessing":12,"Curr)", {12, 0, -1, 0, 0, 0}, false},
    {"garbage after the object",
     R"({"LastProcessing":3,"Current":2,"LastWin":1,"Count":40,"MaxStageIndex":0,"playedStageIndex":0}xx)",
     {3, 2, 1, 40, 0, 0},
     false},
    {"wrong types keep defaults",
     R"({"LastProcessing":"12","Current":3,"LastWin":true,"Count":40,"MaxStageIndex":2.5,"playedStageIndex":null})",
     {0, 3, -1, 40, 0, 0},
     false},
    {"out of 32-bit range",
     R"({"LastProcessing":4294967296,"Current":1,"LastWin":0,"Count":40,"MaxStageIndex":0,"playedStageIndex":0})",
     {0, 1, 0, 40, 0, 0},
     false},
    {"members an older version did not write keep their defaults quietly",
     R"({"LastProcessing":7,"Current":7})",
     {7, 7, -1, 0, 0, 0},
     true},
    {"an empty object is a record of defaults", "{}", {0, 0, -1, 0, 0, 0}, true},
    {"not an object", R"([7,7,6])", {0, 0, -1, 0, 0, 0}, false},
    {"a bare number", "42", {0, 0, -1, 0, 0, 0}, false},
    {"empty text", "", {0, 0, -1, 0, 0, 0}, false},
    {"extra members are not an error",
     R"({"LastProcessing":7,"Current":6,"LastWin":5,"Count":40,"MaxStageIndex":0,"playedStageIndex":0,"Stars":[1,2]})",
     {7, 6, 5, 40, 0, 0},
     true},
    {"members in another order and whitespace",
     "{ \"Count\" : 40,\n \"LastWin\":5, \"Current\":6, \"LastProcessing\":7, "
     "\"playedStageIndex\":1, \"MaxStageIndex\":2 }",
     {7, 6, 5, 40, 2, 1},
     true},
    {"whole numbers written with a fraction",
     R"({"LastProcessing":7.0,"Current":6,"LastWin":5,"Count":4e1,"MaxStageIndex":0,"playedStageIndex":0})",
     {7, 6, 5, 40, 0, 0},
     true},
};

// A number that runs into the end of a cut text is dropped, since more digits may have followed: a
// final 1 could have been the start of 11. A number with a comma after it is complete and is kept.
TEST(StoredForm, DamagedTextsKeepWhatCanBeRead) {
  for (const DamagedCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // A new record for each case, so a member that was not read shows its default and not the
    // value from the case before.
    LevelData read;
    const auto report = ReadRecord(c.text, read);
    EXPECT_EQ(read, c.expected);
    EXPECT_EQ(report.sound(), c.sound);
    for (const auto& p : report.problems) EXPECT_EQ(p.front(), '/') << p;  // each problem names its place
  }
}

TEST(StoredForm, UserRecordMissingMemberKeepsTheOtherQuietly) {
  UserData user;
  const auto report = ReadRecord(R"({"appOpenCount":12})", user);
  EXPECT_TRUE(report.sound()) << report.problems.front();
  EXPECT_EQ(user.appOpenCount, 12);
  EXPECT_EQ(user.failCount, 0);
}

using SettingsTest = StateFixture;

TEST_F(SettingsTest, FirstRunReadsTheDefaults) {
  // The fixture opens the store without building a scene, so no manager has written the records
  // yet.
  EXPECT_FALSE(SectionSettings::HasUserData(world()));
  EXPECT_FALSE(SectionSettings::HasLevelData(world()));
  EXPECT_EQ(SectionSettings::UserData(world()), "");
  EXPECT_TRUE(SectionSettings::SoundEnable(world()));
  EXPECT_TRUE(SectionSettings::MusicEnable(world()));
  EXPECT_FALSE(SectionSettings::HasRate(world()));
  EXPECT_FALSE(SectionSettings::HasWatchedStory(world(), 0));
  EXPECT_FLOAT_EQ(SectionSettings::OptionPosY(world()), 180.0f);
  EXPECT_EQ(SectionSettings::CurrentLanguage(world()), "English");
}

TEST_F(SettingsTest, SwitchesAreIntsAndOnlyOneReadsTrue) {
  SectionSettings::SetSoundEnable(world(), false);
  SectionSettings::SetHasRate(world(), true);
  SectionSettings::SetWatchedStory(world(), 0);
  SectionSettings::SetOptionPosY(world(), 260.5f);
  // The fallback of -1 tells a stored 0 from a key that was never written.
  EXPECT_EQ(prefs().get_int("SoundEnable", -1), 0);
  EXPECT_EQ(prefs().get_int("RateKey", -1), 1);
  // The story's number is part of the key, so marking story 0 leaves story 1 unwatched.
  EXPECT_EQ(prefs().get_int("StoryIntro_0", -1), 1);
  EXPECT_TRUE(SectionSettings::HasWatchedStory(world(), 0));
  EXPECT_FALSE(SectionSettings::HasWatchedStory(world(), 1));
  EXPECT_FLOAT_EQ(prefs().get_float("OptionPosY"), 260.5f);

  // The default for music is on, so the false below comes from the stored 2: any value but 1 reads
  // as off.
  prefs().set_int("MusicEnable", 2);
  EXPECT_FALSE(SectionSettings::MusicEnable(world()));
}

TEST_F(SettingsTest, DamagedRecordIsKeptAsideBeforeTheRepairReplacesIt) {
  // Cut inside the fourth member's name, after three complete members.
  const std::string damaged = R"({"LastProcessing":12,"Current":11,"LastWin":10,"Cou)";
  prefs().set_string("DataLevelNormal", damaged);

  LevelData read;
  // False reports the damage, but the record passed in still holds everything that could be read.
  EXPECT_FALSE(SectionSettings::LoadLevelData(world(), read));
  EXPECT_EQ(read.LastProcessing, 12);
  EXPECT_EQ(read.Current, 11);
  EXPECT_EQ(read.LastWin, 10);
  EXPECT_EQ(prefs().get_string("DataLevelNormal.unreadable"), damaged);
  EXPECT_EQ(prefs().get_string("DataLevelNormal"), ToJson(read));  // repaired, readable next time

  const auto errors = tracer_.of("error");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].find("where")->as_string(), "preference DataLevelNormal");
  // The message names the key of the kept copy, so the original text can be found.
  EXPECT_NE(errors[0].find("message")->as_string().find("DataLevelNormal.unreadable"), std::string::npos);

  // A later damage never overwrites the earlier kept copy.
  prefs().set_string("DataLevelNormal", "{\"LastProcessing\":");
  LevelData again;
  EXPECT_FALSE(SectionSettings::LoadLevelData(world(), again));
  EXPECT_EQ(prefs().get_string("DataLevelNormal.unreadable"), damaged);
  // The first copy has no number and the second ends in -2. The next line asks which key a third
  // copy would get, and the answer is the first one still free.
  EXPECT_EQ(prefs().get_string("DataLevelNormal.unreadable-2"), "{\"LastProcessing\":");
  EXPECT_EQ(SectionSettings::UnreadableKeyFor(world(), "DataLevelNormal"), "DataLevelNormal.unreadable-3");
}

TEST_F(SettingsTest, SoundRecordIsLeftAlone) {
  // The extra member is the telling part: writing the record out again would lose it, as the
  // stored form has only the two known members.
  const std::string stored = R"({"failCount":2,"appOpenCount":5,"later":true})";
  prefs().set_string("Data", stored);
  UserData read;
  EXPECT_TRUE(SectionSettings::LoadUserData(world(), read));
  EXPECT_EQ(read.appOpenCount, 5);
  EXPECT_EQ(prefs().get_string("Data"), stored);
  EXPECT_FALSE(prefs().has_key("Data.unreadable"));
  EXPECT_TRUE(tracer_.of("error").empty());
}

TEST_F(SettingsTest, RecordOfAnOlderVersionIsReadQuietly) {
  prefs().set_string("Data", R"({"failCount":2})");
  UserData read;
  EXPECT_TRUE(SectionSettings::LoadUserData(world(), read));
  EXPECT_EQ(read.failCount, 2);
  EXPECT_EQ(read.appOpenCount, 0);
  // The missing counter is not filled in by loading; the stored text stays as it was.
  EXPECT_EQ(prefs().get_string("Data"), R"({"failCount":2})");
  EXPECT_FALSE(prefs().has_key("Data.unreadable"));
  EXPECT_TRUE(tracer_.of("error").empty());
}

TEST_F(SettingsTest, RecordStoredAsANumberIsKeptAsideAsANumber) {
  // The key normally holds text, so an integer there is damage of another kind: the value has the
  // wrong type.
  prefs().set_int("Data", 7);
  UserData read;
  EXPECT_FALSE(SectionSettings::LoadUserData(world(), read));
  const auto kept = prefs().get("Data.unreadable");
  ASSERT_TRUE(kept.has_value());
  // std::get throws if the copy is of another type, so this also checks that the number was not
  // turned into text.
  EXPECT_EQ(std::get<std::int32_t>(*kept), 7);
  // Nothing can be recovered from a bare number, so the repaired record consists of defaults.
  EXPECT_EQ(prefs().get_string("Data"), R"({"failCount":0,"appOpenCount":0})");
}

}  // namespace
