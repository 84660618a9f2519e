/*
 * Registers the rigid body component and the box, sphere and capsule collider components with the
 * type registry.
 */
#include "engine/physics/physics_types_register.h"

#include "engine/physics/colliders.h"
#include "engine/physics/rigidbody.h"

namespace ih {

void RegisterPhysicsTypes() {
    Types().Add<Rigidbody>();
    Types().Add<BoxCollider>();
    Types().Add<SphereCollider>();
    Types().Add<CapsuleCollider>();
}

}  // namespace ih
