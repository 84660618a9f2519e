#pragma once
// Casts that pass through the shooter's own colliders, and who a hit belongs to. Shared by
// the shooter kit's gun and the launcher's projectiles.
#include <optional>

#include "engine/core/math.h"
#include "engine/physics/scene_queries.h"

namespace ih {

class Entity;
class World;

// True when e is `root` or below it.
bool IsUnder(const Entity* e, const Entity* root);
// The top of e's hierarchy.
Entity* RootOf(Entity* e);
// The object a hit is on: the entity of the collider's body, else the collider's own entity.
Entity* HitObject(const RaycastHit& h);

// The nearest hit on from..to whose collider is not on `ignore` or below it (null: none
// ignored). Trigger colliders are left out.
std::optional<RaycastHit> LinecastIgnoring(World& w, const Vec3& from, const Vec3& to,
                                           const Entity* ignore,
                                           uint32_t layerMask = LayerMask::kDefault);

}  // namespace ih
