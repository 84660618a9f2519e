/*
 * Bridges a level to the mission director. Loading checks that the scene holds a director and, for
 * a named type, a matching mission. Enabling the level starts the mission with MissionComplete as
 * its callback, and the mission's end comes back through that callback to close the level.
 */
#include "missions/mission_level_scene.h"

#include "base/game_session.h"
#include "engine/core/content_context.h"
#include "engine/core/entity.h"
#include "engine/core/log.h"
#include "missions/mega_mission_manager.h"
#include "missions/semi_mission.h"

namespace ironhawk {

static void CheckLevel(const MissionLevelScene& s, ih::LoadContext& ctx) {
    ih::PathScope p(ctx, "missionType");
    if (!s.missionType.empty() && !SemiMission::KnownType(s.missionType)) {
        ctx.Error(
            "expected \"Enemies\", \"Chase\", \"MissionReach\", \"MissionCapture\" or \"\", found "
            "\"" +
            s.missionType + "\"");
        // Stops here because an unknown name would otherwise be reported a second time as missing
        // from the director.
        return;
    }
    const auto* director =
        static_cast<const MegaMissionManager*>(ctx.FirstInFile(MegaMissionManager::StaticType()));
    if (!director) {
        ctx.Error("a mission level needs a MegaMissionManager in the scene, found none");
        return;
    }
    if (s.missionType.empty()) return;
    // Without this test a name the director lacks would still play something, since its lookup
    // falls back to index 0.
    for (auto& m : director->missions)
        if (m && s.missionType == MissionManager::NameOf(m->missionName)) return;
    ctx.Error("the MegaMissionManager has no mission \"" + s.missionType + "\"");
}

void MissionLevelScene::Describe(ih::TypeBuilder<MissionLevelScene>& t) {
    t.Field("missionType", &MissionLevelScene::missionType)
        .Op("MissionComplete", &MissionLevelScene::MissionComplete)
        .Check(&CheckLevel);
}

void MissionLevelScene::OnEnable() {
    // The reference is filled in when the director is created, so the director must exist before
    // this level is switched on.
    MegaMissionManager* director = MegaMissionManager::megaMission.get();
    if (!director) {
        ih::log::Error("{}: no mission director in the scene; the level cannot start",
                       entity()->name());
        return;
    }
    Report("Mission Start : " + missionNameForAnalyticsBase);
    director->StartMission(ih::Callback<>::Bind(this, &MissionLevelScene::MissionComplete),
                           missionType);
}

void MissionLevelScene::MissionComplete() {
    if (!entity()->activeSelf()) return;  // the director repeats its callback on a later end
    CustomSceneMangement::MissionComplete();
    Report("Mission End : " + missionNameForAnalyticsBase);
    if (GameSession* game = GameSession::Current()) game->OnComplete();
    entity()->SetActive(false);
}

}  // namespace ironhawk
