/*
 * Drives a civilian's two reactions, surrender and collapse. Both set su and schedule Surrendered
 * by name, and that call turns isSurrended true. Contacts and trigger entries go to Surrender,
 * which does nothing once su is set. Damage goes to OnDeath, which ignores su, so a civilian who
 * has already surrendered can still collapse.
 */
#include "enemies/civilian_ai_controller.h"

#include "base/sound_manager.h"
#include "engine/core/entity.h"
#include "engine/kits/shooter_melee.h"
#include "engine/physics/contact_info.h"
#include "engine/runtime/trace.h"

namespace ironhawk {

void CivilianAiController::Describe(ih::TypeBuilder<CivilianAiController>& t) {
    t.Field("health", &CivilianAiController::health)
        .Field("death", &CivilianAiController::death)
        .Field("surreneder", &CivilianAiController::surreneder)
        .Op("TakeDamage", &CivilianAiController::TakeDamage)
        .Op("OnDeath", &CivilianAiController::OnDeath)
        .Op("Surrendered", &CivilianAiController::Surrendered);
}

// The clip is chosen by a pointer to a SoundManager member, so it is looked up in the manager at
// the moment of playing; without a manager or an audio source nothing is played.
static void PlayOnce(ih::AudioSource* aud, ih::Ref<ih::AudioClip> SoundManager::*clip) {
    SoundManager* sm = SoundManager::Instance.get();
    if (aud && sm) aud->PlayOneShot((sm->*clip).get());
}

void CivilianAiController::OnStart() {
    anim = GetComponent<ih::Animator>();
    currentHealth = health;
    aud = GetComponent<ih::AudioSource>();
}

void CivilianAiController::TakeDamage(int32_t damage) {
    if (currentHealth > 0) {
        currentHealth -= damage;
        if (currentHealth > 0) return;
    }
    OnDeath();
}

void CivilianAiController::Note(const char* how) {
    if (ih::Trace::Of(world())) ih::TraceEvent(world(), "civilian", {{"path", entity()->Path()}, {"state", how}});
}

void CivilianAiController::OnDeath() {
    Note("dead");
    if (anim) anim->SetTrigger("isDead");
    // Set on death too, so that a later contact cannot start the surrender animation on a
    // collapsed civilian.
    su = true;
    Invoke("Surrendered", 7.0f);
    PlayOnce(aud.get(), &SoundManager::civilianDeath);
}

void CivilianAiController::Surrender() {
    if (su) return;
    Note("surrender");
    PlayOnce(aud.get(), &SoundManager::surrender);
    if (anim) anim->SetBool("isSur", true);
    su = true;
    Invoke("Surrendered", 7.0f);
}

void CivilianAiController::OnContactStart(const ih::ContactInfo& c) {
    if (c.entity && c.entity->CompareTag("Danda")) Surrender();
}

void CivilianAiController::OnTriggerEntry(ih::Component& other) {
    if (ih::MeleeHitBox::Of(other)) Surrender();
}

}  // namespace ironhawk
