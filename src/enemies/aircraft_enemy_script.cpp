#include "enemies/aircraft_enemy_script.h"

#include "engine/core/world.h"
#include "shell/sound_manager.h"

namespace ironhawk {

void AircraftEnemyScript::OnStart() {
    currentHealth = health;
    ih::AudioSource* source = aud ? aud.get() : GetComponent<ih::AudioSource>();
    if (!source) source = entity()->AddComponent<ih::AudioSource>();
    aud = source;
    source->playOnCreate = false;
    source->loop = false;
    source->volume = 0.5f;
}

void AircraftEnemyScript::TakeDamage(int32_t d) {
    if (isDead) return;
    currentHealth -= float(d);
    if (currentHealth <= 0) {
        isDead = true;
        OnDeath();
    }
}

void AircraftEnemyScript::OnDeath() {
    ih::Entity* self = entity();
    if (deathParticle) world().Instantiate(*deathParticle, self->position(), self->rotation(), self);
    if (aud) {
        aud->volume = 1;
        aud->priority = 0;
        if (SoundManager* sm = SoundManager::Instance.get()) aud->PlayOneShot(sm->antiAirCraftSound.get());
    }
    world().Destroy(self, 0.8f);
    if (!act.empty()) act();
}

}  // namespace ironhawk
