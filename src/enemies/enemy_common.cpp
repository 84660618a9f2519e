/*
 * Stateless helpers for aiming, dealing damage, sound and effects. The soldiers and guns take the
 * end of their line cast from AimPoint and, when the cast counts as a hit, hand the damage to
 * HurtPlayer.
 */
#include "enemies/enemy_common.h"

#include "engine/core/world.h"
#include "engine/kits/shooter_character.h"
#include "engine/physics/colliders.h"
#include "engine/runtime/trace.h"

namespace ironhawk {

ih::Vec3 AimPoint(const ih::Entity& player) {
    ih::Vec3 aim = player.position();
    // Only the height is replaced: a form at (4, 0, 7) whose collider is centred at height 1 gives
    // (4, 1, 7). Without a collider the plain position is used.
    if (const ih::Collider* c = player.GetComponent<ih::Collider>()) aim.y = c->bounds().center.y;
    return aim;
}

void HurtPlayer(ih::Entity& by, ih::Entity& player, const ih::DamageRecord& record) {
    if (ih::Trace::Of(by.world()))  // the line is built only when someone reads it
        ih::TraceEvent(by.world(), "hit",
                       {{"by", by.Path()}, {"target", player.Path()}, {"damage", record.damageValue}});
    // The kit gets the whole record, including the sender; the message carries just the number.
    if (auto* character = player.GetComponent<ih::ShooterCharacter>())
        character->TakeDamage(record);
    else
        by.world().SendMessage(&player, "ApplyDamage", record.damageValue);
}

ih::AudioSource* OwnSource(ih::Component& owner, float volume) {
    ih::AudioSource* source = owner.GetComponent<ih::AudioSource>();
    if (!source) source = owner.entity()->AddComponent<ih::AudioSource>();
    // These settings also overwrite those of a source that was already on the object.
    source->playOnCreate = false;
    source->loop = false;
    source->volume = volume;
    return source;
}

ih::Entity* SpawnChildEffect(ih::Entity& at, const ih::TemplateRef& effect) {
    if (!effect) return nullptr;
    return at.world().Instantiate(*effect, at.position(), at.rotation(), &at);
}

}  // namespace ironhawk
