#pragma once
namespace ironhawk {
// Adds the components and enumerations every game folder shares (the sound player, the stored
// level progress, the menu's level choice) to the type registry. Safe to call again.
void RegisterBaseTypes();
}  // namespace ironhawk
