/*
 * Keeps the health of an AI-driven car through repeated uses. Ramming and weapon damage both pass
 * through Lose, which turns them away while the car does not accept control or is already
 * destroyed. The blow that uses up the health runs OnDeath, which schedules Disable by name, and
 * the refill there makes the car vulnerable again.
 */
#include "enemies/enemy_car_health_system.h"

#include <glm/common.hpp>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/kits/car_controller.h"
#include "engine/physics/contact_info.h"
#include "engine/render/model_renderer.h"
#include "engine/runtime/trace.h"

namespace ironhawk {

void EnemyCarHealthSystem::Describe(ih::TypeBuilder<EnemyCarHealthSystem>& t) {
    t.Field("totalHealth", &EnemyCarHealthSystem::totalHealth)
        .Field("damage", &EnemyCarHealthSystem::damage)
        .Field("slider", &EnemyCarHealthSystem::slider)
        .Field("particleDestroy", &EnemyCarHealthSystem::particleDestroy)
        .Field("reached", &EnemyCarHealthSystem::reached)
        .Field("sp", &EnemyCarHealthSystem::sp)
        .Op("TakeDamage", &EnemyCarHealthSystem::TakeDamage)
        .Op("OnDeath", &EnemyCarHealthSystem::OnDeath)
        .Op("Disable", &EnemyCarHealthSystem::Disable);
}

void EnemyCarHealthSystem::OnStart() {
    currentHealth = totalHealth;
    aus = GetComponent<ih::AudioSource>();
}

// A car without a controller counts as not accepting control, so it takes no damage and its sp
// object is shown.
bool EnemyCarHealthSystem::AcceptsControl() const {
    const ih::CarController* car = GetComponent<ih::CarController>();
    return car && car->acceptsControl;
}

void EnemyCarHealthSystem::OnFrame() {
    const bool accepts = AcceptsControl();
    // Acts only when the visibility is wrong, which avoids switching the object again every frame.
    if (sp && sp->activeSelf() == accepts) sp->SetActive(!accepts);
    // The bar closes a fraction of the gap each frame. With a fixed step of 0.02 s the fraction is
    // 0.04, so a full bar at half health moves from 1.0 to 0.98 first. The check on totalHealth
    // prevents a division by zero.
    if (slider && totalHealth > 0)
        slider->SetFillAmount(glm::mix(slider->fillAmount(), currentHealth / totalHealth,
                                       2.0f * world().time().fixedDeltaTime));
}

// Destruction happens once per life: nothing more is taken at or below 0.
void EnemyCarHealthSystem::Lose(float amount) {
    if (!AcceptsControl() || currentHealth <= 0) return;
    currentHealth -= amount;
    if (currentHealth <= 0) OnDeath();
}

void EnemyCarHealthSystem::OnContactStart(const ih::ContactInfo& c) {
    if (!c.entity || !c.entity->CompareTag("Player")) return;
    ih::log::Info("{}", c.entity->tag());
    Lose(float(damage));
}

void EnemyCarHealthSystem::TakeDamage(int32_t val) {
    Lose(float(val));
}

void EnemyCarHealthSystem::OnDeath() {
    if (ih::Trace::Of(world())) ih::TraceEvent(world(), "car.wrecked", {{"path", entity()->Path()}});
    // The effect is not made a child of the car, so it can play for its 3 s although the car is
    // switched off after 1.2 s.
    if (particleDestroy)
        if (ih::Entity* fx =
                world().Instantiate(*particleDestroy, entity()->position(), entity()->rotation()))
            world().Destroy(fx, 3.0f);
    if (aus) aus->Play();
    if (auto* model = GetComponent<ih::ModelRenderer>()) model->Wreck();
    Invoke("Disable", 1.2f);
}

void EnemyCarHealthSystem::Disable() {
    entity()->SetActive(false);
    // Refilled here and not in OnDeath, because health at or below 0 is what makes Lose ignore
    // hits during the delay.
    currentHealth = totalHealth;
    if (ih::Trace::Of(world()))
        ih::TraceEvent(world(), "car.off", {{"path", entity()->Path()}, {"health", currentHealth}});
}

}  // namespace ironhawk
