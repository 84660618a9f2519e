#pragma once
// What the state hash (engine/runtime/state_hash.h) adds beyond entities, transforms and the
// reflected health fields: bodies' velocities, navigation agents' targets, and the health
// values that game types keep outside their reflected fields.
namespace ih {

// Idempotent; part of RegisterAllTypes.
void RegisterStateProbes();

}  // namespace ih
