#include "base/base_types.h"

#include "base/game_session.h"
#include "base/global_sound_manager.h"
#include "base/level_progress.h"
#include "base/main_ui_handler.h"
#include "base/sound_manager.h"
#include "engine/core/reflection.h"

namespace ironhawk {

void RegisterBaseTypes() {
    ih::Types().Add<SoundManager>();
    ih::Types().Add<GlobalSoundManager>();
    ih::Types().Add<VelkGlobalGameManager>();
    ih::Types().Add<MainUIHandler>();
    using R = LevelFailReason;
    ih::Types().AddEnum<LevelFailReason>(
        {{"timeUp", R::timeUp}, {"healthDown", R::healthDown}, {"carReach", R::carReach}});
}

}  // namespace ironhawk
