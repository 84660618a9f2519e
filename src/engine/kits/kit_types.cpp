/*
 * Adds the kits' components and one enumeration to the shared type registry, grouped by kit.
 */
#include "engine/kits/kit_types.h"

#include "engine/kits/bike_controller.h"
#include "engine/kits/car_ai.h"
#include "engine/kits/car_camera.h"
#include "engine/kits/car_controller.h"
#include "engine/kits/follow_camera.h"
#include "engine/kits/joystick_button.h"
#include "engine/kits/joystick_stick.h"
#include "engine/kits/launcher_controller.h"
#include "engine/kits/launcher_projectile.h"
#include "engine/kits/minimap_map.h"
#include "engine/kits/minimap_marker.h"
#include "engine/kits/shooter_camera.h"
#include "engine/kits/shooter_character.h"
#include "engine/kits/shooter_items.h"
#include "engine/kits/shooter_manager.h"

namespace ih {

void RegisterKitTypes() {
    // Shooter.
    Types().Add<ShooterCharacter>();
    Types().Add<ShooterManager>();
    Types().Add<ItemManager>();
    Types().Add<ShooterGun>();
    Types().Add<MeleeHitBox>();
    Types().Add<ShooterCamera>();
    // The strings are written by hand: renaming an enumerator leaves its text unchanged, and a new
    // one needs its own pair here.
    Types().AddEnum<MeleeKind>({{"Weak", MeleeKind::Weak}, {"Strong", MeleeKind::Strong}});
    // Launcher.
    Types().Add<LauncherController>();
    Types().Add<WeaponLauncher>();
    // WeaponLauncher looks for this component on the projectile it creates and adds one when there
    // is none.
    Types().Add<LauncherProjectile>();
    // Car and bike.
    Types().Add<CarController>();
    Types().Add<AiCarController>();
    Types().Add<CarCamera>();
    Types().Add<BikeController>();
    // The cameras' base, FollowCamera, is not listed with them: its followed() is pure virtual, so
    // it cannot be instantiated.
    Types().Add<BikeCamera>();
    Types().Add<FlightCamera>();
    // Minimap and joystick.
    Types().Add<MinimapMap>();
    Types().Add<MinimapMarker>();
    // The stick and the button each hold a PressTracker, which is a plain member and not a
    // component, so it has no entry.
    Types().Add<VirtualStick>();
    Types().Add<JoystickButton>();
}

}  // namespace ih
