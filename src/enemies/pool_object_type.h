#pragma once
#include <cstdint>

namespace ironhawk {

// What a pooled object is; only enemies and bullets have a pool.
enum class PoolObjectType : int32_t { enemy = 0, truck = 1, particle = 2, bullet = 3, etc = 4 };

}  // namespace ironhawk
