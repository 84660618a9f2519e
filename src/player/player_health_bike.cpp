/*
 * Applies hits to the bike models and to the plain car form. On a bike both damage calls go
 * through Hit, which either lowers the health and raises the shared event with this entity as the
 * source, or sets the health to zero and leaves the zero handling to its caller. The car health
 * keeps its own count, raises no event, and its bar follows that count frame by frame.
 */
#include "player/player_health_bike.h"

#include <glm/geometric.hpp>

#include "base/game_session.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/contact_info.h"
#include "player/event_manager_tamsel.h"

namespace ironhawk {

void PlayerHealthBike::Describe(ih::TypeBuilder<PlayerHealthBike>& t) {
    t.Field("startingHealth", &PlayerHealthBike::startingHealth)
        .Field("currentHealth", &PlayerHealthBike::currentHealth)
        .Field("healthZeroEvent", &PlayerHealthBike::healthZeroEvent)
        .Field("applyDamage", &PlayerHealthBike::applyDamage)
        .Op("TakeDamage", &PlayerHealthBike::TakeDamage)
        .Op("ApplyDamage", &PlayerHealthBike::ApplyDamage)
        .Op("PlayerDed", &PlayerHealthBike::PlayerDed)
        .Op("UpdateHealth", &PlayerHealthBike::UpdateHealth);
}

void PlayerHealthBike::OnStart() {
    if (!rigid) rigid = GetComponent<ih::Rigidbody>();
}

void PlayerHealthBike::OnEnable() {
    eventManagerTamsel = EventManagerTamsel::Find(world());
}

bool PlayerHealthBike::Hit(int32_t d) {
    // A hit equal to the remaining health is fatal: at 30 health, 29 leaves 1 and returns true,
    // while 30 goes to zero and returns false without raising the event.
    if (currentHealth > float(d)) {
        currentHealth -= float(d);
        if (EventManagerTamsel* events = eventManagerTamsel.get()) events->Raise(float(d), entity());
        return true;
    }
    currentHealth = 0;
    return false;
}

void PlayerHealthBike::TakeDamage(int32_t damageAmount) {
    if (!Hit(damageAmount)) healthZeroEvent.Invoke();
}

void PlayerHealthBike::ApplyDamage(int32_t damageAmount) {
    if (Hit(damageAmount)) return;
    PlayerDed();
    healthZeroEvent.Invoke();
}

void PlayerHealthBike::PlayerDed() {
    if (GameSession* game = GameSession::Current()) game->OnLevelFail();
}

// Fast rams hit hard, slow ones lightly; in between nothing is sent.
void PlayerHealthBike::OnContactStart(const ih::ContactInfo& c) {
    static constexpr ih::Name kEnemy{"Enemy"};
    if (!applyDamage || !c.entity || !c.entity->CompareTag(kEnemy)) return;
    // Without a body the speed reads as 0, so the contact counts as a slow ram.
    const ih::Rigidbody* body = rigid.get();
    const auto speed = [body] { return body ? glm::length(body->velocity()) : 0.0f; };
    if (speed() > kRamFast) world().SendMessage(c.entity, "TakeDamage", kRamFastDamage);
    if (speed() < kRamSlow) world().SendMessage(c.entity, "TakeDamage", kRamSlowDamage);
}

void PlayerCarHealth::Describe(ih::TypeBuilder<PlayerCarHealth>& t) {
    t.Field("totalHealth", &PlayerCarHealth::totalHealth)
        .Field("img", &PlayerCarHealth::img)
        .Op("ApplyDamage", &PlayerCarHealth::ApplyDamage)
        .Op("Death", &PlayerCarHealth::Death)
        .Op("OnWatchVideo", &PlayerCarHealth::OnWatchVideo);
}

void PlayerCarHealth::OnFrame() {
    if (ih::Image* bar = img.get(); bar && totalHealth > 0) {
        // Closes a share of the gap each frame: with a fixed step of 0.02, k is 0.04 and a full
        // bar at half health moves from 1 to 0.98.
        const float k = 2 * world().time().fixedDeltaTime;
        bar->SetFillAmount(bar->fillAmount() + (currentHealth / totalHealth - bar->fillAmount()) * k);
    }
}

void PlayerCarHealth::ApplyDamage(int32_t damage) {
    ih::log::Info("Damage{}", damage);
    // Hits after death stop here, so Death is not called again for them.
    if (currentHealth <= 0) return;
    currentHealth -= float(damage);
    if (currentHealth <= 0) Death();
}

void PlayerCarHealth::Death() {
    if (GameSession* game = GameSession::Current()) game->Fail(LevelFailReason::healthDown);
}

}  // namespace ironhawk
