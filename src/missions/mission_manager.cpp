#include "missions/mission_manager.h"

#include "engine/core/entity.h"
#include "engine/core/log.h"

namespace ironhawk {

const char* MissionManager::NameOf(MissionName n) {
    switch (n) {
        case MissionName::Enemies:
            return "Enemies";
        case MissionName::Chase:
            return "Chase";
        case MissionName::MissionReach:
            return "MissionReach";
        case MissionName::MissionCapture:
            return "MissionCapture";
    }
    return "";
}

void MissionManager::StartMissionCaller(ih::Callback<> act) {
    if (isActive) return;
    StartRandomMission();
    currentAction = std::move(act);
}

void MissionManager::StartRandomMission() {
    if (isActive) {
        ih::log::Info("already mission active {}", NameOf(missionName));
        return;
    }
    ih::log::Warning("MissionManager '{}' ({}): no stage to start", entity()->name(),
                     NameOf(missionName));
}

}  // namespace ironhawk
