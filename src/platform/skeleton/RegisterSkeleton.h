// Registers the skeleton module with the data layer: the "skeleton" asset kind (.json) and the
// SkeletonAnimation component with its authored fields.
#pragma once

namespace eng {

class Resources;
class Registry;

void register_skeleton(Resources& resources, Registry& registry);

}  // namespace eng
