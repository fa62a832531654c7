// The JSON Schema of the prefab format comes from the registry: every component type, every field
// with the schema of its C++ type, enumerations by name and number.
#include <gtest/gtest.h>

#include "platform/core/Component.h"
#include "platform/data/Json.h"
#include "platform/data/PrefabSchema.h"
#include "platform/data/Registry.h"

namespace {

enum class Mood : int { Calm, Angry };

// Has one field for each C++ type whose schema is checked below. Another field here also needs a
// registration in the test and its expected text among the cases.
struct Sample : eng::Component {
  int count = 0;
  float speed = 0;
  bool on = false;
  std::string label;
  Mood mood = Mood::Calm;
  std::vector<int> numbers;
  eng::Vec3 offset;
  eng::Ref<eng::Node> target;
};

}  // namespace

// The specialisation sits outside the unnamed namespace because a template must be specialised in
// a namespace that encloses it. A name's index is the enumerator's number: Calm is 0 and Angry is
// 1, hence the minimum 0 and maximum 1 in the schema of "mood".
template <>
struct eng::EnumNames<Mood> {
  static constexpr std::string_view names[] = {"Calm", "Angry"};
};

namespace {

TEST(PrefabSchemaTest, EveryRegisteredFieldHasTheSchemaOfItsType) {
  eng::Registry registry;
  registry.add<Sample>("Sample")
      .field("count", &Sample::count)
      .field("speed", &Sample::speed)
      .field("on", &Sample::on)
      .field("label", &Sample::label)
      .field("mood", &Sample::mood)
      .field("numbers", &Sample::numbers)
      .field("offset", &Sample::offset)
      .field("target", &Sample::target);
  const eng::Value schema = eng::prefab_schema(registry);
  const eng::Value* sample = schema.find("$defs")->find("component.Sample");
  ASSERT_NE(sample, nullptr);
  const eng::Value& fields = *sample->find("properties");
  struct Case {
    const char* field;
    const char* schema;
  };
  // The texts are compared whole, so member order and spacing count. "enabled" is expected
  // although the test registers no such field: a component gets it without asking.
  const Case cases[] = {
      {"count", R"({"type":"integer"})"},
      {"speed", R"({"type":"number"})"},
      {"on", R"({"type":"boolean"})"},
      {"label", R"({"type":"string"})"},
      {"mood", R"({"anyOf":[{"enum":["Calm","Angry"]},{"type":"integer","minimum":0,"maximum":1}]})"},
      {"numbers", R"({"type":"array","items":{"type":"integer"}})"},
      {"offset", R"({"$ref":"#/$defs/vec3"})"},
      {"target", R"({"$ref":"#/$defs/nodeRef"})"},
      {"enabled", R"({"type":"boolean"})"},
  };
  for (const auto& c : cases) {
    const eng::Value* field = fields.find(c.field);
    ASSERT_NE(field, nullptr) << c.field;
    EXPECT_EQ(eng::to_json(*field), c.schema) << c.field;
  }
  // A component is picked by its "type"; a node needs a name.
  EXPECT_NE(eng::to_json(*schema.find("$defs")->find("component")).find(R"("enum":["Sample"])"), std::string::npos);
  // The whole list is compared, so a second required member on a node would fail here.
  EXPECT_EQ(eng::to_json(*schema.find("$defs")->find("node")->find("required")), R"(["name"])");
}

}  // namespace
