#pragma once
namespace ironhawk {
// Registers the game's interface types: the selection carousels, the message system, panels
// and button effects. Safe to call again.
void RegisterUiTypes();
}  // namespace ironhawk
