/*
 * Fills the type registry with the player's components and then with two enumerations. Each
 * component goes in by its class alone, while the enumerations are spelled out by hand as pairs of
 * a name and a value.
 */
#include "player/player_types.h"

#include "engine/core/reflection.h"
#include "player/control_panel.h"
#include "player/event_manager_tamsel.h"
#include "player/helicopter_controller.h"
#include "player/landing_check.h"
#include "player/fly_player_shooter.h"
#include "player/jet_controller.h"
#include "player/player_health_bike.h"
#include "player/player_manager.h"
#include "player/player_state_manager.h"

namespace ironhawk {

void RegisterPlayerTypes() {
    ih::Types().Add<PlayerManager>();
    ih::Types().Add<JetController>();
    ih::Types().Add<FlyPlayerShooter>();
    ih::Types().Add<EventManagerTamsel>();
    ih::Types().Add<PlayerStateManager>();
    ih::Types().Add<PlayerHealthBike>();
    ih::Types().Add<PlayerCarHealth>();
    ih::Types().Add<HealthContainerGlobal>();
    ih::Types().Add<HelicopterController>();
    ih::Types().Add<ControlPanel>();
    ih::Types().Add<LandingCheck>();
    // The registry gets just the pairs written here, so a new enumerator needs its own pair before
    // it can be found by name.
    ih::Types().AddEnum<BikeState>({{"NORMAL", BikeState::NORMAL}, {"FLY", BikeState::FLY}});
    ih::Types().AddEnum<Player>(
        {{"robot", Player::robot}, {"car", Player::car}, {"bike", Player::bike}});
}

}  // namespace ironhawk
