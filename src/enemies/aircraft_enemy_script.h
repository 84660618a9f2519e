#pragma once
// A free-standing anti-aircraft gun emplacement: its health, death effect and death callback.
// Its aiming and fire join it later; what the battleship scenario needs of a gun is here.
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/content.h"
#include "engine/core/events.h"

namespace ironhawk {

class AircraftEnemyScript : public ih::Component {
    IH_OBJECT(AircraftEnemyScript, ih::Component)
public:
    static void Describe(ih::TypeBuilder<AircraftEnemyScript>& t) {
        t.Field("health", &AircraftEnemyScript::health)
            .Field("deathParticle", &AircraftEnemyScript::deathParticle)
            .Field("maxXrot", &AircraftEnemyScript::maxXrot)
            .Field("minXrot", &AircraftEnemyScript::minXrot)
            .Field("distanceToAttack", &AircraftEnemyScript::distanceToAttack)
            .Field("aud", &AircraftEnemyScript::aud)
            .Op("TakeDamage", &AircraftEnemyScript::TakeDamage)
            .Op("OnDeath", &AircraftEnemyScript::OnDeath);
    }
    float health = 100;
    float currentHealth = 0;
    bool isDead = false;
    ih::TemplateRef deathParticle;
    float maxXrot = 0, minXrot = 0;  // tilt limits, degrees
    ih::Callback<> act;              // death callback
    float distanceToAttack = 100;
    ih::Ref<ih::AudioSource> aud;

    void TakeDamage(int32_t d);
    void OnDeath();
    void OnDeadCallerAction(ih::Callback<> fun) { act = std::move(fun); }

    void OnStart() override;
};

}  // namespace ironhawk
