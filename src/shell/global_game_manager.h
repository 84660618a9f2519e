#pragma once
// A level-lock holder that keeps its two counters in the save file "dataManager.dat" of the
// data folder. Save replaces the file whole, so a run killed while saving leaves the previous
// record; a file that is not a DataManager record is refused and the counters stay as they were.
#include <cstdint>
#include <filesystem>

#include "engine/core/component.h"

namespace ironhawk {

class GlobalGameManager : public ih::Component {
    IH_OBJECT(GlobalGameManager, ih::Component)
public:
    static void Describe(ih::TypeBuilder<GlobalGameManager>& t);

    int32_t totalLevels = 0;
    int32_t levelsUnlocked = 0;
    int32_t startLevel = 0;

    int32_t LevelsUnlocked() const { return levelsUnlocked; }
    void SetLevelsUnlocked(int32_t v) { levelsUnlocked = v; }
    int32_t StartLevel() const { return startLevel; }
    void SetStartLevel(int32_t v) { startLevel = v; }

    // All levels (true) or only the first.
    void LockUnlockAllLevel(bool value);
    // Raises the unlocked count to levelNo; never lowers it.
    void UnlockLevel(int32_t levelNo);
    // False, with an error in the log, when the file could not be replaced.
    bool Save();
    // True when a record was read or there is no save file; false, with the reason in the log,
    // when the file is not a DataManager record. Only a record read whole changes the counters.
    bool LoadingData();

    // The data folder's path followed directly by "/dataManager.dat"; empty without a device.
    std::filesystem::path SaveFile() const;
};

}  // namespace ironhawk
