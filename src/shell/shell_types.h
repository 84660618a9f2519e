#pragma once
namespace ironhawk {
// Adds the shell's components and enumerations to the type registry. Safe to call again.
void RegisterShellTypes();
}  // namespace ironhawk
