/*
 * Keeps one integer in the preferences store, and both writers clamp it to 0..10 and hand it to
 * StoreHighest, which saves it at once.
 */
#include "base/level_progress.h"

#include <algorithm>

#include "base/global_strings.h"
#include "engine/runtime/prefs.h"

namespace ironhawk {

int32_t VelkGlobalGameManager::getHighestUnlockedLevel() {
    const ih::Prefs* p = ih::Prefs::Of(world());
    // A missing store and a missing key both give 1, so callers can't tell them apart.
    return p && p->HasKey(Constants::highestLevel) ? p->GetInt(Constants::highestLevel) : 1;
}

static void StoreHighest(ih::World& w, int32_t value) {
    ih::Prefs* p = ih::Prefs::Of(w);
    if (!p) {
        ih::log::Error("VelkGlobalGameManager: no store; \"{}\" = {} not kept", Constants::highestLevel, value);
        return;
    }
    p->SetInt(Constants::highestLevel, value);
    p->Save();
}

void VelkGlobalGameManager::forceSetHighestLevel(int32_t levelSet) {
    // Widened to 64 bits first, so adding 1 to the largest int32_t can't overflow before the
    // clamp.
    const int64_t next = int64_t(levelSet) + 1;
    StoreHighest(world(), int32_t(std::clamp<int64_t>(next, 0, 10)));
}

void VelkGlobalGameManager::setLevelCompleted() {
    const int32_t candidate = int32_t(std::clamp<int64_t>(int64_t(currentLevel) + 1, 0, 10));
    const ih::Prefs* p = ih::Prefs::Of(world());
    // With currentLevel 3 the candidate is 4: a stored 4 or 7 returns here, a stored 2 is raised
    // to 4.
    if (p && p->HasKey(Constants::highestLevel) && p->GetInt(Constants::highestLevel) >= candidate) return;
    StoreHighest(world(), candidate);
}

}  // namespace ironhawk
