// The action components as level data writes them: every field under its authored name, the
// defaults of an omitted field, and stored values that name no curve or loop type refused with
// their place.
#include "ActionFixture.h"
#include "game/actions/BackGroundController.h"
#include "platform/data/Json.h"
#include "platform/skeleton/SkeletonAnimation.h"

namespace actions_test {
namespace {

using Quorvel::Dravik::ActionController;
using Quorvel::Dravik::ActionType;
using Quorvel::Dravik::AnimType;

// Both components come from one prefab: "Act" stores its fields under their authored names and
// "Other" leaves them out, so a name the loader no longer knows shows up as a wrong value here.
TEST_F(ActionTest, EveryAuthoredFieldLoadsUnderItsName) {
  Load("Authored");
  // Report() joins the lines the loader reported, so an empty string means nothing was refused
  // before the values are compared.
  EXPECT_EQ(Report(), "");
  const ActionController& a = At("Authored/Act");
  EXPECT_EQ(a.actionType, ActionType::Jump);
  EXPECT_EQ(a.newActionType, ActionType::Active);
  EXPECT_FLOAT_EQ(a.timeDelay, 0.25f);
  EXPECT_FLOAT_EQ(a.timeAction, 1.5f);
  EXPECT_FLOAT_EQ(a.valueFloatTo, 0.5f);
  EXPECT_TRUE(a.valueBoolTo);
  EXPECT_EQ(a.valueIntTo, -1);
  EXPECT_EQ(a.valueVectorTo, (eng::Vec3{1, 2, 3}));
  EXPECT_EQ(a.valueVectorTo2, (eng::Vec3{4, 5, 6}));
  EXPECT_EQ(a.valueVectorTo3, (eng::Vec3{7, 8, 9}));
  EXPECT_EQ(a.animType, AnimType::End);
  // References are compared by address: the field must resolve to the component inside this loaded
  // prefab, not merely to an equal one.
  EXPECT_EQ(a.animationGO.get(), &At<eng::SkeletonAnimation>("Authored/Hero"));
  EXPECT_EQ(a.nameAnim, "Walk");
  EXPECT_TRUE(a.HaveAnimTrack1);
  EXPECT_EQ(a.nameAnimTrack1, "Wave");
  EXPECT_EQ(a.nameSkin, "Red");
  EXPECT_TRUE(a.isSetMixForAnim);
  EXPECT_FLOAT_EQ(a.valueAnimMix, 0.4f);
  EXPECT_FLOAT_EQ(a.timeScaleAnim, 2.0f);
  EXPECT_FLOAT_EQ(a.jumpPower, 3.0f);
  EXPECT_EQ(a.numJump, 2);
  // ASSERT rather than EXPECT, since the next lines index the list. The second entry is an empty
  // reference that still keeps its place, so the size stays 2.
  ASSERT_EQ(a.goTarget.size(), 2u);
  EXPECT_EQ(a.goTarget[0].get(), &NodeAt("Authored/Hero"));
  EXPECT_FALSE(a.goTarget[1]);
  EXPECT_EQ(a.easeType.value, eng::Ease::OutBack);
  EXPECT_EQ(a.LstSprite.size(), 1u);
  EXPECT_TRUE(a.currentCamera);
  EXPECT_FLOAT_EQ(a.timeDuration, 0.75f);
  EXPECT_EQ(a.countLoop, -1);
  EXPECT_EQ(a.loopType.value, eng::LoopType::Yoyo);
  EXPECT_EQ(a.vibrato, 12);
  EXPECT_EQ(a.randomness, 45);
  EXPECT_EQ(a.goCamera.get(), &NodeAt("Authored/Hero"));
  EXPECT_EQ(a.CallBackEvent.calls().size(), 1u);
  EXPECT_EQ(a.targetAction.get(), &At("Authored/Other"));
  // A null clip has to end the test here, because the next line reads through it.
  ASSERT_TRUE(a.audioClip);
  EXPECT_EQ(a.audioClip->name, "Beep");
  EXPECT_NE(NodeAt("Authored").get_component<Quorvel::Dravik::BackGroundController>(), nullptr);

  // Omitted fields keep the authored defaults.
  const ActionController& d = At("Authored/Other");
  EXPECT_EQ(d.actionType, ActionType::Anim);
  EXPECT_EQ(d.newActionType, ActionType::None);
  // Act stores other values for these fields (mix 0.4, time scale 2, vibrato 12), so a value
  // shared between the two components would fail here.
  EXPECT_FLOAT_EQ(d.valueAnimMix, 0.2f);
  EXPECT_FLOAT_EQ(d.timeScaleAnim, 1.0f);
  EXPECT_EQ(d.easeType.value, eng::Ease::Linear);
  EXPECT_EQ(d.countLoop, 1);
  EXPECT_EQ(d.vibrato, 50);
  EXPECT_EQ(d.loopType.value, eng::LoopType::Restart);
}

TEST_F(ActionTest, AStoredValueThatNamesNoCurveOrLoopTypeIsRefusedWithItsPlace) {
  struct Case {
    const char* field;
    const char* value;
  };
  // Each value is pasted into the JSON as it stands, so a case needs its own quotes to be a
  // string; 38 and 3 arrive as numbers.
  const Case cases[] = {{"easeType", "38"}, {"easeType", "\"Wobbly\""}, {"loopType", "3"}, {"actionType", "\"Dance\""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    // The raw string stops just after the opening quote of the field name. The first case gives
    // {"name": "Bad", "components": [{"type": "ActionController", "easeType": 38}]}.
    const std::string json = std::string(R"({"name": "Bad", "components": [{"type": "ActionController", ")") + c.field +
                             "\": " + c.value + "}]}";
    eng::Prefab prefab;
    prefab.file = "Bad.json";
    prefab.root = *eng::parse_json(json);
    EXPECT_EQ(resources_.instantiate(prefab, world_), nullptr);
    const std::string report = Report();
    // The place is the path of the component in the prefab plus the field, such as
    // /components/0/easeType; the wording around it is left open.
    EXPECT_NE(report.find(std::string("/components/0/") + c.field), std::string::npos) << report;
  }
}

}  // namespace
}  // namespace actions_test
