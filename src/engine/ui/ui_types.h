#pragma once
namespace ih {
// Registers the user-interface components, records and enumerations. Safe to call again.
void RegisterUiTypes();
}  // namespace ih
