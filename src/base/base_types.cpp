/*
 * Fills the type registry with the shared components and the fail reasons under their text names.
 */
#include "base/base_types.h"

#include "base/bike_choice.h"
#include "base/game_session.h"
#include "base/global_sound_manager.h"
#include "base/level_progress.h"
#include "base/sound_manager.h"
#include "engine/core/reflection.h"
#include "engine/core/world.h"

namespace ironhawk {

void RegisterBaseTypes() {
    // BikeChoice::index is a static that outlives a run, so it returns to the first bike on each
    // reset.
    ih::RunStatics::OnReset([] { BikeChoice::index = 0; });
    ih::Types().Add<SoundManager>();
    ih::Types().Add<GlobalSoundManager>();
    ih::Types().Add<VelkGlobalGameManager>();
    using R = LevelFailReason;
    ih::Types().AddEnum<LevelFailReason>(
        {{"timeUp", R::timeUp}, {"healthDown", R::healthDown}, {"carReach", R::carReach}});
}

}  // namespace ironhawk
