// Registers the render module with the data layer: the "sprite" asset kind (.json shapes, .png)
// and the SpriteRenderer, SortingGroup and Camera components with their authored fields.
#pragma once

namespace eng {

class Resources;
class Registry;

void register_render(Resources& resources, Registry& registry);

}  // namespace eng
