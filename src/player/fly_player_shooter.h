#pragma once
// A fire button adapter for a weapon launcher on a flying form: while held, it launches the
// chosen weapon every frame (the launcher keeps its own rate of fire).
#include "engine/core/component.h"
#include "engine/kits/launcher_controller.h"

namespace ironhawk {

class FlyPlayerShooter : public ih::Component {
    IH_OBJECT(FlyPlayerShooter, ih::Component)
public:
    static void Describe(ih::TypeBuilder<FlyPlayerShooter>& t) {
        t.Field("weapon", &FlyPlayerShooter::weapon)
            .Field("index", &FlyPlayerShooter::index)
            .Op("StartShooting", &FlyPlayerShooter::StartShooting)
            .Op("StopShooting", &FlyPlayerShooter::StopShooting);
    }
    ih::Ref<ih::LauncherController> weapon;
    bool shooting = false;
    int32_t index = 0;

    void StartShooting(int32_t weaponIndex) {
        shooting = true;
        index = weaponIndex;
    }
    void StopShooting() { shooting = false; }

    void OnStart() override {
        if (!weapon) weapon = GetComponent<ih::LauncherController>();
    }
    void OnFrame() override {
        if (shooting)
            if (ih::LauncherController* w = weapon.get()) w->LaunchWeapon(index);
    }
    void OnDisable() override { shooting = false; }
};

}  // namespace ironhawk
