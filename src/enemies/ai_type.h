#pragma once
// The patrol guard's modes and animation states.
#include <cstdint>

namespace ironhawk {

// A patrol guard walks its route and fires when the player comes close; a stationary-attack
// guard stands and fires; a stationary guard only turns to face the player.
enum class AIType : int32_t { patrol = 0, stationary = 1, stationaryAttack = 2 };

enum class EnemyState : int32_t { partol = 0, shoot = 1, idle = 2, hit = 3, dead = 4 };

}  // namespace ironhawk
