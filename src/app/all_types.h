#pragma once
namespace ironhawk {
// Registers every type of the engine and of the game with the type registry, once per process
// (later calls do nothing): what content files may name.
void RegisterAllTypes();
}  // namespace ironhawk
