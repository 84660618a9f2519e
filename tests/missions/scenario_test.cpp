// The scenario scenes: the enemy-base scenario with its pooled guards, the battleship scenario
// with its ships, guns and shore guards, and the level progress a completion records.
#include <gtest/gtest.h>

#include "base/level_progress.h"
#include "base/main_ui_handler.h"
#include "enemies/aircraft_enemy_script.h"
#include "enemies/boat_script.h"
#include "fixtures/guard_world.h"
#include "missions/base_enemies_scene.h"
#include "missions/battle_ship_scene.h"
#include "missions/objective_manager.h"
#include "missions/scene_enemies_spawner.h"

namespace guardtest {
namespace {

using ironhawk::AIType;
using ironhawk::BaseEnemiesScene;
using ironhawk::BattleShipScene;
using ironhawk::HEnemy;

// Three patrolling guards with routes of three waypoints and two stationary ones.
const char* kBase = R"(,
    {"id": "base", "name": "Base", "active": false, "position": [0, 0, 10], "components": [
        {"type": "BaseEnemiesScene", "heading": "Enemy Base", "missionNameForAnalyticsBase": "TestBase",
         "missionStatement": "Clear the base.", "missionEnd": "Base cleared.",
         "wapointList": ["r0", "r1", "r2"], "enemiesPositionwithWayPoint": ["s0", "s1", "s2"],
         "statiEnemiesPosition": ["post0", "post1"]}],
      "children": [
        {"id": "r0", "name": "R0", "components": [{"type": "WayPointsList", "waypoints": ["a0", "b0", "c0"]}], "children": [
            {"id": "a0", "name": "A", "position": [-9, 0, 0]}, {"id": "b0", "name": "B", "position": [-9, 0, 6]},
            {"id": "c0", "name": "C", "position": [-4, 0, 6]}]},
        {"id": "r1", "name": "R1", "components": [{"type": "WayPointsList", "waypoints": ["a1", "b1", "c1"]}], "children": [
            {"id": "a1", "name": "A", "position": [9, 0, 0]}, {"id": "b1", "name": "B", "position": [9, 0, 6]},
            {"id": "c1", "name": "C", "position": [4, 0, 6]}]},
        {"id": "r2", "name": "R2", "components": [{"type": "WayPointsList", "waypoints": ["a2", "b2", "c2"]}], "children": [
            {"id": "a2", "name": "A", "position": [-3, 0, 12]}, {"id": "b2", "name": "B", "position": [3, 0, 12]},
            {"id": "c2", "name": "C", "position": [0, 0, 8]}]},
        {"id": "s0", "name": "S0", "position": [-9, 0, 2]}, {"id": "s1", "name": "S1", "position": [9, 0, 2]},
        {"id": "s2", "name": "S2", "position": [0, 0, 10]},
        {"id": "post0", "name": "Post0", "position": [-3, 0, -2], "rotation": [0, 180, 0]},
        {"id": "post1", "name": "Post1", "position": [3, 0, -2], "rotation": [0, 180, 0]}]})";

// Both arguments are the inside of a JSON array of quoted ids, such as "ship0", "ship1" in their
// quotes, and an argument without entries leaves that array empty. The shore spawner with its two
// places is part of the scene in either case.
std::string Battle(const std::string& ships, const std::string& guns) {
    return R"(,
    {"id": "battle", "name": "Battle", "active": false, "position": [0, 0, -10], "components": [
        {"type": "BattleShipScene", "heading": "Fleet", "missionNameForAnalyticsBase": "TestFleet",
         "missionStatement": "Sink them.", "missionEnd": "Sunk.", "battleShips": ["Ship"], "antiAirCraft": "Gun",
         "battleShipPosition": [)" + ships + R"(], "antiAircraftPositions": [)" + guns + R"(]}],
      "children": [
        {"id": "ship0", "name": "ShipAt0", "position": [-20, 0, -20]}, {"id": "ship1", "name": "ShipAt1", "position": [20, 0, -20]},
        {"id": "gun0", "name": "GunAt0", "position": [-5, 0, 0]}, {"id": "gun1", "name": "GunAt1", "position": [5, 0, 0]},
        {"name": "Shore", "components": [{"type": "SceneEnemiesSpawner", "spawnEnemies": ["g0", "g1"]}], "children": [
            {"id": "g0", "name": "G0", "position": [-2, 0, 4]}, {"id": "g1", "name": "G1", "position": [2, 0, 4]}]}]})";
}

// The fixture adds the ship and gun templates that the battleship scene names, and reads results
// from the recorded event lines as well as from the live components. Completing a scenario
// switches its own object off, so activeSelf on that object serves as the sign that it has ended.
class Scenarios : public GuardWorld {
protected:
    // The constructor runs before SetUp, so the templates are in place before any scene is loaded.
    // The health values, 100 for a ship and 50 for a gun, are what the damage in the tests is
    // measured against.
    Scenarios() {
        templates = {{"Ship", SimpleTemplate("Ship", R"({"type": "BoatScript", "health": 100})")},
                     {"Gun", SimpleTemplate("Gun", R"({"type": "AircraftEnemyScript", "health": 50})")}};
    }
    // The search leaves out switched-off guards, so those parked in a pool or killed and put away
    // are not in the result.
    std::vector<HEnemy*> Guards(ih::Entity* below) const {
        std::vector<HEnemy*> out;
        below->GetComponentsInChildren(out);
        return out;
    }
    // The session manager writes the CurrentScene preference when a scenario completes, so the
    // number of writes is the number of completions. Without a session manager in the scene this
    // count says nothing.
    size_t Completions() const { return Lines({{"ev", "prefs.set"}, {"key", "CurrentScene"}}).size(); }
    size_t LogLines(const std::string& msg) const { return Lines({{"ev", "log"}, {"msg", msg}}).size(); }
};

TEST_F(Scenarios, TheEnemyBaseCompletesOnTheFifthDeathNotBeforeAndIgnoresLaterCallbacks) {
    Load(BaseScene(std::string(kSession) + kBase, true, {0, 0, -35}));
    ih::Entity* base = Any("Base");
    // The scene starts switched off, and switching it on is what spawns the guards, sets the
    // counts and shows the objective line.
    base->SetActive(true);
    auto* scene = base->GetComponent<BaseEnemiesScene>();
    // The total is the sum of three guards with a route and two at fixed posts, and the scenario
    // ends when it reaches 0.
    EXPECT_EQ(scene->totalEnemies, 5);
    EXPECT_EQ(scene->waypointEnemiesCount, 3);
    EXPECT_EQ(scene->staticEnemiesCount, 2);
    EXPECT_EQ(LogLines("Base: Mission Start : TestBase"), 1u);
    auto* om = ironhawk::ObjectiveManager::instance.get();
    EXPECT_TRUE(om->panel->activeSelf());
    EXPECT_EQ(om->missionStatement->text, "Enemy Base");

    std::vector<HEnemy*> guards = Guards(base);
    ASSERT_EQ(guards.size(), 5u);
    int patrols = 0;
    for (HEnemy* g : guards) {
        EXPECT_EQ(g->entity()->parent(), base);
        if (g->aiType == AIType::patrol) {
            ++patrols;
            // Each patrolling guard receives the whole route of its R object, three waypoints. A
            // stationary guard must have none, which matters because pooled guards are reused
            // between the two roles.
            EXPECT_EQ(g->patrolData.wayPointsList.size(), 3u);
        } else {
            EXPECT_EQ(g->aiType, AIType::stationaryAttack);
            EXPECT_TRUE(g->patrolData.wayPointsList.empty());
        }
    }
    EXPECT_EQ(patrols, 3);
    // The patrols are spawned first, so index 3 is the first stationary guard and belongs at
    // Post0.
    EXPECT_LT(glm::distance(guards[3]->entity()->position(), Find("Base/Post0")->position()), 0.3f);
    Run(3);  // they patrol a while

    // Damage of 1000 is ten times a guard's health of 100, so each message kills. Four of the five
    // deaths bring the total to 1 and must leave the scenario running.
    for (int i = 0; i < 4; ++i) world->SendMessage(guards[size_t(i)]->entity(), "TakeDamage", int32_t(1000));
    EXPECT_EQ(scene->totalEnemies, 1);
    EXPECT_TRUE(base->activeSelf());
    EXPECT_EQ(Completions(), 0u);
    // The fifth death ends the scenario within this call: no frame runs before the checks that
    // follow, so the switch-off, the preference write and the sounds all happen at once.
    world->SendMessage(guards[4]->entity(), "TakeDamage", int32_t(1000));
    EXPECT_EQ(scene->totalEnemies, 0);
    EXPECT_FALSE(base->activeSelf()) << "the scenario switches itself off";
    EXPECT_EQ(Completions(), 1u) << "the session manager's OnComplete";
    EXPECT_EQ(LogLines("Base: Mission End:TestBase"), 1u);
    EXPECT_EQ(Lines({{"ev", "sound"}, {"source", "Sound/Effects"}, {"clip", "complete"}}).size(), 2u)
        << "the scenario's and the session manager's onComplete";
    EXPECT_EQ(om->missionStatement->text, "") << "the closing line has an empty heading";
    // The closing line is "Base cleared." and its first character is typed as soon as the line
    // starts. The rest would need game time, and none has passed.
    EXPECT_EQ(om->txt->text, "B") << "the closing line's first character";

    // A late death callback after the end must not take the total below 0 or complete the level a
    // second time.
    scene->EliminateEnemies();
    EXPECT_EQ(scene->totalEnemies, 0);
    EXPECT_EQ(Completions(), 1u);
}

TEST_F(Scenarios, SwitchingAFinishedScenarioOnAgainRespawnsEverythingAndCountsAfresh) {
    Load(BaseScene(kBase, true, {0, 0, -35}));
    ih::Entity* base = Any("Base");
    base->SetActive(true);
    for (HEnemy* g : Guards(base)) g->TakeDamage(1000);
    ASSERT_FALSE(base->activeSelf());
    // A dead guard goes back to the pool 4 s after its death, so 4.1 s is just enough for all
    // five.
    Run(4.1);
    EXPECT_EQ(pool()->enemies.size(), 5u) << "the dead went back to the pool";

    base->SetActive(true);
    auto* scene = base->GetComponent<BaseEnemiesScene>();
    EXPECT_EQ(scene->totalEnemies, 5);
    // The five spawned now are the five that were returned. The pool had exactly that many and did
    // not have to copy the prefab.
    EXPECT_TRUE(pool()->enemies.empty()) << "all five taken from the pool again";
    const auto guards = Guards(base);
    ASSERT_EQ(guards.size(), 5u);
    for (HEnemy* g : guards) {
        EXPECT_TRUE(g->health.isAlive);
        // A reused guard comes back with its full health of 100 and alive, although it was killed
        // in the earlier run.
        EXPECT_FLOAT_EQ(g->health.currentHealth, 100.0f);
    }
    for (HEnemy* g : guards) g->TakeDamage(1000);
    EXPECT_FALSE(base->activeSelf());
}

TEST_F(Scenarios, SwitchedOnAgainRightAfterItsEndTheEnemyBasePlaysWithFreshGuardsOnly) {
    Load(BaseScene(std::string(kSession) + kBase, true, {0, 0, -35}));
    ih::Entity* base = Any("Base");
    base->SetActive(true);
    const auto first = Guards(base);
    // All five die at once and the scenario ends while their bodies still lie below it, with their
    // return to the pool pending. That is the state the second switch-on has to cope with.
    for (HEnemy* g : first) g->TakeDamage(1000);
    ASSERT_FALSE(base->activeSelf());
    EXPECT_EQ(Completions(), 1u);
    // The complete panel freezes game time once the objective line is gone; the re-run is
    // played at full speed.
    for (int i = 0; i < 600 && world->time().timeScale == 1; ++i) Frame();
    // Game time is set going again, because the dead guards' return is timed on it and Run would
    // otherwise make no progress with it.
    world->SetTimeScale(1);
    Run(1);  // the dead still lie below the scenario, 3 s before they would go to the pool

    // Switching on while the old bodies are still below the scenario must clear them away first,
    // or they would be found beside the new guards.
    base->SetActive(true);
    auto* scene = base->GetComponent<BaseEnemiesScene>();
    EXPECT_EQ(scene->totalEnemies, 5);
    const auto guards = Guards(base);
    // Ten guards here would mean that the earlier five were still attached.
    ASSERT_EQ(guards.size(), 5u) << "five guards from the pool, none left over from the earlier run";
    for (HEnemy* g : guards) {
        EXPECT_TRUE(g->health.isAlive);
        EXPECT_TRUE(g->act.IsAlive());
    }
    // Their pending return to the pool no longer pulls a guard out of the new run.
    Run(4);
    // Four seconds cover the 3 s that remained of the earlier guards' wait. Had one of those waits
    // survived, a guard of the new run would have been switched off by now and the count below
    // would be less than five.
    for (HEnemy* g : Guards(base)) EXPECT_TRUE(g->health.isAlive);
    EXPECT_EQ(Guards(base).size(), 5u);
    // The guards of the new run are killed directly, four and then one. An old death still being
    // counted would end the scenario too early, before the fifth.
    for (int i = 0; i < 4; ++i) guards[size_t(i)]->TakeDamage(1000);
    EXPECT_TRUE(base->activeSelf()) << "the new run counts its own five";
    guards[4]->TakeDamage(1000);
    EXPECT_FALSE(base->activeSelf());
    EXPECT_EQ(Completions(), 2u);
}

TEST_F(Scenarios, ABattleshipScenarioWithoutGunsCompletesWhenItsLastShipSinks) {
    // With no gun positions the gun total starts at 0, and that alone must not end the scenario:
    // both totals have to reach 0.
    Load(BaseScene(std::string(kSession) + Battle(R"("ship0", "ship1")", ""), true, {0, 0, -35}));
    ih::Entity* battle = Any("Battle");
    battle->SetActive(true);
    auto* scene = battle->GetComponent<BattleShipScene>();
    EXPECT_EQ(scene->totalBattleShips, 2);
    EXPECT_EQ(scene->totalAntiAircrafts, 0);
    std::vector<ironhawk::BoatScript*> ships;
    battle->GetComponentsInChildren(ships);
    ASSERT_EQ(ships.size(), 2u);
    // Ships are placed in the order of battleShipPosition, so the first one found stands exactly
    // at ShipAt0.
    EXPECT_EQ(ships[0]->entity()->position(), Find("Battle/ShipAt0")->position());
    EXPECT_EQ(LogLines("Battle: Mission Start : TestFleet"), 1u);

    // The shore guards: stationary-attack guards from the pool, not counted.
    ASSERT_NE(scene->enemySpawner.get(), nullptr);
    const auto shore = Guards(scene->enemySpawner->entity());
    ASSERT_EQ(shore.size(), 2u);
    EXPECT_EQ(shore[0]->aiType, AIType::stationaryAttack);
    const ih::Ref<ih::Entity> guard0 = shore[0]->entity();
    // The shore guard dies but the ship total stays at 2: guards of the spawner do not report to
    // the scenario.
    shore[0]->TakeDamage(1000);
    EXPECT_EQ(scene->totalBattleShips, 2);

    // Damage of 100 equals a ship's whole health, so this one hit sinks it and takes the total
    // from 2 to 1.
    world->SendMessage(ships[0]->entity(), "TakeDamage", int32_t(100));
    EXPECT_TRUE(battle->activeSelf());
    // Were the dead ship to count again, the total would fall to 0 and the scenario would end with
    // the second ship still afloat.
    ships[0]->TakeDamage(100);  // a dead ship takes no more
    EXPECT_EQ(scene->totalBattleShips, 1);
    // A hit of 500 is far more than the ship has left, yet it counts as one sinking and the total
    // stops at 0.
    world->SendMessage(ships[1]->entity(), "TakeDamage", int32_t(500));
    EXPECT_EQ(scene->totalBattleShips, 0);
    EXPECT_TRUE(scene->targetAchieve);
    EXPECT_FALSE(battle->activeSelf());
    EXPECT_EQ(Completions(), 1u);
    EXPECT_EQ(LogLines("Battle: Mission End : TestFleet"), 1u);
    // No game time has passed since the guard was killed, so it cannot have been removed by the
    // wait that follows a death. Its reference is false because the spawner was switched off along
    // with the scenario.
    Frame();
    EXPECT_FALSE(guard0) << "switching the scenario off destroyed its shore guards";
}

TEST_F(Scenarios, ABattleshipScenarioWithGunsButNoShipsCompletesWhenItsLastGunFalls) {
    // This is the mirror of the case without guns: the ship total starts at 0 and the scenario has
    // to wait for the guns.
    Load(BaseScene(std::string(kSession) + Battle("", R"("gun0", "gun1")"), true, {0, 0, -35}));
    ih::Entity* battle = Any("Battle");
    battle->SetActive(true);
    auto* scene = battle->GetComponent<BattleShipScene>();
    std::vector<ironhawk::AircraftEnemyScript*> guns;
    battle->GetComponentsInChildren(guns);
    ASSERT_EQ(guns.size(), 2u);
    Frame();  // the guns start: full health
    const ih::Ref<ih::Entity> fallen = guns[0]->entity();
    // A gun has a health of 50, so one hit of 50 brings it down and the total goes from 2 to 1.
    world->SendMessage(guns[0]->entity(), "TakeDamage", int32_t(50));
    EXPECT_EQ(scene->totalAntiAircrafts, 1);
    EXPECT_TRUE(battle->activeSelf());
    world->SendMessage(guns[1]->entity(), "TakeDamage", int32_t(50));
    EXPECT_EQ(scene->totalAntiAircrafts, 0);
    EXPECT_FALSE(battle->activeSelf());
    EXPECT_EQ(Completions(), 1u);
    // The two runs bracket the removal: the gun is still there 0.75 s after its death and gone at
    // 0.85 s. The scenario above it was switched off in between, which does not stop the wait.
    Run(0.75);
    EXPECT_TRUE(fallen);
    Run(0.1);
    EXPECT_FALSE(fallen) << "a fallen gun is removed 0.8 s after its death";
}

// Level progress: raised only when the level played is the highest unlocked one, up to 10.
struct ProgressCase {
    int32_t highest;   // stored "HighestLevel"; 0: absent
    int32_t unlocked;  // stored "LevelsUnlocked"; 0: absent
    // The level picked in the menu, written to the handler's currentlySelectedThumb and compared
    // with the highest unlocked level on completion.
    int32_t selected;
    int32_t wantHighest, wantUnlocked;  // 0: still absent
};

// Each case runs in a fresh fixture with its own stored values, so no case sees the progress
// written by another.
class Progress : public GuardWorld, public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(Progress, CompletingTheHighestUnlockedLevelUnlocksTheNextOne) {
    const ProgressCase c = GetParam();
    // A 0 leaves the key out instead of storing 0, because an absent key and a stored 0 are
    // different states for the code that reads it.
    if (c.highest) prefs->SetInt("HighestLevel", c.highest);
    if (c.unlocked) prefs->SetInt("LevelsUnlocked", c.unlocked);
    // The menu's handler, destroyed with its scene before play: still read. The level is
    // picked after the menu's start-up has made its own selection.
    ih::Entity* menu = world->CreateEntity("Menu");
    auto* handler = menu->AddComponent<ironhawk::MainUIHandler>();
    // At 60 frames a second 0.02 s is enough for the frame in which the menu starts up. Setting
    // the thumb before that would let the start-up overwrite it.
    Run(0.02);
    handler->currentlySelectedThumb = c.selected;
    // The menu is destroyed and the mission scene loaded after it, so the progress step has to
    // work with a handler that is no longer alive. The assertion after the load makes sure of
    // that.
    world->Destroy(menu);
    Load(BaseScene(kBase, true, {0, 0, -35}));
    ASSERT_FALSE(ironhawk::MainUIHandler::instance.IsAlive());
    ih::Entity* base = Any("Base");
    // The qualified call runs the base class's completion step on its own, even if
    // BaseEnemiesScene overrides it. The scenario is not switched on for this, so no guards have
    // to be spawned or killed.
    base->GetComponent<BaseEnemiesScene>()->CustomSceneMangement::MissionComplete();
    // An absent key is mapped to 0, matching the way the table writes "still absent".
    EXPECT_EQ(prefs->HasKey("HighestLevel") ? prefs->GetInt("HighestLevel") : 0, c.wantHighest);
    EXPECT_EQ(prefs->HasKey("LevelsUnlocked") ? prefs->GetInt("LevelsUnlocked") : 0, c.wantUnlocked);
}

// The selected level has to equal the highest unlocked one, and an absent key counts as level 1.
// So level 1 on a fresh install gives 2, level 5 of 5 gives 6, and level 3 of 5 changes nothing.
// Level 2 on a fresh install does not equal 1, so nothing is written, and at 10 the value stays at
// its upper limit.
INSTANTIATE_TEST_SUITE_P(Scenarios, Progress,
                         ::testing::Values(ProgressCase{0, 0, 1, 2, 2},    // fresh install, level 1
                                           ProgressCase{5, 5, 5, 6, 6},    // the newest level
                                           ProgressCase{5, 5, 3, 5, 5},    // an earlier level
                                           ProgressCase{0, 0, 2, 0, 0},    // level 2 never unlocked
                                           ProgressCase{9, 9, 9, 10, 10},  // the last one unlocked
                                           ProgressCase{10, 10, 10, 10, 10}));  // no further

TEST_F(Scenarios, WithoutALevelSelectionTheProgressStepIsSkipped) {
    Load(BaseScene(kBase, true, {0, 0, -35}));
    // No menu handler was created in this test, so there is no selected level to compare. The step
    // logs that once and writes neither key.
    Any("Base")->GetComponent<BaseEnemiesScene>()->CustomSceneMangement::MissionComplete();
    EXPECT_FALSE(prefs->HasKey("HighestLevel"));
    EXPECT_FALSE(prefs->HasKey("LevelsUnlocked"));
    EXPECT_EQ(LogLines("Base: no level selection was made; level progress unchanged"), 1u);
}

TEST_F(Scenarios, TheHighestLevelIsStoredClampedAndNeverLoweredByACompletedLevel) {
    Load(BaseScene(""));
    auto* levels = ironhawk::VelkGlobalGameManager::Instance();
    ASSERT_NE(levels, nullptr);
    EXPECT_EQ(levels->getHighestUnlockedLevel(), 1) << "fresh install";
    // The value stored is one above the argument, limited to the range 0 to 10: 3 gives 4, 9 gives
    // 10, 10 would give 11 and is held at 10, and -5 would give -4 and becomes 0.
    for (auto [set, stored] : {std::pair{9, 10}, {10, 10}, {-5, 0}, {3, 4}}) {
        levels->forceSetHighestLevel(set);
        EXPECT_EQ(prefs->GetInt("HighestLevel"), stored) << set;
    }
    // With the key deleted the highest level reads as 1 again, which equals currentLevel, so the
    // completion stores 2.
    prefs->DeleteKey("HighestLevel");
    levels->currentLevel = 1;
    levels->setLevelCompleted();
    EXPECT_EQ(prefs->GetInt("HighestLevel"), 2);
    prefs->SetInt("HighestLevel", 5);
    // The current level is still 1 while the highest is now 5, so this completion stores nothing.
    levels->setLevelCompleted();
    EXPECT_EQ(prefs->GetInt("HighestLevel"), 5);
    // Four writes come from the loop and one from the first completed level. The second completion
    // wrote nothing, and the test's own SetInt on prefs does not flush.
    EXPECT_EQ(Lines({{"ev", "prefs.flush"}}).size(), 5u) << "every write is flushed";
}

}  // namespace
}  // namespace guardtest
