#pragma once
namespace ih {
// Registers the core's own types with the type registry. Safe to call more than once.
void RegisterCoreTypes();
}  // namespace ih
