/*
 * Runs a flying mission in two phases: destroy every counted gun and prop, then land. Enabling
 * hands the player over to the hover eagle and shows the first objective. Each frame then recounts
 * what still stands; at zero the landing pad is marked once, and from there the landing check
 * decides completion. The scene check at load applies the same counting rules, so a level that
 * would start already cleared is reported.
 */
#include "missions/hover_eagle_scene.h"

#include "base/game_session.h"
#include "base/sound_manager.h"
#include "engine/core/content_context.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/kits/minimap_marker.h"
#include "engine/runtime/trace.h"
#include "missions/objective_manager.h"
#include "missions/parkdistance.h"
#include "player/helicopter_controller.h"
#include "player/player_manager.h"

namespace ironhawk {

namespace {

// Accepts null and objects without a marker, so callers need not test for either.
void ShowMarker(ih::Entity* e, bool on) {
    if (!e) return;
    if (auto* m = e->GetComponent<ih::MinimapMarker>()) m->SetVisible(on);
}

// Shared by the load check and the frame count, so both agree on what a standing target is.
bool Standing(const DestructableItems& d) { return d.isActive && d.isAlive; }

// The level cannot be played without an eagle that flies and parks, nor won without targets.
void CheckScene(const HoverEagleScene& s, ih::LoadContext& ctx) {
    {
        ih::PathScope p(ctx, "hoverEagle");
        if (!s.hoverEagle)
            ctx.Error("a hover eagle level needs its hover eagle, found none");
        else if (!s.hoverEagle->GetComponent<HelicopterController>() || !s.hoverEagle->GetComponent<parkdistance>())
            ctx.Error("the hover eagle needs a HelicopterController and a parkdistance landing check, \"" +
                      s.hoverEagle->name() + "\" lacks one");
    }
    if (!s.start) {
        ih::PathScope p(ctx, "start");
        ctx.Error("a hover eagle level needs a start point, found none");
    }
    size_t counted = 0;
    // Battleships and empty entries add nothing, as in OnFrame: one gun, one battleship and one
    // prop give 2. With a count of zero the first frame would find nothing standing and ask for
    // the landing at once.
    for (auto& g : s.guns) counted += g && g->modelType != MechEnemyAi::ModelType::battleship;
    for (auto& t : s.targets) counted += bool(t);
    if (counted == 0) {
        ih::PathScope p(ctx, "targets");
        ctx.Error("a hover eagle level needs guns or props to bomb, found none");
    }
    // A target that is unarmed or not alive would pass for destroyed from the first frame. The
    // index goes into the path so that the error points at the entry.
    for (size_t i = 0; i < s.targets.size(); ++i)
        if (s.targets[i] && !Standing(*s.targets[i])) {
            ih::PathScope p(ctx, "targets");
            ih::PathScope q(ctx, std::to_string(i));
            ctx.Error("a target must start armed and alive (isActive, isAlive), \"" + s.targets[i]->entity()->name() +
                      "\" is not");
        }
}

}  // namespace

void HoverEagleScene::Describe(ih::TypeBuilder<HoverEagleScene>& t) {
    t.Field("hoverEagle", &HoverEagleScene::hoverEagle)
        .Field("start", &HoverEagleScene::start)
        .Field("hoverStuff", &HoverEagleScene::hoverStuff)
        .Field("hidden", &HoverEagleScene::hidden)
        .Field("guns", &HoverEagleScene::guns)
        .Field("targets", &HoverEagleScene::targets)
        .Field("pad", &HoverEagleScene::pad)
        .Field("missionStatement", &HoverEagleScene::missionStatement)
        .Field("parkStatement", &HoverEagleScene::parkStatement)
        .Field("missionEnd", &HoverEagleScene::missionEnd)
        .Op("MissionComplete", &HoverEagleScene::MissionComplete)
        .Check(&CheckScene);
}

// Looked up on each call; null when there is no eagle or it has no landing check, and OnFrame then
// does not complete the mission.
parkdistance* HoverEagleScene::Landing() const {
    ih::Entity* e = hoverEagle.get();
    return e ? e->GetComponent<parkdistance>() : nullptr;
}

void HoverEagleScene::OnEnable() {
    // Both phases start over each time the scenario is switched on.
    done_ = cleared_ = false;
    for (auto& e : hidden)
        if (e) e->SetActive(false);
    // Without a player manager the eagle is only switched on, and the start point goes unused.
    if (PlayerManager* pm = PlayerManager::instance.get())
        pm->HandOverTo(hoverEagle.get(), start.get());
    else if (ih::Entity* e = hoverEagle.get())
        e->SetActive(true);
    // After the eagle: its control panel looks for the first hover controller when enabled.
    for (auto& e : hoverStuff)
        if (e) e->SetActive(true);
    // The pad stays unmarked until the targets are gone.
    ShowMarker(pad.get(), false);
    if (ObjectiveManager* o = ObjectiveManager::instance.get()) o->StartText(missionStatement, heading);
    Report("Mission Start : " + missionNameForAnalyticsBase);
    // A gun already dead is passed over and keeps its state.
    for (auto& ref : guns)
        if (MechEnemyAi* m = ref.get(); m && !m->dead()) m->isAlive = true;
}

void HoverEagleScene::OnFrame() {
    if (done_) return;
    ih::Entity* player = PlayerManager::CurrentPlayer();
    // Counted from scratch each frame, so no death callback is needed and no missed one can leave
    // the count wrong.
    int32_t standing = 0;
    for (auto& ref : guns) {
        MechEnemyAi* m = ref.get();
        // Battleships are neither aimed at the player here nor needed for the win.
        if (!m || m->modelType == MechEnemyAi::ModelType::battleship) continue;
        if (m->dead()) {
            ShowMarker(m->entity(), false);
            continue;
        }
        ++standing;
        // Set again each frame, so the guns follow a change of the current player.
        m->Target(player);
    }
    for (auto& ref : targets) {
        DestructableItems* d = ref.get();
        if (!d) continue;
        if (Standing(*d)) ++standing;
        else ShowMarker(d->entity(), false);
    }
    remaining = standing;
    // A landing made while something still stands is not looked at.
    if (standing > 0) return;
    // The landing phase is announced once, although this point is reached on every later frame
    // until the mission is done.
    if (!cleared_) {
        cleared_ = true;
        ShowMarker(pad.get(), true);
        if (ObjectiveManager* o = ObjectiveManager::instance.get()) o->StartText(parkStatement, heading);
        if (ih::Trace::Of(world())) ih::TraceEvent(world(), "hover.cleared", {{"by", entity()->Path()}});
    }
    // Tested in the same frame as the clearing: an eagle that already counts as landed when the
    // last target falls completes the mission at once.
    if (const parkdistance* landing = Landing(); landing && landing->inperfection) MissionComplete();
}

// The level's roofs and pad stay: the eagle stands on them behind the completion panel.
void HoverEagleScene::MissionComplete() {
    if (done_) return;
    // Set before the calls below, so a repeated or nested call returns at the check above and the
    // progress, sound and session steps run once per enabling.
    done_ = true;
    CustomSceneMangement::MissionComplete();
    if (ObjectiveManager* o = ObjectiveManager::instance.get()) o->StartText(missionEnd, "");
    if (SoundManager* sm = SoundManager::Instance.get()) sm->EffectsSounds(sm->onComplete.get());
    Report("Mission End : " + missionNameForAnalyticsBase);
    if (GameSession* game = GameSession::Current()) game->OnComplete();
}

}  // namespace ironhawk
