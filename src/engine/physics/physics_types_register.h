#pragma once
namespace ih {
// Adds the physics components to the type registry. Safe to call more than once.
void RegisterPhysicsTypes();
}  // namespace ih
