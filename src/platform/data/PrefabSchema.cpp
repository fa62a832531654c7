/*
 * Turns the prefab format into one JSON Schema document, built as a Value tree. Small helpers make
 * the recurring pieces, and prefab_schema collects named definitions in a list that becomes
 * "$defs". Definitions point to each other by name instead of being copied in, so a node can
 * contain nodes and the order of adding them does not matter to a reference. The fixed shapes come
 * first, then one definition for each registered component type, taken from the registry's field
 * schemas, and the document itself refers to "node".
 */
#include "platform/data/PrefabSchema.h"

#include <string>

#include "platform/data/Registry.h"

namespace eng {

namespace {

Value type_is(const char* type) { return Value::object({{"type", Value(type)}}); }
// The name must match a key put into defs below; nothing here checks it.
Value ref_to(const std::string& name) { return Value::object({{"$ref", Value("#/$defs/" + name)}}); }

// Both bounds are inclusive: numbers(2, 3) accepts [1, 2] and [1, 2, 3] but refuses [1] and [1, 2,
// 3, 4].
Value numbers(int min, int max) {
  return Value::object({{"type", Value("array")},
                        {"items", type_is("number")},
                        {"minItems", Value(std::int64_t{min})},
                        {"maxItems", Value(std::int64_t{max})}});
}

// No member is required, so {"y": 2} fits a vec3, and so does {}; a key outside the list is
// refused.
Value members_of(std::initializer_list<const char*> names, const char* type) {
  Value::Object properties;
  for (const char* n : names) properties.emplace_back(n, type_is(type));
  return Value::object({{"type", Value("object")},
                        {"properties", Value(std::move(properties))},
                        {"additionalProperties", Value(false)}});
}

Value any_of(Value a, Value b) { return Value::object({{"anyOf", Value::array({std::move(a), std::move(b)})}}); }

// What a node and a nested prefab's overrides share.
Value::Object common_node_members() {
  // Nothing is marked required here, because the two users differ: a node must have "name", a
  // nested prefab must have "prefab".
  return {{"name", type_is("string")},
          {"active", type_is("boolean")},
          {"tag", type_is("string")},
          {"layer", type_is("integer")},
          {"transform", ref_to("transform")}};
}

}  // namespace

Value prefab_schema(const Registry& registry) {
  Value::Object defs;

  Value::Object node = common_node_members();
  node.emplace_back("components", Value::object({{"type", Value("array")}, {"items", ref_to("component")}}));
  // A child cannot fit both shapes: "nestedPrefab" requires "prefab", which "node" refuses as an
  // additional property. A child with both "prefab" and "children" fits neither.
  node.emplace_back(
      "children", Value::object({{"type", Value("array")}, {"items", any_of(ref_to("node"), ref_to("nestedPrefab"))}}));
  defs.emplace_back("node", Value::object({{"type", Value("object")},
                                           {"properties", Value(std::move(node))},
                                           {"required", Value::array({Value("name")})},
                                           {"additionalProperties", Value(false)}}));
  Value::Object nested = common_node_members();
  nested.emplace_back("prefab", Value::object({{"type", Value("string")}, {"description", Value("a prefab path")}}));
  defs.emplace_back("nestedPrefab", Value::object({{"type", Value("object")},
                                                   {"properties", Value(std::move(nested))},
                                                   {"required", Value::array({Value("prefab")})},
                                                   {"additionalProperties", Value(false)}}));
  defs.emplace_back("transform", Value::object({{"type", Value("object")},
                                                {"properties", Value::object({{"position", ref_to("vec3")},
                                                                              {"rotation", ref_to("vec3")},
                                                                              {"scale", ref_to("vec3")}})},
                                                {"additionalProperties", Value(false)}}));
  defs.emplace_back("vec2", any_of(numbers(2, 2), members_of({"x", "y"}, "number")));
  // Two numbers are enough here, so [10, 20] is accepted without a z, while vec2 takes exactly
  // two.
  defs.emplace_back("vec3", any_of(numbers(2, 3), members_of({"x", "y", "z"}, "number")));
  // The string form needs six or eight hex digits after the "#": "#ff8000" and "#ff800080" match,
  // "#fff" does not. The number forms have no range limit.
  defs.emplace_back(
      "color",
      Value::object(
          {{"anyOf", Value::array({numbers(3, 4), members_of({"r", "g", "b", "a"}, "number"),
                                   Value::object({{"type", Value("string")},
                                                  {"pattern", Value("^#[0-9a-fA-F]{6}([0-9a-fA-F]{2})?$")}})})}}));
  // "properties" and "required" constrain only objects, so null passes both reference definitions,
  // while {} fails for lack of "node".
  const Value null_or_object = Value::array({Value("object"), Value("null")});
  defs.emplace_back("nodeRef", Value::object({{"type", null_or_object},
                                              {"properties", Value::object({{"node", type_is("string")}})},
                                              {"required", Value::array({Value("node")})},
                                              {"additionalProperties", Value(false)}}));
  defs.emplace_back(
      "componentRef",
      Value::object({{"type", null_or_object},
                     {"properties", Value::object({{"node", type_is("string")}, {"component", type_is("string")}})},
                     {"required", Value::array({Value("node")})},
                     {"additionalProperties", Value(false)}}));
  // The empty schema for "arg" accepts any value, and "arg" may be left out. Whether it suits the
  // method's parameter is decided by the codec when the method is called.
  defs.emplace_back(
      "callbacks",
      Value::object(
          {{"type", Value("array")},
           {"items", Value::object({{"type", Value("object")},
                                    {"properties", Value::object({{"node", type_is("string")},
                                                                  {"component", type_is("string")},
                                                                  {"method", type_is("string")},
                                                                  {"arg", Value(Value::Object{})}})},
                                    {"required", Value::array({Value("node"), Value("component"), Value("method")})},
                                    {"additionalProperties", Value(false)}})}}));

  // One definition a component type; "component" picks it by "type".
  Value::Array type_names, by_type;
  // The names come sorted, which keeps the order of the definitions independent of the order of
  // registration.
  for (const auto& name : registry.type_names()) {
    const TypeInfo* info = registry.find(name);
    if (!info) continue;
    Value::Object properties = {{"type", Value::object({{"const", Value(name)}})}, {"enabled", type_is("boolean")}};
    Value::Array required;
    for (const auto& field : info->fields) {
      if (field.name != "type") properties.emplace_back(field.name, field.schema);  // "type" names the component
      // "required" demands only that the key is present; whether null is accepted depends on the
      // field's own schema.
      if (field.required) required.emplace_back(field.name);
    }
    // The prefix keeps type names apart from the fixed definitions: a type called "node" becomes
    // "component.node".
    const std::string def = "component." + name;
    Value::Object definition = {{"type", Value("object")},
                                {"properties", Value(std::move(properties))},
                                {"additionalProperties", Value(false)}};
    if (!required.empty()) definition.emplace_back("required", Value(std::move(required)));
    defs.emplace_back(def, Value(std::move(definition)));
    type_names.emplace_back(name);
    // An object without "type" passes this "if", since "properties" ignores absent keys; the
    // "required" in "component" refuses it anyway.
    by_type.push_back(Value::object(
        {{"if", Value::object({{"properties", Value::object({{"type", Value::object({{"const", Value(name)}})}})}})},
         {"then", ref_to(def)}}));
  }
  // The enum is what refuses an unregistered type: such a name matches no "if", so "allOf" alone
  // would let it through.
  defs.emplace_back(
      "component",
      Value::object({{"type", Value("object")},
                     {"properties", Value::object({{"type", Value::object({{"enum", Value(std::move(type_names))}})}})},
                     {"required", Value::array({Value("type")})},
                     {"allOf", Value(std::move(by_type))}}));

  return Value::object({{"$schema", Value("https://json-schema.org/draft/2020-12/schema")},
                        {"title", Value("Dravik prefab (scene or level)")},
                        {"$ref", Value("#/$defs/node")},
                        {"$defs", Value(std::move(defs))}});
}

}  // namespace eng
