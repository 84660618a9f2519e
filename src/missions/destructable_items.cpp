/*
 * Tracks props through armed, damaged and destructed states, and lets a manager disarm the
 * destructed ones when its mission ends. Damage counts only while a prop is both armed and alive.
 * Arming and resetting touch only isActive and isDestructed, not isAlive or the health.
 */
#include "missions/destructable_items.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/runtime/trace.h"

namespace ironhawk {

void DestructableItems::Describe(ih::TypeBuilder<DestructableItems>& t) {
    t.Field("isDestructed", &DestructableItems::isDestructed)
        .Field("isActive", &DestructableItems::isActive)
        .Field("isAlive", &DestructableItems::isAlive)
        .Field("currentHealth", &DestructableItems::currentHealth)
        .Op("TakeDamage", &DestructableItems::TakeDamage)
        .Op("Trigger", &DestructableItems::Trigger)
        .Op("Init", &DestructableItems::Init)
        .Op("Reset", &DestructableItems::Reset);
}

void DestructableItems::TakeDamage(int32_t damage) {
    if (!isActive || !isAlive) return;
    // Health is not clamped: 50 less 30 leaves 20 and the prop stands, another 30 leaves -10 and
    // it is destroyed. Later hits are then turned away by the check above.
    currentHealth -= float(damage);
    isAlive = currentHealth > 0;
    // The prop that gives way is destructed: that is what its manager resets.
    if (!isAlive) {
        isDestructed = true;
        ih::log::Info("{}: destroyed", entity()->name());
    }
    if (ih::Trace::Of(world()))
        ih::TraceEvent(world(), "prop", {{"by", entity()->Path()}, {"health", currentHealth}, {"alive", isAlive}});
}

// Unlike Init, this does nothing to a prop already armed, so its isDestructed mark survives.
void DestructableItems::Trigger() {
    if (isActive) return;
    isActive = true;
    isDestructed = false;
}

void DestructableItems::Init() {
    isActive = true;
    isDestructed = false;
}

void DestructableItems::Reset() {
    if (!isActive) return;
    isDestructed = false;
    isActive = false;
}

void DestructableManager::Describe(ih::TypeBuilder<DestructableManager>& t) {
    t.Field("item", &DestructableManager::item)
        .Field("isDestrucableMission", &DestructableManager::isDestrucableMission)
        .Op("InitMission", &DestructableManager::InitMission)
        .Op("OnEnd", &DestructableManager::OnEnd)
        .Op("ResetPrevious", &DestructableManager::ResetPrevious);
}

void DestructableManager::OnEnd() {
    if (!isDestrucableMission) return;
    // Cleared first, so a second OnEnd does nothing until InitMission sets the flag again.
    isDestrucableMission = false;
    ResetPrevious();
}

void DestructableManager::ResetPrevious() {
    for (auto& ref : item) {
        DestructableItems* i = ref.get();
        // A prop destroyed by damage is still armed and so passes this test; an armed prop left
        // standing is skipped and stays armed.
        if (!i || !i->isDestructed || !i->isActive) continue;
        i->isDestructed = false;
        i->isActive = false;
    }
}

}  // namespace ironhawk
