#pragma once
// A free-standing anti-aircraft gun emplacement with its own health. It aims and fires as the
// gun family does, tilting within minXrot..maxXrot and, out of range, turning toward the world
// point given by its own forward direction. At 0 health it dies: a death effect, its sound,
// removal 0.8 s later and its death callback once. While it dies it keeps its last aim, so an
// engaged gun may still fire once before it goes.
#include "engine/core/content.h"
#include "engine/core/events.h"
#include "enemies/enemy_gun.h"

namespace ironhawk {

class AircraftEnemyScript : public EnemyGun {
    IH_OBJECT(AircraftEnemyScript, EnemyGun)
public:
    static void Describe(ih::TypeBuilder<AircraftEnemyScript>& t) {
        t.Field("health", &AircraftEnemyScript::health)
            .Field("deathParticle", &AircraftEnemyScript::deathParticle)
            .Field("maxXrot", &AircraftEnemyScript::maxXrot)
            .Field("minXrot", &AircraftEnemyScript::minXrot)
            .Field("layermask", &AircraftEnemyScript::layermask)
            .Op("TakeDamage", &AircraftEnemyScript::TakeDamage)
            .Op("OnDeath", &AircraftEnemyScript::OnDeath);
    }
    float health = 100;
    float currentHealth = 0;
    bool isDead = false;
    ih::TemplateRef deathParticle;
    float maxXrot = 0, minXrot = 0;  // tilt limits, degrees
    ih::Callback<> act;              // death callback

    // Also the named message "TakeDamage" (int).
    void TakeDamage(int32_t d);
    void OnDeath();
    // Replaces any earlier death callback.
    void OnDeadCallerAction(ih::Callback<> fun) { act = std::move(fun); }

    void OnStart() override;

protected:
    bool Dead() const override { return isDead; }
    bool FiresWhileDead() const override { return true; }
    float MinTilt() const override { return minXrot; }
    float MaxTilt() const override { return maxXrot; }
    // Its forward direction taken as a world point: in effect it turns toward the origin.
    ih::Vec3 RestPoint() const override { return entity()->forward(); }
    ih::AudioClip* FiringClip(const SoundManager& sm) const override;
};

}  // namespace ironhawk
