#pragma once
namespace ironhawk {
// Registers the game's selection and interface widgets. Safe to call again.
void RegisterUiTypes();
}  // namespace ironhawk
