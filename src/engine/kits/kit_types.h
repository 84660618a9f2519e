#pragma once
namespace ih {
// Adds the kits' components (shooter, launcher, car, bike, cameras, minimap, joystick) and
// enumerations to the type registry. Safe to call more than once.
void RegisterKitTypes();
}  // namespace ih
