#include "enemies/boat_script.h"

#include "engine/core/world.h"
#include "shell/sound_manager.h"

namespace ironhawk {

void BoatScript::OnStart() {
    currentHealh = health;
    ih::AudioSource* source = aud ? aud.get() : GetComponent<ih::AudioSource>();
    if (!source) source = entity()->AddComponent<ih::AudioSource>();
    aud = source;
    source->playOnCreate = false;
    source->loop = false;
    source->volume = 1;
    source->priority = 0;
}

void BoatScript::TakeDamage(int32_t d) {
    if (isDead) return;
    currentHealh -= d;
    if (currentHealh <= 0) {
        isDead = true;
        OnDeath();
    }
}

void BoatScript::OnDeath() {
    ih::Entity* self = entity();
    if (deathParticle) world().Instantiate(*deathParticle, self->position(), self->rotation(), self);
    if (aud) {
        aud->priority = 0;
        if (SoundManager* sm = SoundManager::Instance.get()) aud->PlayOneShot(sm->battleShipBlastSound.get());
    }
    world().Destroy(self, 0.08f);  // its turrets, effect and sound go with it
    if (!act.empty()) act();
}

}  // namespace ironhawk
