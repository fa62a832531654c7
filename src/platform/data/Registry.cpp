#include "platform/data/Registry.h"

namespace eng {

std::unique_ptr<Component> Registry::create(std::string_view name) const {
  const TypeInfo* info = find(name);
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
