/*
 * Aims and fires for the guns, with the two jobs on separate clocks. OnFrame turns the gun and
 * records the player form and whether it is in range, and the repeating Shoot call relies on those
 * results. StartGun must run first, since it fills the damage record, starts the repetition and
 * obtains the sound source.
 */
#include "enemies/enemy_gun.h"

#include "base/clamp_angle.h"
#include "base/sound_manager.h"
#include "enemies/enemy_common.h"
#include "enemies/scene_pool_manager_for_enemies.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"
#include "player/player_manager.h"

namespace ironhawk {

float EnemyGun::ClampAngle(float angle, float min, float max) { return ironhawk::ClampAngle(angle, min, max); }

ih::AudioClip* EnemyGun::FiringClip(const SoundManager&) const { return nullptr; }

void EnemyGun::StartGun(float period) {
    damge = 2;
    damage.sender = entity();
    damage.damageValue = damge;
    CancelInvoke("Shoot");  // started again on each enable: still one repeating shot
    InvokeRepeating("Shoot", 1.0f, period);
    aud = OwnSource(*this, 0.5f);
}

void EnemyGun::OnFrame() {
    if (Dead()) {
        if (!FiresWhileDead()) shootTrue = false;
        // A dead gun is no longer turned and its target is not refreshed, so one that fires while
        // dead goes on with the last values.
        return;
    }
    ih::Entity* player = PlayerManager::CurrentPlayer();
    target = player;
    ih::Entity* self = entity();
    shootTrue = player && glm::distance(player->position(), self->position()) <= distanceToAttack;
    if (!shootTrue) {
        self->LookAt(RestPoint());
        return;
    }
    self->LookAt(player->position());
    const ih::Vec3 e = self->eulerAngles();
    // LookAt has just turned the gun fully toward the player, so the tilt is limited afterwards;
    // the other two angles pass through unchanged.
    self->SetEulerAngles({ClampAngle(e.x, MinTilt(), MaxTilt()), e.y, e.z});
}

ih::Routine EnemyGun::MuzzleFlash() {
    if (muzzleFlash) muzzleFlash->SetActive(true);
    co_await ih::Wait(0.4f);
    if (muzzleFlash) muzzleFlash->SetActive(false);
}

void EnemyGun::Shoot() {
    // A switched-off gun (its scenario ended) is silent: the repeating call outlives activity.
    // Death is checked here too: the ship may have sunk after this frame's aiming.
    if (!IsActiveAndEnabled() || !shootTrue || (Dead() && !FiresWhileDead())) return;
    ih::Entity* player = target.get();
    if (!player || !rayOrign) return;
    auto cast = ih::Linecast(world(), rayOrign->position(), AimPoint(*player), uint32_t(layermask));
    // A line that strikes nothing ends the shot without sound, flash or bullet effect.
    if (!cast) return;
    hit = *cast;
    if (SoundManager* sm = SoundManager::Instance.get(); sm && aud) aud->PlayOneShot(FiringClip(*sm));
    StartRoutine(MuzzleFlash(), "MuzzleFlash");
    if (ScenePoolManagerForEnemies* pool = ScenePoolManagerForEnemies::Instance())
        if (ih::Entity* b = pool->InstantaiateBullet()) {
            // Placed before it is switched on, so that the pooled bullet does not appear where it
            // was last used.
            if (muzzleFlash) b->SetPositionAndRotation(muzzleFlash->position(), muzzleFlash->rotation());
            b->SetActive(true);
        }
    if (hit.entity && hit.entity->CompareTag("Player")) {
        // The object hit is the body's when the collider belongs to one.
        ih::Entity* struck = hit.rigidbody ? hit.rigidbody->entity() : hit.entity;
        HurtPlayer(*entity(), *struck, damage);
    }
    // The struck object may be gone before the next shot, so no pointers to it are kept.
    hit.collider = nullptr;
    hit.entity = nullptr;
    hit.rigidbody = nullptr;
}

}  // namespace ironhawk
