#pragma once
namespace ironhawk {
// Adds the enemies' components, data assets and enumerations to the type registry. Safe to
// call again.
void RegisterEnemiesTypes();
}  // namespace ironhawk
