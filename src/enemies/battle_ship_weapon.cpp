/*
 * Looks up the turret's ship each time it is enabled and supplies the battleship firing clip.
 */
#include "enemies/battle_ship_weapon.h"

#include "base/sound_manager.h"

namespace ironhawk {

void BattleShipWeapon::OnEnable() { boat = StartTurret<BoatScript>(1.0f, "battleship"); }

ih::AudioClip* BattleShipWeapon::FiringClip(const SoundManager& sm) const { return sm.battleShipFiring.get(); }

}  // namespace ironhawk
