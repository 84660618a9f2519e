/*
 * Drives one mission stage from start to callback. StartMission stores the callback, InitMission
 * sets up clock, text and sound, and SpawnEnemies fills temp and starts the repeating
 * StartChecking. That check polls temp by mission type and either waits, goes back through
 * SpawnWaves to SpawnEnemies, or ends in Finish. Targets are not destroyed directly when a batch
 * ends: DestroyAll moves them from temp to the EnemyContainer's garbageCollector, which Fail
 * empties. isActive gates the check and the restart, so it has to change together with the stored
 * callback.
 */
#include "missions/semi_mission.h"

#include <algorithm>
#include <sstream>

#include "base/game_session.h"
#include "base/sound_manager.h"
#include "enemies/civilian_ai_controller.h"
#include "enemies/humanoid_ai.h"
#include "enemies/object_manager.h"
#include "engine/anim/animator.h"
#include "engine/core/content_context.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/kits/shooter_character.h"
#include "missions/drug_deal_manager.h"
#include "missions/enemy_container.h"
#include "missions/mega_mission_manager.h"
#include "missions/objective_manager.h"
#include "missions/spawn_point_info.h"
#include "missions/time_manager.h"
#include "player/jet_controller.h"
#include "player/player_manager.h"

namespace ironhawk {

// Compares against the names of enum values 0 to 3, so a new mission type is rejected at load
// until this bound is raised. The error text in CheckStage lists the same names by hand.
bool SemiMission::KnownType(const std::string& type) {
    for (int32_t n = 0; n <= 3; ++n)
        if (type == MissionManager::NameOf(MissionManager::MissionName(n))) return true;
    return false;
}

// What a designer can get wrong and the run would only find out mid-play.
static void CheckStage(const SemiMission& s, ih::LoadContext& ctx) {
    // An empty type passes, because StartMission can still supply one.
    if (!s.missionType.empty() && !SemiMission::KnownType(s.missionType)) {
        ih::PathScope p(ctx, "missionType");
        ctx.Error(
            "expected \"Enemies\", \"Chase\", \"MissionReach\" or \"MissionCapture\", found \"" +
            s.missionType + "\"");
    }
    if (s.totalEnemiesToSpawn < 0) {
        ih::PathScope p(ctx, "totalEnemiesToSpawn");
        ctx.Error("expected a count of 0 or more, found " + std::to_string(s.totalEnemiesToSpawn));
    }
    // The negated comparison also catches NaN, which a plain "startTime <= 0" would let through.
    if (s.hasTimeLimit && !(s.startTime > 0)) {
        ih::PathScope p(ctx, "startTime");
        std::ostringstream found;
        found << s.startTime;
        ctx.Error("a stage with a time limit needs a startTime above 0 s, found " + found.str());
    }
    // Positions are not reused within a batch, so each target needs its own: 5 targets with 4
    // positions is an error. A null entry still counts as a position here.
    const size_t positions = s.position.size();
    if (positions == 0) {
        ih::PathScope p(ctx, "position");
        ctx.Error("a stage needs spawn positions, found none");
    } else if (s.totalEnemiesToSpawn > 0 && positions < size_t(s.totalEnemiesToSpawn)) {
        ih::PathScope p(ctx, "position");
        ctx.Error(std::to_string(positions) + " spawn positions for totalEnemiesToSpawn " +
                  std::to_string(s.totalEnemiesToSpawn) + "; expected at least as many positions");
    }
    if (!s.hasWaves) return;
    // A negative totalWaves is raised to 0 before the cast; cast directly to size_t it would
    // become a huge count.
    if (s.wavesEnemies.size() < size_t(std::max(s.totalWaves, 0))) {
        ih::PathScope p(ctx, "wavesEnemies");
        ctx.Error(std::to_string(s.wavesEnemies.size()) + " entries for totalWaves " +
                  std::to_string(s.totalWaves) + "; expected one enemy count per wave");
    }
    // Entries beyond totalWaves are not checked. The path reports the zero-based index while the
    // text counts from one, so entry 2 is described as wave 3.
    for (size_t k = 0; k < s.wavesEnemies.size() && k < size_t(std::max(s.totalWaves, 0)); ++k)
        if (s.wavesEnemies[k] < 0) {
            ih::PathScope p(ctx, "wavesEnemies");
            ih::PathScope pk(ctx, std::to_string(k));
            ctx.Error("expected a count of 0 or more, found " + std::to_string(s.wavesEnemies[k]));
        } else if (positions > 0 && s.wavesEnemies[k] > int32_t(positions)) {
            ih::PathScope p(ctx, "wavesEnemies");
            ih::PathScope pk(ctx, std::to_string(k));
            ctx.Error("wave " + std::to_string(k + 1) + " asks for " +
                      std::to_string(s.wavesEnemies[k]) + " enemies at " +
                      std::to_string(positions) + " spawn positions");
        }
}

void SemiMission::Describe(ih::TypeBuilder<SemiMission>& t) {
    t.Field("position", &SemiMission::position)
        .Field("hasTimeLimit", &SemiMission::hasTimeLimit)
        .Field("startTime", &SemiMission::startTime)
        .Field("totalEnemiesToSpawn", &SemiMission::totalEnemiesToSpawn)
        .Field("missionType", &SemiMission::missionType)
        .Field("startHeading", &SemiMission::startHeading)
        .Field("endHeading", &SemiMission::endHeading)
        .Field("upRoof", &SemiMission::upRoof)
        .Field("yard", &SemiMission::yard)
        .Field("aiMission", &SemiMission::aiMission)
        .Field("drug", &SemiMission::drug)
        .Field("hasWaves", &SemiMission::hasWaves)
        .Field("totalWaves", &SemiMission::totalWaves)
        .Field("wavesEnemies", &SemiMission::wavesEnemies)
        .Op("InitMission", &SemiMission::InitMission)
        .Op("SpawnEnemies", &SemiMission::SpawnEnemies)
        .Op("StartChecking", &SemiMission::StartChecking)
        .Op("SpawnWaves", &SemiMission::SpawnWaves)
        .Op("DestroyAll", &SemiMission::DestroyAll)
        .Op("OnCompleteCurrentMission", &SemiMission::OnCompleteCurrentMission)
        .Op("Fail", &SemiMission::Fail)
        .Op("WatchVideo", &SemiMission::WatchVideo)
        .Op("OnMissionFail", &SemiMission::OnMissionFail)
        .Check(&CheckStage);
}

void SemiMission::StartMission(ih::Callback<> fun, const std::string& type) {
    // An empty callback leaves the stage untouched: nothing is stored, activated or spawned.
    if (fun.empty()) {
        ih::log::Info("Please resend a try to resend a function");
        return;
    }
    callNextMissionOnCompletion = std::move(fun);
    isActive = true;
    // An empty argument keeps the type set in the scene data.
    if (!type.empty()) missionType = type;
    InitMission();
}

// Sets the stage up in order: clock, objective line, sound, targets, then the drug deal and the
// arrows. The clock, director, text, sound and session are each optional, and a missing one skips
// only its own step. Without a director, missionStatement is shown as it already stands.
void SemiMission::InitMission() {
    if (TimeManager* clock = TimeManager::instance.get()) {
        // A stage without a limit hides the clock, so a countdown from an earlier stage cannot run
        // on into this one.
        if (hasTimeLimit)
            clock->StartTime(startTime);
        else
            clock->TurnOff();
    } else if (hasTimeLimit) {
        ih::log::Warning("{}: no mission clock in the scene; the stage runs without its time limit",
                         entity()->name());
    }
    if (MegaMissionManager* director = MegaMissionManager::megaMission.get())
        missionStatement =
            aiMission ? director->DrawLine(director->objectiveStartCarChase, "car-chase objective")
                      : director->DrawLine(director->objectiveStartShooting, "objective");
    if (ObjectiveManager* o = ObjectiveManager::instance.get())
        o->StartText(missionStatement, startHeading);
    if (SoundManager* sm = SoundManager::Instance.get()) {
        if (missionType == "Enemies") {
            const auto& clips = sm->arrayEffectObjectiveStart;
            // With no clips there is no valid index to draw, so the sound is skipped.
            if (!clips.empty())
                sm->EffectsSounds(
                    clips[size_t(world().random().Range(0, int32_t(clips.size())))].get());
        } else {
            sm->EffectsSounds(sm->missionStart.get());
        }
    }
    SpawnEnemies(missionType);
    if (aiMission && drug) drug->Init();
    if (GameSession* game = GameSession::Current()) game->TurnOnArrows(yard);
}

// Counts the unused values first, because the redraw loop below would never end if none were left.
// With the range 0 to 4 and 1 and 3 already used, two values are free: a draw of 3 is repeated, a
// draw of 2 is recorded and returned. An empty range has nothing free and gives -1.
int32_t SemiMission::UniqueRandomInt(int32_t min, int32_t max) {
    int32_t free = 0;
    for (int32_t i = min; i < max; ++i)
        free += std::find(usedValues.begin(), usedValues.end(), i) == usedValues.end();
    if (free == 0) return -1;
    int32_t v;
    do v = world().random().Range(min, max);
    while (std::find(usedValues.begin(), usedValues.end(), v) != usedValues.end());
    usedValues.push_back(v);
    return v;
}

void SemiMission::SpawnEnemies(const std::string& type) {
    // Positions are unique within one batch only; the next batch may draw them all again.
    usedValues.clear();
    EnemyContainer* container = EnemyContainer::enemyContainer.get();
    if (!container)
        ih::log::Warning("{}: no EnemyContainer in the scene; nothing to spawn", entity()->name());
    // A missing container skips just the spawning; the music and the repeating check below are
    // still started.
    for (int32_t n = 0; container && n < totalEnemiesToSpawn; ++n) {
        const int32_t index = UniqueRandomInt(0, int32_t(position.size()));
        if (index < 0) {
            ih::log::Warning("{}: {} targets asked for, {} free spawn positions; spawned {}",
                             entity()->name(), totalEnemiesToSpawn, position.size(), n);
            break;
        }
        ih::Entity* target = container->SpawnEnemy(type);
        if (!target) break;  // the container said why
        ih::Entity* at = position[size_t(index)].get();
        SpawnPointInfo* spot = at ? at->GetComponent<SpawnPointInfo>() : nullptr;
        if (spot)
            spot->Spawned(target);
        else
            ih::log::Info("Position not found");
        if (ObjectManager* om = target->GetComponent<ObjectManager>()) {
            // Lets the target free its position through SpawnPointInfo, which otherwise keeps its
            // first occupant.
            if (spot) om->TakeDel(ih::Callback<>::Bind(spot, &SpawnPointInfo::DoneCondition));
        } else {
            ih::log::Info("NotFound");
        }
        // Placed before it is switched on, so whatever runs on activation already sees the final
        // position. A null position leaves the target where the container put it.
        if (at) target->SetPositionAndRotation(at->position(), at->rotation());
        target->SetActive(true);
        if (type == "Enemies" && upRoof)
            if (HumanoidAi* soldier = target->GetComponent<HumanoidAi>();
                soldier && soldier->pointer)
                soldier->pointer->SetActive(true);
        temp.emplace_back(target);
        ih::log::Info("{}: {} target '{}' at position {}", entity()->name(), type, target->name(),
                      index);
    }
    if (SoundManager* sm = SoundManager::Instance.get())
        sm->MisssionBgSound(type == "Chase" ? sm->chaseChase.get() : sm->enemyShooting.get());
    InvokeRepeating("StartChecking", 3.0f, 3.0f);
}

// Cancels the check and hands over the targets even when OnCompleteCurrentMission returns early
// for want of a callback, so the polling ends either way.
void SemiMission::Finish() {
    OnCompleteCurrentMission();
    CancelInvoke("StartChecking");
    DestroyAll();
}

// Soldiers and cars switch themselves off some time after they fall; a reach point as the
// player enters it. A destroyed one counts as off.
static bool On(const ih::Ref<ih::Entity>& e) {
    return e && e->activeSelf();
}

// A plain return means "not yet" and leaves the repeating check to try again; only Finish cancels
// it from here.
void SemiMission::StartChecking() {
    // OnMissionFail clears isActive without touching temp, so the targets of a failed stage are
    // handed over here at the next check.
    if (!isActive) {
        DestroyAll();
        return;
    }
    // any_of over an empty list is false, which the branches below would read as every target
    // being down. Leaving here keeps an empty batch from counting as a win.
    if (temp.empty()) {
        DestroyAll();
        return;
    }
    if (missionType == "Enemies") {
        if (std::any_of(temp.begin(), temp.end(), On)) return;
        // currentWave counts the further waves already spawned. With totalWaves 2, clearing the
        // first batch starts wave 1, clearing that starts wave 2, and clearing that finds 2 < 2
        // false and finishes: three batches in all.
        if (hasWaves && currentWave < totalWaves) {
            SpawnWaves();
            return;
        }
        Finish();
    } else if (missionType == "Chase") {
        if (std::any_of(temp.begin(), temp.end(), On)) return;
        Finish();
    } else if (missionType == "MissionCapture") {
        for (auto& e : temp) {
            const CivilianAiController* civilian =
                e ? e->GetComponent<CivilianAiController>() : nullptr;
            // A destroyed civilian no longer holds the stage up, but a living target without the
            // civilian controller does, since it can never report a surrender.
            if (e && (!civilian || !civilian->isSurrended)) {
                ih::log::Info("Check ----- ");
                return;
            }
        }
        Finish();
    } else if (missionType == "MissionReach") {
        if (std::any_of(temp.begin(), temp.end(), On)) {
            ih::log::Info("Check ----- ");
            return;
        }
        // Done before Finish, so the health is already restored when the completion callback runs.
        RestorePlayerHealth();
        Finish();
    } else {
        DestroyAll();
    }
}

void SemiMission::RestorePlayerHealth() {
    ih::Entity* player = PlayerManager::CurrentPlayer();
    if (!player) return;
    // The Animator decides which form the player is in. The else belongs to this test, so a player
    // with an Animator but no ShooterCharacter is left as it is and not tried as a JetController.
    if (player->GetComponent<ih::Animator>()) {
        if (auto* robot = player->GetComponent<ih::ShooterCharacter>()) robot->currentHealth = 100;
    } else if (auto* eagle = player->GetComponent<JetController>()) {
        eagle->currentHealh = 100;  // the car form of this game
    }
}

void SemiMission::SpawnWaves() {
    // Before the increment, currentWave is also the index of the next entry. This is reached when
    // totalWaves promises more waves than wavesEnemies holds; the stage then counts as completed.
    if (size_t(currentWave) >= wavesEnemies.size()) {
        ih::log::Warning("{}: no enemy count for wave {} (wavesEnemies has {}); the waves end here",
                         entity()->name(), currentWave + 1, wavesEnemies.size());
        Finish();
        return;
    }
    ++currentWave;
    // Hands the finished batch to the container before the container's own DestroyAll runs, and
    // leaves temp empty for the new targets.
    DestroyAll();
    if (EnemyContainer* c = EnemyContainer::enemyContainer.get()) c->DestroyAll();
    // currentWave is one-based after the increment: the first further wave makes it 1 and reads
    // entry 0. This overwrites the count set in the scene data, as SpawnEnemies takes its batch
    // size from the same field.
    totalEnemiesToSpawn = wavesEnemies[size_t(currentWave - 1)];
    ih::log::Info("{}: wave {} of {}, {} enemies", entity()->name(), currentWave, totalWaves,
                  totalEnemiesToSpawn);
    SpawnEnemies(missionType);
}

// Transfers the batch to the container's garbageCollector and forgets it; no entity is destroyed
// here. Without a container the references are just dropped and the entities stay in the scene.
// Calling it again adds nothing, because temp is already empty.
void SemiMission::DestroyAll() {
    EnemyContainer* c = EnemyContainer::enemyContainer.get();
    if (c)
        for (auto& e : temp)
            if (e) c->garbageCollector.push_back(e);
    temp.clear();
}

void SemiMission::OnCompleteCurrentMission() {
    if (callNextMissionOnCompletion.empty()) {
        ih::log::Info("No Mission Defined");
        return;
    }
    if (aiMission && drug) drug->Reset();
    // Must come before the callback: the clock is shared, and stopping it afterwards would also
    // stop a countdown the callback had just started for another stage.
    StopClock();
    // Moved out and cleared, with isActive dropped, before the call. Code run by the callback
    // therefore finds this stage already over, and a nested call to this method stops at the empty
    // test.
    ih::Callback<> callback = std::move(callNextMissionOnCompletion);
    callNextMissionOnCompletion = {};
    isActive = false;
    callback();
    if (MegaMissionManager* director = MegaMissionManager::megaMission.get())
        missionEndStatement = director->DrawLine(director->objectiveEnd, "closing");
    if (ObjectiveManager* o = ObjectiveManager::instance.get())
        o->StartText(missionEndStatement, endHeading);
}

// Clears the field and then restarts the stage. isActive is left true on purpose of the restart,
// since WatchVideo does nothing without it; OnMissionFail is the way to end a stage for good. The
// container's list is emptied even when the stage is not active.
void SemiMission::Fail() {
    if (isActive) {
        ih::log::Info("Fail");
        CancelInvoke("StartChecking");
        DestroyAll();
    }
    if (EnemyContainer* c = EnemyContainer::enemyContainer.get()) {
        if (missionType != "Chase")  // a chase stage's leftovers are the scene's own cars
            for (auto& e : c->garbageCollector)
                if (e) world().Destroy(e.get());
        // Also runs for a chase, whose cars are taken off the list without being destroyed.
        c->garbageCollector.clear();
    }
    Invoke("WatchVideo", 0.0f);
}

void SemiMission::WatchVideo() {
    // The callback is passed by value, so StartMission moves from a copy and stores it back in the
    // same member.
    if (isActive) StartMission(callNextMissionOnCompletion, missionType);
}

// Ends the stage without a restart: with the callback gone and isActive false, WatchVideo has no
// effect.
void SemiMission::OnMissionFail() {
    callNextMissionOnCompletion = {};
    isActive = false;
    StopClock();
}

// A countdown left running after its stage would fail the level that the stage won or left.
void SemiMission::StopClock() {
    // A stage without a limit leaves the shared clock alone.
    if (!hasTimeLimit) return;
    if (TimeManager* clock = TimeManager::instance.get()) clock->TurnOff();
}

void SemiMission::OnFrame() {
    if (!isActive) return;
    if (const ih::Input* in = world().GetSystem<ih::Input>(); in && in->GetKeyDown("Z"))
        WatchVideo();
}

}  // namespace ironhawk
