/*
 * Registers the player's combat components and the names of the particle animation kinds with the
 * type registry.
 */
#include "player/combat_types.h"

#include "engine/core/reflection.h"
#include "player/bomb_bay.h"
#include "player/cordex_custom_effects.h"
#include "player/explosions.h"
#include "player/timed_behaviours.h"

namespace ironhawk {

void RegisterCombatTypes() {
    // CordexCustomEffects and BombBay list their fields and operations in their own Describe, so a
    // new field goes there, while a new component type needs a line here.
    ih::Types().Add<CordexCustomEffects>();
    ih::Types().Add<bombExplosionScript>();
    ih::Types().Add<BombBay>();
    ih::Types().Add<SelfDestruct>();
    ih::Types().Add<DestroyByTimeExtended>();
    ih::Types().Add<EnableDisableBeahvior>();
    ih::Types().Add<EnableObjectOnEnable>();
    ih::Types().Add<DisableObjectOnDisable>();
    ih::Types().Add<PEDestoryTimed>();
    // Each string is spelled like its enumerator, so a renamed or added kind has to change in both
    // places. The four limb kinds have names here, but CordexCustomEffects starts no effect for
    // them; its melee burst on all limbs answers to allMelee.
    ih::Types().AddEnum<ParticleAnimationType>({{"leftArm", ParticleAnimationType::leftArm},
                                                {"rightArm", ParticleAnimationType::rightArm},
                                                {"leftLeg", ParticleAnimationType::leftLeg},
                                                {"rightLeg", ParticleAnimationType::rightLeg},
                                                {"jumpInitiate", ParticleAnimationType::jumpInitiate},
                                                {"jumpLand", ParticleAnimationType::jumpLand},
                                                {"allMelee", ParticleAnimationType::allMelee},
                                                {"sprint", ParticleAnimationType::sprint},
                                                {"powerup", ParticleAnimationType::powerup},
                                                {"airborne", ParticleAnimationType::airborne}});
}

}  // namespace ironhawk
