/*
 * Runs a fight that ends when the last countable model is down. Enabling the scene arms the living
 * models, and from then on OnFrame recounts the standing ones from scratch and aims them at the
 * current player form, so no death event has to reach the scene. A count of zero leads into
 * MissionComplete, where done_ blocks a second completion until the scene is enabled again.
 */
#include "missions/mech_scene.h"

#include "base/game_session.h"
#include "base/sound_manager.h"
#include "engine/core/content_context.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "missions/objective_manager.h"
#include "player/player_manager.h"

namespace ironhawk {

namespace {

// Only a model that can die can be counted: a battleship model has no behaviour of its own.
bool Counts(const MechEnemyAi& m) { return m.modelType != MechEnemyAi::ModelType::battleship; }

// With no countable model, OnFrame would find nothing standing and complete the level on its first
// frame, so such content is reported while loading.
void CheckScene(const MechScene& s, ih::LoadContext& ctx) {
    ih::PathScope p(ctx, "mechs");
    size_t counted = 0;
    for (auto& m : s.mechs) counted += m && Counts(*m);
    if (counted == 0) ctx.Error("a mech scenario needs mechs or anti-aircraft models to fight, found none");
}

}  // namespace

void MechScene::Describe(ih::TypeBuilder<MechScene>& t) {
    t.Field("mechs", &MechScene::mechs)
        .Field("missionStatement", &MechScene::missionStatement)
        .Field("missionEnd", &MechScene::missionEnd)
        .Op("MissionComplete", &MechScene::MissionComplete)
        .Check(&CheckScene);
}

void MechScene::OnEnable() {
    if (ObjectiveManager* o = ObjectiveManager::instance.get()) o->StartText(missionStatement, heading);
    Report("Mission Start : " + missionNameForAnalyticsBase);
    done_ = false;
    for (auto& ref : mechs)
        if (MechEnemyAi* m = ref.get(); m && Counts(*m) && !m->dead()) m->isAlive = true;
}

void MechScene::OnFrame() {
    if (done_) return;
    ih::Entity* player = PlayerManager::CurrentPlayer();
    int32_t standing = 0;
    for (auto& ref : mechs) {
        MechEnemyAi* m = ref.get();
        // An empty reference is passed over like a dead model, so a mech that has vanished cannot
        // hold up the win.
        if (!m || !Counts(*m) || m->dead()) continue;
        ++standing;
        m->Target(player);
    }
    remaining = standing;
    if (standing == 0) MissionComplete();
}

void MechScene::MissionComplete() {
    if (done_) return;
    // Set before the calls below, so that one of them leading back here returns at once.
    done_ = true;
    CustomSceneMangement::MissionComplete();
    if (ObjectiveManager* o = ObjectiveManager::instance.get()) o->StartText(missionEnd, "");
    if (SoundManager* sm = SoundManager::Instance.get()) sm->EffectsSounds(sm->onComplete.get());
    Report("Mission End : " + missionNameForAnalyticsBase);
    if (GameSession* game = GameSession::Current()) game->OnComplete();
    entity()->SetActive(false);
}

}  // namespace ironhawk
