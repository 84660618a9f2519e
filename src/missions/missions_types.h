#pragma once
namespace ironhawk {
// Adds the missions' components and enumerations to the type registry. Safe to call again.
void RegisterMissionsTypes();
}  // namespace ironhawk
