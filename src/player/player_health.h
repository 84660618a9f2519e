#pragma once
// Plain health records: the eagle holds a PlayerHealth, the mech a Health. Whoever holds one
// fills it when its scene starts running.
#include <cstdint>

#include "engine/core/reflection.h"

namespace ironhawk {

struct PlayerHealth {
    IH_RECORD(PlayerHealth)
    static void Describe(ih::TypeBuilder<PlayerHealth>& t) {
        t.Field("totalHealth", &PlayerHealth::totalHealth)
            .Field("currentHealth", &PlayerHealth::currentHealth);
    }
    int32_t totalHealth = 0;
    int32_t currentHealth = 0;
};

struct Health {
    IH_RECORD(Health)
    static void Describe(ih::TypeBuilder<Health>& t) {
        t.Field("totalHealth", &Health::totalHealth).Field("currentHealth", &Health::currentHealth);
    }
    int32_t totalHealth = 0;
    int32_t currentHealth = 0;
};

}  // namespace ironhawk
