#pragma once
// The shooter kit's gun. Fire shoots when the gun is ready, at most fireRate shots a second
// (call it every frame the trigger is held). A shot casts a line from the muzzle, `range`
// long, toward the point its aim camera looks at (the first thing on the camera's centre
// line, else that line's end); without a camera, along the muzzle's forward. The shot passes
// through its owner's colliders (the holder; the gun's own hierarchy by default) and trigger
// colliders. The first object hit gets the named message "TakeDamage" with the gun's damage
// as a 32-bit int (no receiver required). Every shot is traced as `shot`.
#include <cstdint>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/render/particle_effect.h"

namespace ih {

class ShooterGun : public Component {
    IH_OBJECT(ShooterGun, Component)
public:
    static void Describe(TypeBuilder<ShooterGun>& t) {
        t.Field("damage", &ShooterGun::damage)
            .Field("fireRate", &ShooterGun::fireRate)
            .Field("range", &ShooterGun::range)
            .Field("muzzle", &ShooterGun::muzzle)
            .Field("aimCamera", &ShooterGun::aimCamera)
            .Field("muzzleFlash", &ShooterGun::muzzleFlash)
            .Field("fireSound", &ShooterGun::fireSound)
            .Op("Fire", &ShooterGun::Fire);
    }
    int32_t damage = 10;
    float fireRate = 5;  // shots per second
    float range = 100;
    Ref<Entity> muzzle;  // the gun's own entity when empty
    Ref<Entity> aimCamera;
    Ref<ParticleEffect> muzzleFlash;
    Ref<AudioSource> fireSound;
    Ref<Entity> owner;  // whose colliders shots pass through (set by the shooter manager)

    // True when a shot went off.
    bool Fire();
    bool ready() const;
    // The last shot: what it hit (empty when nothing) and where it ended.
    Entity* lastHit() const { return lastHit_.get(); }
    Vec3 lastPoint() const { return lastPoint_; }
    int32_t shots() const { return shots_; }
    double lastShotTime() const { return lastShotAt_; }  // game time; -1 before the first

private:
    Vec3 AimDirection(const Vec3& from, const Entity* self) const;
    double next_ = -1;  // game time of the next possible shot
    Ref<Entity> lastHit_;
    Vec3 lastPoint_{0};
    int32_t shots_ = 0;
    double lastShotAt_ = -1;
};

}  // namespace ih
