#pragma once
namespace ironhawk {
// Adds the robot's combat effects, the bullet effects, the explosions and the timed
// behaviours to the type registry.
void RegisterCombatTypes();
}  // namespace ironhawk
