// The street gunmen end to end: the ironhawk command on the shipped content with the
// mission level stored as the one to play, from a fresh data folder (so the robot is in play).
// The soldiers spawn 16 to 26 m up the road and fire only within 12 m, so every shot of theirs
// comes after they walked up; the robot holds its rifle's fire and sweeps its aim across the
// road by the right stick until all three waves have fallen to its shots alone. The downtown
// scenario's two riflemen fire at the robot walking down into their reach.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/child_process.h"
#include "fixtures/scene_levels.h"
#include "fixtures/trace_walk.h"

namespace {

using fixtures::Count;
using fixtures::json;
using fixtures::Walk;

const std::string kSource = IH_SOURCE_DIR;
const std::string kRifle = "Robot/RightArm/Hand/Gun";

json Log(const std::string& msg) { return {{"ev", "log"}, {"msg", msg}}; }

TEST(SoldiersEndToEnd, TheGunmenWalkUpAndHitTheRobotWhichShootsEveryWaveDown) {
    fixtures::TempDir tmp;
    const std::string data = (tmp.root / "data").string();
    const int level = fixtures::LevelIndex("level.enemies");
    ASSERT_EQ(fixtures::Ironhawk({"prefs", "--data", data, "set", "CurrentScene", std::to_string(level)}).exit, 0);
    ASSERT_EQ(fixtures::Ironhawk({"prefs", "--data", data, "set", "Rate", "1"}).exit, 0);  // no rate-us prompt
    auto r = fixtures::Ironhawk({"run", "--content", kSource + "/content", "--scene", "GamePlayWithBike", "--script",
                                 kSource + "/tests/e2e/soldiers_script.json", "--data", data, "--trace", "-",
                                 "--log-level", "off"});
    ASSERT_EQ(r.exit, 0) << r.err;
    const std::vector<json> trace = fixtures::ParseTrace(r.out);
    ASSERT_FALSE(trace.empty());

    Walk w(trace);
    const json& start = w.Next(Log("StartMission: scenario " + std::to_string(level) + " 'Mission Street Gunmen'"));
    w.Next({{"ev", "script"}, {"do", "call"}, {"op", "Press"}});
    // Out of range at first: the first shot comes once a soldier has walked within 12 m.
    const json& first = w.Next({{"ev", "soldier.shot"}, {"by", "Soldier"}, {"hit", "Robot"}});
    EXPECT_GT(first["t"].get<double>(), start["t"].get<double>() + 1);
    w.Next({{"ev", "hit"}, {"by", "Soldier"}, {"target", "Robot"}, {"damage", 5}});
    const json& hurt = w.Next({{"ev", "health"}, {"by", "Robot"}});
    EXPECT_EQ(hurt["forms"]["Robot"], 1495.0) << "one soldier's hit off every form's 1500";

    // Every soldier of the first batch and of both waves falls to the rifle.
    for (int i = 0; i < 3; ++i) w.Next({{"ev", "soldier.dead"}, {"by", "Soldier"}});
    w.Next(Log("Stage Street Gunmen: wave 1 of 2, 2 enemies"));
    for (int i = 0; i < 2; ++i) w.Next({{"ev", "soldier.dead"}, {"by", "Soldier"}});
    w.Next(Log("Stage Street Gunmen: wave 2 of 2, 4 enemies"));
    for (int i = 0; i < 4; ++i) w.Next({{"ev", "soldier.dead"}, {"by", "Soldier"}});
    w.Next(Log("Mission Completed"));
    w.Next({{"ev", "panel.active"}, {"path", "Canvas/LevelComplete"}, {"active", true}});

    EXPECT_EQ(Count(trace, {{"ev", "soldier.dead"}}), 9u);
    EXPECT_GE(Count(trace, {{"ev", "shot"}, {"gun", kRifle}, {"hit", "Soldier"}}), 9u * 4)
        << "four 25-damage shots for each soldier's 100";
    EXPECT_EQ(Count(trace, {{"ev", "script"}, {"do", "send"}}), 0u) << "no damage but the gun's";
    // The soldiers kept hitting the robot while they stood, and it lived.
    const size_t hits = Count(trace, {{"ev", "hit"}, {"by", "Soldier"}, {"target", "Robot"}});
    EXPECT_GE(hits, 20u);
    EXPECT_EQ(Count(trace, {{"ev", "soldier.shot"}, {"hit", "Robot"}}), hits);
    EXPECT_EQ(Count(trace, {{"ev", "panel.active"}, {"path", "Canvas/RewardedVideo"}, {"active", true}}), 0u);
    for (const json& l : trace)
        EXPECT_FALSE(fixtures::Matches(l, {{"ev", "log"}, {"level", "error"}})) << l.dump();
}

// The two riflemen of the downtown crossing wake with the scenario and fire once the robot
// has walked down the road into their 30 m.
TEST(SoldiersEndToEnd, TheDowntownRiflemenFireAtTheRobotWhenItComesDownTheRoad) {
    fixtures::TempDir tmp;
    const std::string data = (tmp.root / "data").string();
    const int level = fixtures::LevelIndex("scenario2");
    ASSERT_EQ(fixtures::Ironhawk({"prefs", "--data", data, "set", "CurrentScene", std::to_string(level)}).exit, 0);
    auto r = fixtures::Ironhawk({"run", "--content", kSource + "/content", "--scene", "GamePlayWithBike", "--script",
                                 kSource + "/tests/e2e/downtown_soldiers_script.json", "--data", data, "--trace", "-",
                                 "--log-level", "off"});
    ASSERT_EQ(r.exit, 0) << r.err;
    const std::vector<json> trace = fixtures::ParseTrace(r.out);
    Walk w(trace);
    w.Next(Log("StartMission: scenario " + std::to_string(level) + " 'Scenario2 Downtown'"));
    for (const std::string rifleman : {"Soldier0", "Soldier1"}) {
        const std::string path = "Scenarios/Scenario2 Downtown/Soldiers/" + rifleman;
        SCOPED_TRACE(path);
        Walk each(trace);
        const json& shot = each.Next({{"ev", "soldier.shot"}, {"by", path}, {"hit", "Robot"}});
        EXPECT_GT(shot["t"].get<double>(), 9.0) << "not before the robot is within reach";
        each.Next({{"ev", "hit"}, {"by", path}, {"target", "Robot"}, {"damage", 5}});
        each.Next({{"ev", "script"}, {"do", "send"}});
        each.Next({{"ev", "soldier.dead"}, {"by", path}});
        EXPECT_EQ(Count(trace, {{"ev", "soldier.dead"}, {"by", path}}), 1u);
    }
    for (const json& l : trace)
        EXPECT_FALSE(fixtures::Matches(l, {{"ev", "log"}, {"level", "error"}})) << l.dump();
}

}  // namespace
