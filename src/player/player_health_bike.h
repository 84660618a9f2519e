#pragma once
// The health of a bike or flying-bike model. A hit lowers it and tells the other forms
// through the shared health event; at zero it invokes healthZeroEvent, and an "ApplyDamage"
// hit there fails the level. A model with `applyDamage` hurts the enemies it runs into.
#include "engine/core/component.h"
#include "engine/core/events.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/graphics.h"

namespace ironhawk {

class EventManagerTamsel;

class PlayerHealthBike : public ih::Component {
    IH_OBJECT(PlayerHealthBike, ih::Component)
public:
    static void Describe(ih::TypeBuilder<PlayerHealthBike>& t);

    // Contact damage by speed: above kRamFast the full ram, below kRamSlow the light one.
    static constexpr float kRamFast = 7, kRamSlow = 6;
    static constexpr float kRamFastDamage = 100, kRamSlowDamage = 50;

    float startingHealth = 100;
    float currentHealth = 100;
    ih::EventList healthZeroEvent;
    bool applyDamage = false;
    ih::Ref<ih::Rigidbody> rigid;
    ih::Ref<EventManagerTamsel> eventManagerTamsel;

    // The health as a share of the full health, for the health bars; none without a full health.
    float Fraction() const { return startingHealth > 0 ? currentHealth / startingHealth : 0; }

    void OnStart() override;
    void OnEnable() override;
    void OnContactStart(const ih::ContactInfo& c) override;

    void TakeDamage(int32_t damageAmount);
    void ApplyDamage(int32_t damageAmount);
    void PlayerDed();
    void UpdateHealth() {}

private:
    // True when the hit left health above zero.
    bool Hit(int32_t d);
};

// The car form's health in scenes whose car form has no flight controller.
class PlayerCarHealth : public ih::Component {
    IH_OBJECT(PlayerCarHealth, ih::Component)
public:
    static void Describe(ih::TypeBuilder<PlayerCarHealth>& t);
    float totalHealth = 100;
    float currentHealth = 0;
    ih::Ref<ih::Image> img;

    void OnStart() override { currentHealth = totalHealth; }
    void OnFrame() override;
    void ApplyDamage(int32_t damage);
    void Death();
    void OnWatchVideo() {}
};

// Marks an object that holds health for the forms; it does nothing.
class HealthContainerGlobal : public ih::Component {
    IH_OBJECT(HealthContainerGlobal, ih::Component)
public:
    static void Describe(ih::TypeBuilder<HealthContainerGlobal>&) {}
};

}  // namespace ironhawk
