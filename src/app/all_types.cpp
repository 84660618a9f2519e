/*
 * Gathers the registration functions of the engine's modules and the game's into one call. The
 * engine's groups run first and the game's after them, and a flag makes repeat calls return at
 * once. A new group needs both its header and its call here.
 */
#include "app/all_types.h"

#include "base/base_types.h"
#include "enemies/enemies_types.h"
#include "engine/anim/anim_types.h"
#include "engine/audio/audio_types.h"
#include "engine/core/core_types.h"
#include "engine/kits/kit_types.h"
#include "engine/sdk/sdk_types.h"
#include "engine/nav/nav_types_register.h"
#include "engine/physics/physics_types_register.h"
#include "engine/render/render_types.h"
#include "engine/ui/ui_types.h"
#include "engine/video/video_types.h"
#include "missions/missions_types.h"
#include "player/combat_types.h"
#include "player/player_types.h"
#include "services/services_types.h"
#include "shell/shell_types.h"
#include "tutorials/tutorials_types.h"
#include "ui/ui_types.h"

namespace ironhawk {

void RegisterAllTypes() {
    static bool done = false;
    if (done) return;
    // Set before the calls, so a nested call would return instead of starting over. The flag is a
    // plain bool without a lock, so first calls must not overlap on different threads.
    done = true;
    ih::RegisterCoreTypes();
    ih::RegisterPhysicsTypes();
    ih::RegisterNavTypes();
    ih::RegisterAnimTypes();
    ih::RegisterAudioTypes();
    ih::RegisterUiTypes();
    ih::RegisterVideoTypes();
    ih::RegisterRenderTypes();
    ih::RegisterSdkTypes();
    ih::RegisterKitTypes();
    RegisterBaseTypes();
    RegisterShellTypes();
    RegisterServicesTypes();
    RegisterUiTypes();
    RegisterPlayerTypes();
    RegisterCombatTypes();
    RegisterMissionsTypes();
    RegisterTutorialsTypes();
    RegisterEnemiesTypes();
}

}  // namespace ironhawk
