#pragma once
namespace ironhawk {
// Adds the tutorial components to the type registry. Safe to call more than once.
void RegisterTutorialsTypes();
}  // namespace ironhawk
