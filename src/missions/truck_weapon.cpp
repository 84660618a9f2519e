/*
 * Links the gun to the truck above it and picks the clip it fires with.
 */
#include "missions/truck_weapon.h"

#include "base/sound_manager.h"

namespace ironhawk {

void TruckWeapon::OnEnable() { truck = StartTurret<TruckScripts>(2.0f, "truck"); }

ih::AudioClip* TruckWeapon::FiringClip(const SoundManager& sm) const { return sm.truckFiring.get(); }

}  // namespace ironhawk
