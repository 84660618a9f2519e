#pragma once
namespace ironhawk {
// Adds the ads and analytics components to the type registry. Safe to call more than once.
void RegisterServicesTypes();
}  // namespace ironhawk
