/*
 * Advances the stored level progress when a scenario is completed, and forwards scenario events to
 * analytics under the entity's name.
 */
#include "missions/custom_scene_mangement.h"

#include "base/global_strings.h"
#include "base/level_progress.h"
#include "base/main_ui_handler.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/runtime/prefs.h"
#include "services/velk_analytics_manager.h"

namespace ironhawk {

void CustomSceneMangement::MissionComplete() {
    MainUIHandler* menu = MainUIHandler::instance.get();
    if (!menu) {
        ih::log::Info("{}: no level selection was made; level progress unchanged", entity()->name());
        return;
    }
    VelkGlobalGameManager* levels = VelkGlobalGameManager::Instance();
    ih::Prefs* prefs = ih::Prefs::Of(world());
    if (!levels || !prefs) return;
    // Replaying an earlier level leaves progress alone.
    if (levels->getHighestUnlockedLevel() != menu->currentlySelectedThumb) return;
    const std::string& key = GlobalStringsContainer::UnlockedLevelCount;
    // The level manager gets the stored count as it was before the increase. A missing key reads
    // as 1; then 1 becomes 2, 9 becomes 10, and 10 stays.
    levels->forceSetHighestLevel(prefs->GetInt(key, 1));
    if (const int32_t n = prefs->GetInt(key, 1); n <= 9) prefs->SetInt(key, n + 1);
    prefs->Save();
}

void CustomSceneMangement::Report(const std::string& event) {
    ReportGeneralEventAndLog(entity()->name(), event);
}

}  // namespace ironhawk
