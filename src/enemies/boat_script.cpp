/*
 * Counts down the hull's health and, when it runs out, plays the death effect and sound, schedules
 * removal and notifies the callback.
 */
#include "enemies/boat_script.h"

#include "base/sound_manager.h"
#include "enemies/enemy_common.h"
#include "engine/core/world.h"

namespace ironhawk {

void BoatScript::OnStart() {
    currentHealh = health;
    // Replaces whatever aud held before, so the death sound comes from the source OwnSource
    // returns.
    aud = OwnSource(*this, 1.0f);
    aud->priority = 0;
}

void BoatScript::TakeDamage(int32_t d) {
    if (isDead) return;
    currentHealh -= d;
    if (currentHealh <= 0) {
        // Raised first because the turrets read it through Dead() and later hits return on it.
        isDead = true;
        OnDeath();
    }
}

void BoatScript::OnDeath() {
    ih::Entity* self = entity();
    SpawnChildEffect(*self, deathParticle);
    if (aud) {
        aud->priority = 0;
        if (SoundManager* sm = SoundManager::Instance.get()) aud->PlayOneShot(sm->battleShipBlastSound.get());
    }
    world().Destroy(self, 0.08f);  // its turrets, effect and sound go with it
    // Runs right away, while the hull still exists, not after the delay.
    if (!act.empty()) act();
}

}  // namespace ironhawk
