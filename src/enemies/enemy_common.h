#pragma once
// What the enemies that fire at the player share: where a shot at a player form is aimed, how
// a hit reaches it (the shooter kit's damage operation on a robot driven by the kit,
// "ApplyDamage" to any other form), their own sound source, and effects parented to them.
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/content.h"
#include "engine/core/entity.h"
#include "engine/kits/shooter_damage.h"

namespace ironhawk {

// The player form's position at the height of its collider's centre: a line to its feet would
// skim the ground.
ih::Vec3 AimPoint(const ih::Entity& player);

// Hands record.damageValue to the player form and writes a "hit" trace line. No receiver is
// required.
void HurtPlayer(ih::Entity& by, ih::Entity& player, const ih::DamageRecord& record);

// The component's audio source (added when its object has none), set not to play on creation,
// not to loop, at `volume`.
ih::AudioSource* OwnSource(ih::Component& owner, float volume);

// A copy of `effect` at the object's position and rotation, as its child; null without one.
ih::Entity* SpawnChildEffect(ih::Entity& at, const ih::TemplateRef& effect);

}  // namespace ironhawk
