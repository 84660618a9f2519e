#pragma once
// Registers the game's user-interface types (message system, panels, button effects).
namespace ironhawk {
void RegisterUiTypes();
}
