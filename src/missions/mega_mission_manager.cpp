#include "missions/mega_mission_manager.h"

#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "engine/core/world.h"

namespace ironhawk {

int32_t MegaMissionManager::missonManager(const std::string& str) const {
    for (size_t i = 0; i < missions.size(); ++i)
        if (missions[i] && str == MissionManager::NameOf(missions[i]->missionName))
            return int32_t(i);
    return 0;
}

void MegaMissionManager::StartMission(ih::Callback<> act, const std::string& missionType) {
    const int32_t index = missonManager(missionType);
    if (size_t(index) < missions.size() && missions[size_t(index)])
        missions[size_t(index)]->StartMissionCaller(
            ih::Callback<>::Bind(this, &MegaMissionManager::EndMission));
    else
        ih::log::Warning("MegaMissionManager '{}': no mission at index {} to start",
                         entity()->name(), index);
    action = std::move(act);
    missionStartedTimeStamp = float(world().time().realtime);
}

// The callback is kept: a later EndMission invokes it again.
void MegaMissionManager::EndMission() {
    ih::Callback<> callback = action;
    hasMission = false;
    currentMission = nullptr;
    if (!callback.empty()) callback();
    ih::log::Info("Mission Completed");
}

void MegaMissionManager::OnMissionFail() {
    hasMission = false;
    currentMission = nullptr;
    action = {};
}

}  // namespace ironhawk
