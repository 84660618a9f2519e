#pragma once
// A launched projectile. Each physics step it flies `speed` × step along its forward and
// casts the line it covered, passing through its owner's colliders and trigger colliders.
// The first object on that line gets "TakeDamage" with `damage` as a 32-bit int, once, and
// the projectile removes itself there; unspent, it removes itself after `lifetime` seconds.
// It needs no collider of its own.
#include <cstdint>

#include "engine/core/component.h"

namespace ih {

class LauncherProjectile : public Component {
    IH_OBJECT(LauncherProjectile, Component)
public:
    static void Describe(TypeBuilder<LauncherProjectile>& t) {
        t.Field("speed", &LauncherProjectile::speed)
            .Field("damage", &LauncherProjectile::damage)
            .Field("lifetime", &LauncherProjectile::lifetime);
    }
    float speed = 80;
    int32_t damage = 25;
    float lifetime = 4;
    Ref<Entity> owner;

    bool spent() const { return spent_; }
    Entity* hit() const { return hit_.get(); }

    void OnStart() override;
    void OnPhysicsStep() override;

private:
    void Spend();
    double bornAt_ = 0;
    bool spent_ = false;
    Ref<Entity> hit_;
};

}  // namespace ih
