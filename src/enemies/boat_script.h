#pragma once
// A battleship's hull: its health, death effect and death callback, and the range its turrets
// (BattleShipWeapon, below it) fire within. Its turrets fall silent the moment it dies; it is
// removed with them 0.08 s later.
#include <cstdint>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/content.h"
#include "engine/core/events.h"

namespace ironhawk {

class BoatScript : public ih::Component {
    IH_OBJECT(BoatScript, ih::Component)
public:
    static void Describe(ih::TypeBuilder<BoatScript>& t) {
        t.Field("health", &BoatScript::health)
            .Field("deathParticle", &BoatScript::deathParticle)
            .Field("distanceToAttack", &BoatScript::distanceToAttack)
            .Field("aud", &BoatScript::aud)
            .Op("TakeDamage", &BoatScript::TakeDamage)
            .Op("OnDeath", &BoatScript::OnDeath);
    }
    int32_t health = 100;
    int32_t currentHealh = 0;
    ih::Callback<> act;  // death callback
    ih::TemplateRef deathParticle;
    bool isDead = false;
    float distanceToAttack = 100;  // read by its turrets
    ih::Ref<ih::AudioSource> aud;

    // Also the named message "TakeDamage" (int).
    void TakeDamage(int32_t d);
    void OnDeath();
    void OnDeadCallerAction(ih::Callback<> fun) { act = std::move(fun); }

    void OnStart() override;
};

}  // namespace ironhawk
