/*
 * Moves a projectile in straight steps and ends it on a hit, at the end of its lifetime, or when
 * its motion is no longer finite. Both ways of ending set spent_ before Destroy, so a later step
 * does nothing.
 */
#include "engine/kits/launcher_projectile.h"

#include <cmath>

#include "engine/core/entity.h"
#include "engine/core/world.h"
#include "engine/kits/shooter_aim.h"
#include "engine/runtime/trace.h"

namespace ih {

void LauncherProjectile::OnStart() {
    bornAt_ = world().time().time;
}

void LauncherProjectile::Spend() {
    spent_ = true;
    world().Destroy(entity());
}

void LauncherProjectile::OnPhysicsStep() {
    if (spent_) return;
    const float dt = world().time().deltaTime;
    Entity* e = entity();
    const Vec3 from = e->position();
    const Vec3 to = from + e->forward() * (speed * dt);
    // Caught before the cast and the move, so no NaN or infinity reaches the entity's position.
    if (!std::isfinite(speed) || !IsFinite(to)) {
        Spend();
        return;
    }
    // At speed 80 a 0.02 s step covers 1.6 m; casting that whole line catches a thin wall between
    // its ends.
    if (auto h = LinecastIgnoring(world(), from, to, owner.get())) {
        e->SetPosition(h->point);
        hit_ = HitObject(*h);
        spent_ = true;  // before the message: a receiver may do anything, even launch again
        Entity* target = hit_.get();
        if (target) {
            const Entity* by = owner.get();
            TraceEvent(world(), "projectile",
                       {{"by", by ? ojson(by->Path()) : ojson(nullptr)}, {"hit", target->Path()}});
            world().SendMessage(target, "TakeDamage", int32_t(damage));
        }
        world().Destroy(e);
        return;
    }
    e->SetPosition(to);
    // Tested after the cast and move, so the last step can still hit something.
    if (world().time().time - bornAt_ >= lifetime) Spend();
}

}  // namespace ih
