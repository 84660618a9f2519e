/*
 * Picks a mission, starts it and relays its end to whoever asked for it. StartMission has a named
 * route, which does not look at hasMission, and a random route, which is refused while hasMission
 * is set. On both, the started MissionManager gets EndMission as its callback, and EndMission
 * clears the running state before it invokes the stored action. OnMissionFail clears the same
 * state but drops the action uncalled.
 */
#include "missions/mega_mission_manager.h"

#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "missions/enemy_container.h"

namespace ironhawk {

int32_t MegaMissionManager::missonManager(const std::string& str) const {
    // Null entries are skipped but keep their place, so the result indexes missions directly.
    for (size_t i = 0; i < missions.size(); ++i)
        if (missions[i] && str == MissionManager::NameOf(missions[i]->missionName))
            return int32_t(i);
    return 0;
}

int32_t MegaMissionManager::MissionNo() {
    // r runs from 0 to 99: 51 to 80 gives 30 values and 91 to 99 gives 9, which makes the 39. A
    // draw of 85 falls between the two bands and gives 0.
    const int32_t r = world().random().Range(0, 100);
    return (r >= 51 && r <= 80) || (r >= 91 && r <= 99) ? 1 : 0;
}

void MegaMissionManager::StartMission(ih::Callback<> act, const std::string& missionType) {
    missionStartedTimeStamp = float(world().time().realtime);
    const auto start = [&](int32_t index) -> MissionManager* {
        MissionManager* m =
            size_t(index) < missions.size() ? missions[size_t(index)].get() : nullptr;
        if (m)
            m->StartMissionCaller(ih::Callback<>::Bind(this, &MegaMissionManager::EndMission));
        else
            ih::log::Warning("{}: no mission at index {} to start", entity()->name(), index);
        return m;
    };
    if (!missionType.empty()) {
        start(missonManager(missionType));
        action = std::move(act);
        return;
    }
    if (missions.empty() || hasMission) {
        ih::log::Info("Already has a  mission");
        return;
    }
    int32_t index = MissionNo();
    if (size_t(index) >= missions.size()) {
        // The draw reaches the second mission; a level with one plays that one.
        ih::log::Info("{}: drew mission {} of {}; starting mission 0", entity()->name(), index,
                      missions.size());
        index = 0;
    }
    MissionManager* m = start(index);
    hasMission = true;
    currentMission = m;
    action = std::move(act);
    ClearPrevious();
}

void MegaMissionManager::ClearPrevious() {
    if (EnemyContainer* c = EnemyContainer::enemyContainer.get()) c->DestroyAll();
}

// The callback is kept: a later EndMission invokes it again.
void MegaMissionManager::EndMission() {
    // A copy is called because the callback may start another mission, which overwrites action
    // while the call is still running. The state is cleared first so that such a start is not
    // refused.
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

std::string MegaMissionManager::DrawLine(const std::vector<std::string>& pool, const char* what) {
    if (pool.empty()) {
        ih::log::Warning("{}: no {} line to draw", entity()->name(), what);
        return {};
    }
    return pool[size_t(world().random().Range(0, int32_t(pool.size())))];
}

}  // namespace ironhawk
