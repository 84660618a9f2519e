/*
 * Launch spaces the shots, creates the projectile at the muzzle and hands it its flight values and
 * owner. next_ holds the earliest time of the next shot and is the only state that limits the
 * rate.
 */
#include "engine/kits/launcher_weapon.h"

#include <algorithm>
#include <cmath>

#include "engine/core/entity.h"
#include "engine/core/world.h"
#include "engine/kits/launcher_projectile.h"
#include "engine/kits/shooter_aim.h"
#include "engine/physics/rigidbody.h"
#include "engine/runtime/trace.h"

namespace ih {

bool WeaponLauncher::ready() const {
    // Refusing a zero, negative or non-finite rate also protects the division in Launch.
    return fireRate > 0 && std::isfinite(fireRate) && world().time().time >= next_;
}

bool WeaponLauncher::Launch() {
    if (!IsActiveAndEnabled() || !ready()) return false;
    const double now = world().time().time;
    const double interval = 1.0 / fireRate;
    // At 4 a second, a shot due at 1.00 but fired at 1.01 puts the next at 1.25, not 1.26, so
    // frame timing does not lower the rate. After a longer pause it counts from now.
    next_ = (next_ >= 0 && now - next_ < interval) ? next_ + interval : now + interval;

    const Entity* m = muzzle ? muzzle.get() : entity();
    Entity* self = owner ? owner.get() : RootOf(entity());
    const Vec3 pos = m->position();
    const Quat rot = m->rotation();
    Entity* p = projectile ? world().Instantiate(*projectile, pos, rot) : nullptr;
    if (!p) {
        p = world().CreateEntity("Projectile");
        p->SetPositionAndRotation(pos, rot);
    }
    LauncherProjectile* lp = p->GetComponent<LauncherProjectile>();
    if (!lp) lp = p->AddComponent<LauncherProjectile>();
    float inherited = 0;
    // An owner moving forward at 30 m/s turns speed 80 into 110; one moving backward takes nothing
    // off.
    if (self)
        if (const Rigidbody* rb = self->GetComponent<Rigidbody>())
            inherited = std::max(0.0f, glm::dot(rb->velocity(), m->forward()));
    lp->speed = speed + inherited;
    lp->damage = damage;
    lp->lifetime = lifetime;
    lp->owner = self;
    last_ = lp;
    if (Trace::Of(world())) TraceEvent(world(), "launch", {{"launcher", entity()->Path()}});
    return true;
}

}  // namespace ih
