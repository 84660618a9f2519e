/*
 * Gives the gun emplacement its health and its death, while aiming and firing stay in the EnemyGun
 * base that OnStart sets going.
 */
#include "enemies/aircraft_enemy_script.h"

#include "base/sound_manager.h"
#include "enemies/enemy_common.h"
#include "engine/core/world.h"

namespace ironhawk {

void AircraftEnemyScript::OnStart() {
    StartGun(1.0f);
    // currentHealth is 0 until this runs, so it has to come before the first hit is counted.
    currentHealth = health;
}

ih::AudioClip* AircraftEnemyScript::FiringClip(const SoundManager& sm) const { return sm.antiAircraftFiring.get(); }

void AircraftEnemyScript::TakeDamage(int32_t d) {
    if (isDead) return;
    currentHealth -= float(d);
    if (currentHealth <= 0) {
        // Set before OnDeath, so hits landing during the 0.8 s until removal return at the top and
        // don't repeat the death. With health 100, hits of 60 and 40 leave 40, then 0, which
        // already counts as dead.
        isDead = true;
        OnDeath();
    }
}

void AircraftEnemyScript::OnDeath() {
    ih::Entity* self = entity();
    SpawnChildEffect(*self, deathParticle);
    if (aud) {
        aud->volume = 1;
        aud->priority = 0;
        if (SoundManager* sm = SoundManager::Instance.get()) aud->PlayOneShot(sm->antiAirCraftSound.get());
    }
    world().Destroy(self, 0.8f);
    if (!act.empty()) act();
}

}  // namespace ironhawk
