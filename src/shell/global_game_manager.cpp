/*
 * Holds the level-lock state and keeps it in one file in the device's persistent data folder. The
 * lock operations change memory only; Save has to be called for a change to outlast the run. Save
 * and LoadingData share SaveFile for the location and the DataManager functions for the bytes, and
 * both report failure by a log line and false.
 */
#include "shell/global_game_manager.h"

#include "engine/core/file_read.h"
#include "engine/core/file_write.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/runtime/device.h"
#include "shell/data_manager.h"

namespace ironhawk {

void GlobalGameManager::Describe(ih::TypeBuilder<GlobalGameManager>& t) {
    // All three fields are registered, but `startLevel` is not part of the saved record.
    t.Field("totalLevels", &GlobalGameManager::totalLevels)
        .Field("levelsUnlocked", &GlobalGameManager::levelsUnlocked)
        .Field("startLevel", &GlobalGameManager::startLevel)
        .Op("LockUnlockAllLevel", &GlobalGameManager::LockUnlockAllLevel)
        .Op("UnlockLevel", &GlobalGameManager::UnlockLevel)
        .Op("Save", &GlobalGameManager::Save)
        .Op("LoadingData", &GlobalGameManager::LoadingData);
}

void GlobalGameManager::LockUnlockAllLevel(bool value) {
    // Locking everything still leaves level 1 open.
    levelsUnlocked = value ? totalLevels : 1;
}

void GlobalGameManager::UnlockLevel(int32_t levelNo) {
    // Only raises the mark: with 5 unlocked, level 3 changes nothing and level 7 makes it 7. The
    // levels between count as unlocked too.
    if (levelsUnlocked < levelNo) levelsUnlocked = levelNo;
}

std::filesystem::path GlobalGameManager::SaveFile() const {
    const ih::Device* d = ih::Device::Of(world());
    // An empty path stands for no device; Save treats it as a failure, LoadingData as nothing to
    // load.
    if (!d) return {};
    return std::filesystem::path(d->persistentDataPath().string() + "/dataManager.dat");
}

bool GlobalGameManager::Save() {
    const std::filesystem::path file = SaveFile();
    if (file.empty()) {
        ih::log::Error("GlobalGameManager: no data folder; the level record is not saved");
        return false;
    }
    const std::vector<uint8_t> bytes = WriteDataManager({totalLevels, levelsUnlocked});
    std::string why;
    if (!ih::ReplaceFileAtomically(file, bytes, why)) {
        ih::log::Error("GlobalGameManager: the level record is not saved: {}", why);
        return false;
    }
    return true;
}

bool GlobalGameManager::LoadingData() {
    const std::filesystem::path file = SaveFile();
    if (file.empty()) return true;
    std::vector<uint8_t> bytes;
    std::string why;
    switch (ih::ReadRegularFile(file, bytes, why, kMaxDataManagerBytes)) {
        case ih::FileRead::Missing:
            // No file yet is the normal state before the first save, so the current values stay
            // and the load counts as successful.
            return true;
        case ih::FileRead::Failed:
            ih::log::Error("GlobalGameManager: cannot read {}: {}; levels unchanged", file.string(),
                           why);
            return false;
        case ih::FileRead::Ok:
            break;
    }
    const DataManagerRead read = ReadDataManager(bytes);
    if (!read.record) {
        ih::log::Error("GlobalGameManager: {}: {}; levels unchanged", file.string(), read.error);
        return false;
    }
    // Assigned only once the whole record is accepted, so a refused file leaves both fields alone.
    // The saved `totalLevels` also replaces the value the field had before loading.
    totalLevels = read.record->totalLevels;
    levelsUnlocked = read.record->levelsUnlocked;
    return true;
}

}  // namespace ironhawk
