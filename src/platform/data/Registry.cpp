/*
 * Creates components by registered type name, lists those names, and words the refusal of a method
 * argument that does not convert.
 */
#include "platform/data/Registry.h"

#include "platform/data/Json.h"

namespace eng {

std::string refused_argument(std::string_view type, std::string_view method, const Value& arg,
                             const FieldContext& ctx) {
  std::string text = std::string(type) + "." + std::string(method) + ": the argument " + to_json(arg) + " does not fit";
  // Only the first codec error is quoted; without one the text ends at "does not fit".
  if (!ctx.errors().empty()) text += ": " + ctx.errors().front().message;
  return text;
}

std::unique_ptr<Component> Registry::create(std::string_view name) const {
  const TypeInfo* info = find(name);
  // Callers must test for null, as the prefab builder does before attaching.
  if (!info || !info->create) return nullptr;
  std::unique_ptr<Component> component = info->create();
  if (component) component->set_type(info);
  return component;
}

std::vector<std::string> Registry::type_names() const {
  std::vector<std::string> names;
  names.reserve(types_.size());
  for (const auto& [name, info] : types_) names.push_back(name);
  return names;  // the map keeps them sorted
}

}  // namespace eng
