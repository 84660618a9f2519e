#pragma once
// The gun turret below an armed truck of the convoy (TruckScripts): it fires every 2 s within
// its truck's range, tilts within -10..10, rests facing the world point (0, 0, 1) and falls
// silent once its truck is dead. Set up each time it is switched on.
#include "enemies/enemy_gun.h"
#include "missions/truck_scripts.h"

namespace ironhawk {

class TruckWeapon : public EnemyGun {
    IH_OBJECT(TruckWeapon, EnemyGun)
public:
    static void Describe(ih::TypeBuilder<TruckWeapon>& t) { t.Field("layerMask", &TruckWeapon::layermask); }
    ih::Ref<TruckScripts> truck;  // its truck: found on its object or the nearest ancestor

    void OnEnable() override;

protected:
    // A turret without a truck stays silent.
    bool Dead() const override { return !truck || truck->isDead; }
    ih::AudioClip* FiringClip(const SoundManager& sm) const override;
};

}  // namespace ironhawk
