#pragma once
namespace ih {
// Adds the navigation components to the type registry. Safe to call more than once.
void RegisterNavTypes();
}  // namespace ih
