#pragma once
namespace ironhawk {
// Adds the player's components and enumerations to the type registry. Safe to call again.
void RegisterPlayerTypes();
}  // namespace ironhawk
