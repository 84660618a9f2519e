#pragma once
// The family of guns that fire at the player: the anti-aircraft emplacement, the battleship
// turret and the truck turret. Each frame a gun turns toward the player form while it is in
// range (tilting within its limits) or toward a resting point; a repeating shot casts a line
// from its muzzle to the player and, when the line hits something, plays the gun's clip,
// flashes the muzzle for 0.4 s, shows a pooled bullet effect and hurts the player if that was
// what it hit. What differs between the guns are the hooks below.
#include <cstdint>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/kits/shooter_damage.h"
#include "engine/physics/layer_mask.h"
#include "engine/physics/scene_queries.h"

namespace ironhawk {

class SoundManager;

class EnemyGun : public ih::Component {
    IH_OBJECT(EnemyGun, ih::Component)
public:
    // The fields every gun shares; each gun adds its own and names the layer mask.
    static void Describe(ih::TypeBuilder<EnemyGun>& t) {
        t.Field("damge", &EnemyGun::damge)
            .Field("muzzleFlash", &EnemyGun::muzzleFlash)
            .Field("rayOrign", &EnemyGun::rayOrign)
            .Field("distanceToAttack", &EnemyGun::distanceToAttack)
            .Field("bulletEffect", &EnemyGun::bulletEffect)
            .Field("aud", &EnemyGun::aud)
            .Op("Shoot", &EnemyGun::Shoot);
    }
    int32_t damge = 2;           // of one shot; 2 once the gun starts
    ih::DamageRecord damage;     // for a robot form driven by the shooter kit
    ih::Ref<ih::Entity> target;  // the player form, refreshed every frame
    ih::Ref<ih::Entity> muzzleFlash;
    ih::Ref<ih::Entity> rayOrign;
    // The last shot's cast; its object pointers are cleared once the shot is done.
    ih::RaycastHit hit;
    float distanceToAttack = 100;  // aims and fires at this distance or closer
    bool shootTrue = false;        // the player is in range
    ih::Ref<ih::Entity> bulletEffect;  // scene data; bullet effects come from the pool
    ih::Ref<ih::AudioSource> aud;
    // Layers the shot's line cast can hit, as bits (all but "Ignore Raycast" by default).
    int32_t layermask = int32_t(ih::LayerMask::kDefault);

    // One line-cast shot, run by the repeating call.
    void Shoot();
    ih::Routine MuzzleFlash();
    static float ClampAngle(float angle, float min, float max);

    void OnFrame() override;

protected:
    // Damage 2, the repeating shot (after 1 s, then every `period`) and the gun's own source.
    void StartGun(float period);
    // A turret's start: the ship or truck on its object or its nearest ancestor, whose range
    // it takes; without one it is an error and the turret stays silent.
    template <class Owner>
    Owner* StartTurret(float period, const char* what) {
        Owner* owner = entity()->GetComponentInParent<Owner>();
        if (owner) distanceToAttack = owner->distanceToAttack;
        else ih::log::Error("{}: a {} turret without a {} above it stays silent", entity()->Path(), what,
                            Owner::StaticType().name);
        StartGun(period);
        return owner;
    }

    // The gun's object (or its ship or truck) is dead.
    virtual bool Dead() const { return false; }
    // An anti-aircraft gun keeps its last aim and fire while it dies; a turret falls silent.
    virtual bool FiresWhileDead() const { return false; }
    virtual float MinTilt() const { return -10; }
    virtual float MaxTilt() const { return 10; }
    // The world point faced while the player is out of range.
    virtual ih::Vec3 RestPoint() const { return {0, 0, 1}; }
    virtual ih::AudioClip* FiringClip(const SoundManager& sm) const;
};

}  // namespace ironhawk
