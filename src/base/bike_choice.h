#pragma once
// The bike chosen in the menu's carousel for the next gameplay session: an index into the
// session's motorbikes and flying bikes (PlayerStateManager::Selected_Bike_Index is this
// value). Kept here, below the menu and the player forms, so both reach it. Per run.
#include <cstdint>

namespace ironhawk {

struct BikeChoice {
    static inline int32_t index = 0;
};

}  // namespace ironhawk
