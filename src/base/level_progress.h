#pragma once
// The stored highest unlocked level ("HighestLevel"): a persistent singleton with no state of
// its own beyond the level confirmed in the level selection; every answer comes from the store.
#include <cstdint>

#include "base/singletons.h"

namespace ironhawk {

class VelkGlobalGameManager : public PersistantSingleton<VelkGlobalGameManager> {
    IH_OBJECT(VelkGlobalGameManager, PersistantSingleton<VelkGlobalGameManager>)
public:
    static void Describe(ih::TypeBuilder<VelkGlobalGameManager>& t) {
        t.Field("currentLevel", &VelkGlobalGameManager::currentLevel)
            .Op("getHighestUnlockedLevel", &VelkGlobalGameManager::getHighestUnlockedLevel)
            .Op("forceSetHighestLevel", &VelkGlobalGameManager::forceSetHighestLevel)
            .Op("setLevelCompleted", &VelkGlobalGameManager::setLevelCompleted);
    }
    int32_t currentLevel = 1;  // written by the level selection

    // The stored value; 1 when absent.
    virtual int32_t getHighestUnlockedLevel();
    // Stores levelSet + 1 within 0..10, also when lower than before, and flushes.
    virtual void forceSetHighestLevel(int32_t levelSet);
    // Stores currentLevel + 1 within 0..10 when absent or higher than the stored value.
    virtual void setLevelCompleted();
};

}  // namespace ironhawk
