// The mission levels end to end: the ironhawk command run as a child process on the shipped
// content, each level stored as the scenario to play, a script that plays it through the
// controls and targeted "send" steps, and the trace read back in order.
//   enemies: walks, aims and fires at a gunman, then "TakeDamage" 1000 to every HumanoidAi
//   after each wave;
//   chase: walks, then "TakeDamage" 1000 to every EnemyCarHealthSystem;
//   reach: the camera turned west, then only the Vertical axis: the robot walks through the
//   three checkpoints;
//   capture: walks, then "TakeDamage" 1000 to every CivilianAiController;
//   time-out: the reach level left alone until its clock runs out, then the revive offer's
//   Watch (nothing for a time-up) and Close (the level-fail panel).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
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

TEST(MissionEndToEnd, TheDealersCarsAreWreckedAndTheLevelCompletes) {
    Level run("level.chase", "mission_chase_script.json");
    Walk w(run.lines);
    Opening(w, LevelIndex("level.chase"), "Mission Dealer Cars", "Chase", kChase);
    const size_t cars = w.CountPrefixBefore("Stage Dealer Cars: Chase target 'DealerCar",
                                            {{"ev", "script"}, {"do", "send"}});
    EXPECT_EQ(cars, 2u) << "two cars of the scene placed";
    w.Next({{"ev", "script"}, {"do", "send"}});
    w.Next({{"ev", "sound"}, {"op", "play"}});  // a wreck's blast
    Completion(w, "Mission Dealer Cars", "DealerCars", "Cars down");
    run.NoErrors();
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
