#pragma once
// The bake's input from a world: every static collider (no body up its hierarchy) that is
// enabled on an active entity and is not a trigger. Walkable ones are ground (roads, roofs),
// the rest obstacles. Boxes go in as boxes; spheres and capsules as closed low-poly meshes.
#include "engine/nav/nav_geometry.h"

namespace ih {

class World;

// Appends to `out`; returns the number of colliders taken.
int GatherNavGeometry(World& world, NavGeometry& out);

}  // namespace ih
