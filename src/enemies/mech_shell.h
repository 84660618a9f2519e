#pragma once
// The mechs' projectile. It turns toward the player form in play when it starts (a volley is
// aimed, the spawn points only say where it leaves from), then flies `speed` along its forward
// each physics step, casting the line it covers. A player form on that line is hurt as the
// enemies' shots hurt it; anything else just stops it. Unspent, it is gone after `lifetime`.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/entity.h"
#include "engine/kits/shooter_damage.h"

namespace ironhawk {

class MechShell : public ih::Component {
    IH_OBJECT(MechShell, ih::Component)
public:
    static void Describe(ih::TypeBuilder<MechShell>& t) {
        t.Field("speed", &MechShell::speed)
            .Field("damage", &MechShell::damage)
            .Field("lifetime", &MechShell::lifetime)
            .Field("aimAtPlayer", &MechShell::aimAtPlayer);
    }
    float speed = 30;
    int32_t damage = 20;
    float lifetime = 3;
    bool aimAtPlayer = true;

    void OnStart() override;
    void OnPhysicsStep() override;

private:
    void Spend();
    double bornAt_ = 0;
    bool spent_ = false;
};

}  // namespace ironhawk
