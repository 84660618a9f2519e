#pragma once
// A gun turret below a battleship (BoatScript): it fires within its ship's range, tilts within
// minX..maxX, rests facing the world point (0, 0, 1) and falls silent once its ship is dead.
// Set up each time it is switched on.
#include "enemies/boat_script.h"
#include "enemies/enemy_gun.h"

namespace ironhawk {

class BattleShipWeapon : public EnemyGun {
    IH_OBJECT(BattleShipWeapon, EnemyGun)
public:
    static void Describe(ih::TypeBuilder<BattleShipWeapon>& t) {
        t.Field("maxX", &BattleShipWeapon::maxX)
            .Field("minX", &BattleShipWeapon::minX)
            .Field("layerMask", &BattleShipWeapon::layermask);
    }
    ih::Ref<BoatScript> boat;  // its ship: found on its object or the nearest ancestor
    float maxX = 10, minX = -10;  // tilt limits, degrees

    void OnEnable() override;

protected:
    // A turret without a ship stays silent.
    bool Dead() const override { return !boat || boat->isDead; }
    float MinTilt() const override { return minX; }
    float MaxTilt() const override { return maxX; }
    ih::AudioClip* FiringClip(const SoundManager& sm) const override;
};

}  // namespace ironhawk
