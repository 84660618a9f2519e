#pragma once
// One weapon launcher: launches a projectile from its muzzle along the muzzle's forward, at
// most fireRate a second. The projectile is a copy of the `projectile` template (a bare
// object without one) carrying a LauncherProjectile, given this launcher's speed, damage and
// lifetime; it also gets the owner's forward speed so it never lags behind a fast flyer.
// Its crosshair and HUD objects are shown by the controller while it is the current weapon
// and its flags are set.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/content.h"
#include "engine/kits/launcher_projectile.h"

namespace ih {

class LauncherProjectile;

class WeaponLauncher : public Component {
    IH_OBJECT(WeaponLauncher, Component)
public:
    static void Describe(TypeBuilder<WeaponLauncher>& t) {
        t.Field("projectile", &WeaponLauncher::projectile)
            .Field("fireRate", &WeaponLauncher::fireRate)
            .Field("speed", &WeaponLauncher::speed)
            .Field("damage", &WeaponLauncher::damage)
            .Field("lifetime", &WeaponLauncher::lifetime)
            .Field("muzzle", &WeaponLauncher::muzzle)
            .Field("crosshair", &WeaponLauncher::crosshair)
            .Field("hud", &WeaponLauncher::hud)
            .Field("showCrosshair", &WeaponLauncher::showCrosshair)
            .Field("showHud", &WeaponLauncher::showHud)
            .Op("Launch", &WeaponLauncher::Launch);
    }
    TemplateRef projectile;
    float fireRate = 4;  // per second
    float speed = 80;
    int32_t damage = 25;
    float lifetime = 4;
    Ref<Entity> muzzle;  // its own entity when empty
    Ref<Entity> crosshair, hud;
    bool showCrosshair = true, showHud = true;
    Ref<Entity> owner;  // projectiles pass through it; the launcher's root when empty

    // True when a projectile went off.
    bool Launch();
    bool ready() const;
    LauncherProjectile* lastProjectile() const { return last_.get(); }

private:
    double next_ = -1;
    Ref<LauncherProjectile> last_;
};

}  // namespace ih
