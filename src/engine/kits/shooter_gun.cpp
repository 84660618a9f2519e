#include "engine/kits/shooter_gun.h"

#include <cmath>

#include "engine/core/entity.h"
#include "engine/core/world.h"
#include "engine/kits/shooter_aim.h"
#include "engine/runtime/trace.h"

namespace ih {

bool ShooterGun::ready() const {
    return fireRate > 0 && std::isfinite(fireRate) && world().time().time >= next_;
}

Vec3 ShooterGun::AimDirection(const Vec3& from, const Entity* self) const {
    const Entity* m = muzzle ? muzzle.get() : entity();
    const Vec3 straight = m->forward();
    const Entity* cam = aimCamera.get();
    if (!cam) return straight;
    // What the camera's centre looks at, as far as the gun reaches past the camera.
    const Vec3 eye = cam->position();
    const Vec3 look = cam->forward();
    const Vec3 far = eye + look * (range + glm::length(from - eye));
    auto hit = LinecastIgnoring(world(), eye, far, self);
    const Vec3 target = hit ? hit->point : far;
    const Vec3 d = target - from;
    const float len = glm::length(d);
    // A point behind the muzzle (a wall between camera and gun) gives the camera's line.
    if (len < 1e-3f || glm::dot(d, look) <= 0) return look;
    return d / len;
}

bool ShooterGun::Fire() {
    if (!IsActiveAndEnabled() || !ready()) return false;
    const double now = world().time().time;
    const double interval = 1.0 / fireRate;
    // Keep the rate over frames while the trigger is held; restart it after a pause.
    next_ = (next_ >= 0 && now - next_ < interval) ? next_ + interval : now + interval;

    const Entity* m = muzzle ? muzzle.get() : entity();
    const Entity* self = owner ? owner.get() : RootOf(entity());
    const Vec3 from = m->position();
    const Vec3 dir = AimDirection(from, self);
    const Vec3 to = from + dir * range;
    auto hit = LinecastIgnoring(world(), from, to, self);
    ++shots_;
    lastShotAt_ = now;
    lastHit_ = hit ? HitObject(*hit) : nullptr;
    lastPoint_ = hit ? hit->point : to;
    if (muzzleFlash) muzzleFlash->Play();
    if (fireSound) fireSound->Play();
    Entity* target = lastHit_.get();
    TraceEvent(
        world(), "shot",
        {{"gun", entity()->Path()}, {"hit", target ? ojson(target->Path()) : ojson(nullptr)}});
    if (target) world().SendMessage(target, "TakeDamage", int32_t(damage));
    return true;
}

}  // namespace ih
