// The mission levels end to end: the ironhawk command run as a child process on the shipped
// content, each level stored as the scenario to play, a script that plays it, and the trace
// read back in order.
//   enemies: walks, aims and fires at a gunman, then "TakeDamage" 1000 to every HumanoidAi
//   after each wave;
//   chase: controls only, twice: the robot walks after the dealers' cars keeping its aim on
//   each (the right stick) and fires the rifle; the robot turns into the eagle, which hangs
//   over the road, turns and tips its nose onto each car and fires rockets;
//   reach: only the Vertical axis: the robot walks through the three checkpoints;
//   capture: walks, then "TakeDamage" 1000 to every CivilianAiController; and by controls
//   only, the eagle's rockets on each witness (the robot's fists: city_e2e_test.cpp);
//   time-out: the reach level left alone until its clock runs out, then the revive offer's
//   Watch (nothing for a time-up) and Close (the level-fail panel).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "fixtures/child_process.h"
#include "fixtures/scene_levels.h"
#include "fixtures/trace_walk.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

const std::string kSource = IH_SOURCE_DIR;

using fixtures::Matches;
using fixtures::Walk;
using fixtures::LevelIndex;

struct Level {
    fs::path data = fs::temp_directory_path() / ("ih_mission_e2e_" + std::to_string(::getpid()));
    std::vector<json> lines;
    explicit Level(const std::string& id, const std::string& script) {
        fs::remove_all(data);
        const std::string d = data.string();
        EXPECT_EQ(fixtures::Ironhawk(
                      {"prefs", "--data", d, "set", "CurrentScene", std::to_string(LevelIndex(id))})
                      .exit,
                  0);
        EXPECT_EQ(fixtures::Ironhawk({"prefs", "--data", d, "set", "Rate", "1"}).exit,
                  0);  // no rate-us prompt
        fixtures::ChildResult r = fixtures::Ironhawk(
            {"run", "--content", kSource + "/content", "--scene", "GamePlayWithBike", "--script",
             kSource + "/tests/e2e/" + script, "--data", d, "--trace", "-", "--log-level", "off"});
        EXPECT_EQ(r.exit, 0) << r.err;
        lines = fixtures::ParseTrace(r.out);
    }
    ~Level() { fs::remove_all(data); }
    size_t Count(const json& pattern) const { return fixtures::Count(lines, pattern); }
    // Won by the player's hands: no step sent a message or called an operation.
    void ControlsOnly() const {
        EXPECT_EQ(Count({{"ev", "script"}, {"do", "send"}}), 0u);
        EXPECT_EQ(Count({{"ev", "script"}, {"do", "call"}}), 0u);
    }
    void NoErrors() const {
        for (const json& l : lines)
            EXPECT_FALSE(Matches(l, {{"ev", "log"}, {"level", "error"}})) << l.dump();
    }
};

json Log(const std::string& msg) {
    return {{"ev", "log"}, {"msg", msg}};
}

// The opening: the level switched on 4 s in and the stage's objective line typed.
void Opening(Walk& w, int index, const std::string& level, const std::string& heading,
             const std::vector<std::string>& lines) {
    const json& start =
        w.Next(Log("StartMission: scenario " + std::to_string(index) + " '" + level + "'"));
    EXPECT_NEAR(start["t"].get<double>(), 4.0, 0.05);
    const std::string msg = w.NextLog("ObjectiveManager: [")["msg"];
    bool known = false;
    for (const std::string& l : lines) known |= msg == "ObjectiveManager: [" + heading + "] " + l;
    EXPECT_TRUE(known) << msg;
    w.Next({{"ev", "panel.active"}, {"path", "Canvas/ObjectivePanel"}, {"active", true}});
}

const std::vector<std::string> kShooting = {"Move out, officer: this block is yours to sort out.",
                                            "Do it fast and do it clean.",
                                            "The city is watching. Get it done."};
const std::vector<std::string> kChase = {"The dealers are driving off. Stop their cars!",
                                         "Run the gang's cars off the road."};
const std::vector<std::string> kEnd = {"Objective complete. Good work, officer.",
                                       "Done. The street is quiet again."};

// The end: the level's completion, the closing line, the next level stored and the
// level-complete panel once the objective panel has closed.
void Completion(Walk& w, const std::string& level, const std::string& analytics,
                const std::string& heading) {
    w.Next(Log("mc unlocked  lvls :0"));
    w.Next(Log(level + ": Mission End : " + analytics));
    w.Next({{"ev", "prefs.set"}, {"key", "CurrentScene"}});
    w.Next(Log("Mission Completed"));
    const std::string closing = w.NextLog("ObjectiveManager: [")["msg"];
    bool known = false;
    for (const std::string& l : kEnd)
        known |= closing == "ObjectiveManager: [" + heading + "] " + l;
    EXPECT_TRUE(known) << closing;
    w.Next({{"ev", "panel.active"}, {"path", "Canvas/ObjectivePanel"}, {"active", false}});
    w.Next({{"ev", "panel.active"}, {"path", "Canvas/LevelComplete"}, {"active", true}});
    w.Next({{"ev", "timescale"}, {"value", 1e-05}});
}

TEST(MissionEndToEnd, EnemiesInWavesFallAndTheLevelCompletes) {
    Level run("level.enemies", "mission_enemies_script.json");
    Walk w(run.lines);
    Opening(w, LevelIndex("level.enemies"), "Mission Street Gunmen", "Eliminate", kShooting);
    for (int i = 0; i < 3; ++i)
        w.NextLog("Stage Street Gunmen: Enemies target 'Soldier' at position ");
    w.Next({{"ev", "script"}, {"do", "call"}});
    // The seeded draw puts a gunman in the middle of the road, in the robot's sights.
    EXPECT_GE(w.CountBefore({{"ev", "shot"}, {"hit", "Soldier"}}, {{"ev", "script"}, {"do", "send"}}), 3u);
    w.Next({{"ev", "script"}, {"do", "send"}});
    const json& wave1 = w.Next(Log("Stage Street Gunmen: wave 1 of 2, 2 enemies"));
    EXPECT_NEAR(wave1["t"].get<double>(), 13.0, 0.05)
        << "the first check after the batch is off (dead 9 s, off 12 s)";
    EXPECT_EQ(w.CountPrefixBefore("Stage Street Gunmen: Enemies target 'Soldier' at position ",
                                  {{"ev", "script"}}),
              2u);
    w.Next({{"ev", "script"}, {"do", "send"}});
    w.Next(Log("Stage Street Gunmen: wave 2 of 2, 4 enemies"));
    EXPECT_EQ(w.CountPrefixBefore("Stage Street Gunmen: Enemies target 'Soldier' at position ",
                                  {{"ev", "script"}}),
              4u);
    w.Next({{"ev", "script"}, {"do", "send"}});
    Completion(w, "Mission Street Gunmen", "StreetGunmen", "Street clear");
    run.NoErrors();
}

// For each car wrecked, the hits on it (lines matching `hit` whose "hit" names it) before its
// wreck.
std::map<std::string, int> HitsAtWreck(const std::vector<json>& lines, const json& hit) {
    std::map<std::string, int> hits, atWreck;
    for (const json& l : lines) {
        if (Matches(l, hit) && l["hit"].is_string()) ++hits[l["hit"].get<std::string>()];
        if (Matches(l, {{"ev", "car.wrecked"}})) {
            const std::string car = l["path"];
            EXPECT_EQ(atWreck.count(car), 0u) << car << " wrecked twice";
            atWreck[car] = hits[car];
        }
    }
    return atWreck;
}

// The chase won by a weapon: both cars placed, each wrecked by exactly the hits its 100
// health takes, then the level's completion.
void ChaseWonBy(const Level& run, const json& hit, int hitsPerCar) {
    Walk w(run.lines);
    Opening(w, LevelIndex("level.chase"), "Mission Dealer Cars", "Chase", kChase);
    EXPECT_EQ(w.CountPrefixBefore("Stage Dealer Cars: Chase target 'DealerCar0'", {{"ev", "car.wrecked"}}) +
                  w.CountPrefixBefore("Stage Dealer Cars: Chase target 'DealerCar1'", {{"ev", "car.wrecked"}}),
              2u);
    const std::map<std::string, int> wrecks = HitsAtWreck(run.lines, hit);
    EXPECT_EQ(wrecks, (std::map<std::string, int>{{"ChaseCars/DealerCar0", hitsPerCar},
                                                  {"ChaseCars/DealerCar1", hitsPerCar}}));
    for (int i = 0; i < 2; ++i) {
        w.Next({{"ev", "car.wrecked"}});
        w.Next({{"ev", "sound"}, {"op", "play"}});  // the wreck's blast
    }
    Completion(w, "Mission Dealer Cars", "DealerCars", "Cars down");
    run.ControlsOnly();
    run.NoErrors();
}

TEST(MissionEndToEnd, TheRobotChasesTheDealersCarsAndShootsBothOffTheRoad) {
    Level run("level.chase", "mission_chase_script.json");
    // The rifle's 25 a shot: four shots a car.
    ChaseWonBy(run, {{"ev", "shot"}, {"gun", "Robot/RightArm/Hand/Gun"}}, 4);
    EXPECT_EQ(run.Count({{"ev", "video"}}), 0u) << "on foot all the way";
}

TEST(MissionEndToEnd, TheEagleFliesAfterTheDealersCarsAndRocketsBothOffTheRoad) {
    Level run("level.chase", "mission_chase_eagle_script.json");
    Walk w(run.lines);
    w.Next({{"ev", "video"}, {"file", "Car.mp4"}});
    w.NextBefore({{"ev", "launch"}, {"launcher", "Eagle/Launcher/Rockets"}}, {{"ev", "car.wrecked"}});
    // A rocket's 40: three a car.
    ChaseWonBy(run, {{"ev", "projectile"}, {"by", "Eagle"}}, 3);
    EXPECT_EQ(run.Count({{"ev", "shot"}}), 0u) << "no robot's gun";
}

TEST(MissionEndToEnd, TheRobotWalksThroughTheCheckpointsBeforeTheClockRunsOut) {
    Level run("level.reach", "mission_reach_script.json");
    Walk w(run.lines);
    Opening(w, LevelIndex("level.reach"), "Mission Checkpoints", "Reach", kShooting);
    EXPECT_EQ(run.Count(Log("TimeManager: countdown from 45 s")), 1u);
    for (int i = 0; i < 3; ++i) w.Next(Log("ReachPoint: reached by Robot"));
    EXPECT_EQ(run.Count(Log("Check ----- ")), 2u) << "checks at 7 and 10 s, with points left";
    Completion(w, "Mission Checkpoints", "Checkpoints", "Checkpoints reached");
    EXPECT_EQ(run.Count(Log("Fail")), 0u);
    run.NoErrors();
}

TEST(MissionEndToEnd, TheWitnessesAreCapturedAndTheLevelCompletes) {
    Level run("level.capture", "mission_capture_script.json");
    Walk w(run.lines);
    Opening(w, LevelIndex("level.capture"), "Mission Witnesses", "Capture", kShooting);
    EXPECT_EQ(w.CountPrefixBefore("Stage Witnesses: MissionCapture target 'Civilian' at position ",
                                  {{"ev", "script"}, {"do", "send"}}),
              3u);
    const json& sent = w.Next({{"ev", "script"}, {"do", "send"}});
    w.Next({{"ev", "sound"}, {"op", "oneshot"}, {"clip", "clip.civilianDeath"}});
    const json end = Log("Mission Witnesses: Mission End : Witnesses");
    EXPECT_EQ(w.CountBefore(Log("Check ----- "), end), 2u)
        << "at 10 and 13 s, before the 7 s to surrender are up";
    const json& done = w.Next(end);
    EXPECT_NEAR(done["t"].get<double>() - sent["t"].get<double>(), 8.0, 0.05)
        << "captured at 15 s, checked at 16 s";
    run.NoErrors();
}

TEST(MissionEndToEnd, TheEagleRocketsEachWitnessDownAndTheLevelCompletes) {
    Level run("level.capture", "capture_by_eagle_script.json");
    Walk w(run.lines);
    w.Next({{"ev", "video"}, {"file", "Car.mp4"}});
    Opening(w, LevelIndex("level.capture"), "Mission Witnesses", "Capture", kShooting);
    std::vector<double> down;
    for (int i = 0; i < 3; ++i) {
        w.Next({{"ev", "projectile"}, {"by", "Eagle"}, {"hit", "Civilian"}});
        down.push_back(w.Next({{"ev", "civilian"}, {"path", "Civilian"}, {"state", "dead"}})["t"].get<double>());
    }
    for (int i = 0; i < 3; ++i) {
        const json& held = w.Next({{"ev", "civilian"}, {"path", "Civilian"}, {"state", "captured"}});
        EXPECT_NEAR(held["t"].get<double>() - down[size_t(i)], 7.0, 0.02) << "each counts 7 s after its fall";
    }
    Completion(w, "Mission Witnesses", "Witnesses", "Witnesses held");
    run.ControlsOnly();
    run.NoErrors();
}

TEST(MissionEndToEnd, LeftAloneTheReachLevelRunsOutOfTimeAndFailsWithoutARevive) {
    Level run("level.reach", "mission_timeout_script.json");
    Walk w(run.lines);
    Opening(w, LevelIndex("level.reach"), "Mission Checkpoints", "Reach", kShooting);
    EXPECT_EQ(run.Count(Log("TimeManager: countdown from 45 s")), 1u);
    // 45 s after the level's start: frozen time behind the revive offer, then the log line.
    const json& frozen = w.Next({{"ev", "timescale"}, {"value", 1e-05}});
    EXPECT_NEAR(frozen["t"].get<double>(), 49.0, 0.05);
    w.Next({{"ev", "panel.active"}, {"path", "Canvas/RewardedVideo"}, {"active", true}});
    w.Next(Log("Fail"));
    const json& watch = w.Next({{"ev", "script"}, {"do", "click"}});
    EXPECT_EQ(watch["target"], "Canvas/RewardedVideo/Watch");
    const json close = {{"ev", "script"}, {"do", "click"}};
    EXPECT_EQ(w.CountBefore({{"ev", "panel.active"}, {"active", true}}, close), 0u)
        << "no revive after a time-up";
    EXPECT_EQ(w.CountBefore({{"ev", "timescale"}}, close), 0u);
    w.Next(close);
    w.Next({{"ev", "panel.active"}, {"path", "Canvas/LevelFail"}, {"active", true}});
    EXPECT_EQ(run.Count(Log("Fail")), 1u) << "the clock fails the level once";
    EXPECT_EQ(run.Count({{"ev", "prefs.set"}, {"key", "CurrentScene"}}), 0u);
    run.NoErrors();
}

// Mission data a designer got wrong in a copy of the shipped content: validate names each
// problem with its file and JSON path and fails.
TEST(MissionEndToEnd, ValidateRefusesBrokenMissionDataWithItsPath) {
    const fs::path copy =
        fs::temp_directory_path() / ("ih_mission_validate_" + std::to_string(::getpid()));
    fs::remove_all(copy);
    fs::copy(kSource + "/content", copy, fs::copy_options::recursive);
    const fs::path file = copy / "scenes/GamePlayWithBike.json";
    json scene;
    {
        std::ifstream in(file);
        scene = json::parse(in);
    }
    // Finds the component with that id anywhere and returns its JSON path.
    std::function<std::string(json&, const std::string&, const std::string&, json**)> find =
        [&](json& entities, const std::string& at, const std::string& id,
            json** out) -> std::string {
        for (size_t i = 0; i < entities.size(); ++i) {
            json& e = entities[i];
            const std::string here = at + "/" + std::to_string(i);
            for (size_t c = 0; c < e.value("components", json::array()).size(); ++c)
                if (e["components"][c].value("id", "") == id) {
                    *out = &e["components"][c];
                    return here + "/components/" + std::to_string(c);
                }
            if (e.contains("children")) {
                const std::string p = find(e["children"], here + "/children", id, out);
                if (!p.empty()) return p;
            }
        }
        return "";
    };
    json* enemies = nullptr;
    json* chase = nullptr;
    const std::string enemiesPath = find(scene["entities"], "/entities", "stage.enemies", &enemies);
    const std::string chasePath = find(scene["entities"], "/entities", "stage.chase", &chase);
    ASSERT_TRUE(enemies && chase);
    (*enemies)["totalEnemiesToSpawn"] = 9;
    (*chase)["missionType"] = "Chasing";
    std::ofstream(file) << scene.dump(2);
    fixtures::ChildResult r = fixtures::Ironhawk({"validate", "--content", copy.string()});
    fs::remove_all(copy);
    EXPECT_EQ(r.exit, 1);
    EXPECT_NE(r.err.find("scenes/GamePlayWithBike.json: " + enemiesPath +
                         "/position: 5 spawn positions for totalEnemiesToSpawn 9; expected at "
                         "least as many positions"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("scenes/GamePlayWithBike.json: " + chasePath +
                         "/missionType: expected \"Enemies\", \"Chase\", "
                         "\"MissionReach\" or \"MissionCapture\", found \"Chasing\""),
              std::string::npos)
        << r.err;
}

}  // namespace
