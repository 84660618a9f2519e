#pragma once
namespace ih {
// Adds the video types to the type registry. Safe to call more than once.
void RegisterVideoTypes();
}  // namespace ih
