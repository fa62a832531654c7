// The JSON Schema of the prefab format (scenes and levels): nodes, transforms, nested prefabs and
// every registered component with its fields, their types and enumerations, from the same registry
// the loader and `dravik validate` use.
#pragma once
#include "platform/core/Value.h"

namespace eng {

class Registry;

// A JSON Schema (draft 2020-12) document of a prefab file.
[[nodiscard]] Value prefab_schema(const Registry& registry);

}  // namespace eng
