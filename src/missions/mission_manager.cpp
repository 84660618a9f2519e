/*
 * Runs the stages of a mission, one at a time. StartMissionCaller goes through StartRandomMission,
 * which draws a stage and hands it CompleteMissionCaller; when the stage calls that,
 * OnMissionComplete frees the mission and passes the end on to the stored callback or, without
 * one, to the director. isActive and currentMission are set and cleared together, and a further
 * start is turned away until a completion or a failure clears them.
 */
#include "missions/mission_manager.h"

#include "base/global_strings.h"
#include "engine/core/content_context.h"
#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/runtime/prefs.h"
#include "missions/enemy_container.h"
#include "missions/mega_mission_manager.h"
#include "missions/semi_mission.h"

namespace ironhawk {

// Its stages spawn from the scene's EnemyContainer: it must hold targets of this kind.
static void CheckMission(const MissionManager& m, ih::LoadContext& ctx) {
    if (m.semiMission.empty()) {
        ih::PathScope p(ctx, "semiMission");
        ctx.Error("a mission needs at least one stage, found none");
    }
    ih::PathScope p(ctx, "missionName");
    const auto* c =
        static_cast<const EnemyContainer*>(ctx.FirstInFile(EnemyContainer::StaticType()));
    if (!c) {
        ctx.Error("the stages of a mission spawn from an EnemyContainer; the scene has none");
        return;
    }
    const char* name = MissionManager::NameOf(m.missionName);
    bool any = false;
    // The name used in the error below; MissionCapture keeps this default, the other kinds replace
    // it.
    const char* list = "civilians";
    switch (m.missionName) {
        case MissionManager::MissionName::Enemies:
            list = "enemies";
            for (auto& t : c->enemies) any |= bool(t);
            break;
        case MissionManager::MissionName::Chase:
            list = "aiCars";
            for (auto& e : c->aiCars) any |= bool(e);
            break;
        case MissionManager::MissionName::MissionReach:
            list = "chasePoint";
            for (auto& t : c->chasePoint) any |= bool(t);
            break;
        case MissionManager::MissionName::MissionCapture:
            for (auto& t : c->civilians) any |= bool(t);
            break;
    }
    if (!any)
        ctx.Error(std::string("a \"") + name +
                  "\" mission needs a template in the EnemyContainer's " + list + ", found none");
}

void MissionManager::Describe(ih::TypeBuilder<MissionManager>& t) {
    t.Field("semiMission", &MissionManager::semiMission)
        .Field("missionName", &MissionManager::missionName)
        .Op("StartRandomMission", &MissionManager::StartRandomMission)
        .Op("CompleteMissionCaller", &MissionManager::CompleteMissionCaller)
        .Op("OnMissionComplete", &MissionManager::OnMissionComplete)
        .Op("OnMissionFail", &MissionManager::OnMissionFail)
        .Check(&CheckMission);
}

// The director's lookup and the level check compare these spellings exactly, and the stage
// receives them as its type, so changing one here breaks content that names it.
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
    if (currentMission || isActive) return;
    StartRandomMission();
    currentAction = std::move(act);
}

int32_t MissionManager::UniqueRandomInt(int32_t min, int32_t max) {
    if (max <= min) return previous;
    // Without this case the loop below would never end: with min 0 and max 1 the only value is 0,
    // and a previous of 0 would be redrawn forever.
    if (max - min == 1 && previous == min) {
        ih::log::Info("{}: a single stage to draw from; it plays again", entity()->name());
        return previous;
    }
    // Starting from previous forces at least one draw. With three stages and previous at 1, a draw
    // of 1 is thrown away and 0 or 2 ends the loop.
    int32_t value = previous;
    while (value == previous) value = world().random().Range(min, max);
    previous = value;
    return value;
}

void MissionManager::StartRandomMission() {
    if (currentMission || isActive) {
        ih::log::Info("already mission active {}",
                      currentMission ? currentMission->entity()->name() : "");
        return;
    }
    if (totalSubMissions <= 0) {
        ih::log::Warning("{} ({}): no stage to start", entity()->name(), NameOf(missionName));
        return;
    }
    const int32_t index = UniqueRandomInt(0, totalSubMissions);
    // The total was taken at creation, so the index is checked against the list as it is now, and
    // an empty reference is turned down as well. The draw already counts as previous, so the next
    // start tries another stage if there is one.
    SemiMission* stage =
        size_t(index) < semiMission.size() ? semiMission[size_t(index)].get() : nullptr;
    if (!stage) {
        ih::log::Warning("{} ({}): stage {} is gone", entity()->name(), NameOf(missionName), index);
        return;
    }
    // Marked as running before the stage starts, because OnMissionComplete ignores a completion
    // that arrives while isActive is false.
    isActive = true;
    currentMission = stage;
    stage->StartMission(ih::Callback<>::Bind(this, &MissionManager::CompleteMissionCaller),
                        NameOf(missionName));
}

void MissionManager::OnMissionComplete() {
    const ih::Prefs* prefs = ih::Prefs::Of(world());
    ih::log::Info("mc unlocked  lvls :{}",
                  prefs ? prefs->GetInt(GlobalStringsContainer::UnlockedLevelCount, 0) : 0);
    if (!isActive) {
        ih::log::Info("No is active");
        return;
    }
    // Freed before the callback runs, so that the callback can start this mission again at once.
    currentMission = nullptr;
    isActive = false;
    if (!currentAction.empty())
        currentAction();
    else if (MegaMissionManager* m = MegaMissionManager::megaMission.get())
        m->EndMission();
}

void MissionManager::OnMissionFail() {
    // The callback is dropped uncalled, so the caller does not hear of the failure from here. A
    // stage started later through StartRandomMission alone then ends in the director's EndMission.
    currentAction = {};
    currentMission = nullptr;
    isActive = false;
}

}  // namespace ironhawk
