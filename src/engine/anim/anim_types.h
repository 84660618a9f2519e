#pragma once
namespace ih {
// Adds the animation types and enumerations to the type registry. Safe to call more than once.
void RegisterAnimTypes();
}  // namespace ih
