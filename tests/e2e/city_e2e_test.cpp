// The city's life end to end: the ironhawk command on the shipped content.
//   capture: the robot walks up to the bystander and punches; the bystander gives up and is
//   captured 7 s later; on the capture level it walks to each of the three witnesses in turn
//   and punches them, and the stage is won with no "send";
//   gunfight: the robot walks down the street toward the gunmen; the first one it comes near
//   opens fire once a second, and the robot's rifle hits it as it crosses the street;
//   life: ten minutes of game time on the capture level: every walker and car keeps moving on
//   the mesh without piling up (the census each minute), a car wrecked by a "send" switches
//   off 1.2 s later with its health refilled; and ten minutes of the chase level left alone,
//   its two wandering dealers' cars driving with the city's own, none running off the city;
//   waypoints: the designer's mode drops markers by F9 and the middle button and writes them
//   as a route template that the content then loads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fixtures/child_process.h"
#include "fixtures/scene_levels.h"
#include "fixtures/trace_walk.h"

namespace {

namespace fs = std::filesystem;
using fixtures::Count;
using fixtures::json;
using fixtures::Walk;

const std::string kSource = IH_SOURCE_DIR;

// A run of the gameplay scene on a fresh data folder (scenario `level` stored when >= 0).
std::vector<json> Play(const fixtures::TempDir& tmp, const std::string& script, int level = -1,
                       const std::string& content = kSource + "/content", const std::vector<std::string>& more = {}) {
    const std::string data = (tmp.root / "data").string();
    if (level >= 0)
        EXPECT_EQ(fixtures::Ironhawk({"prefs", "--data", data, "set", "CurrentScene", std::to_string(level)}).exit, 0);
    std::vector<std::string> args = {"run", "--content", content, "--scene", "GamePlayWithBike",
                                     "--script", kSource + "/tests/e2e/" + script, "--data", data,
                                     "--trace", "-", "--log-level", "off"};
    args.insert(args.end(), more.begin(), more.end());
    auto r = fixtures::Ironhawk(args);
    EXPECT_EQ(r.exit, 0) << r.err;
    return fixtures::ParseTrace(r.out);
}

using fixtures::LevelIndex;

// The census of every minute over ten: every walker and car moves on the mesh, none piles up
// on another, and all keep arriving.
void TenMinutesOfCensus(const std::vector<json>& trace, int cars) {
    int censuses = 0, lastWalkerArrivals = -1, lastCarArrivals = -1;
    for (const json& l : trace) {
        if (!fixtures::Matches(l, {{"ev", "city.census"}})) continue;
        ++censuses;
        SCOPED_TRACE("census at " + l["t"].dump());
        EXPECT_EQ(l["walkers"], 9);
        EXPECT_EQ(l["walkersMoved"], l["walkers"]) << "every walker walked this minute";
        EXPECT_EQ(l["walkersOffMesh"], 0);
        EXPECT_GT(l["closestWalkers"].get<double>(), 1.0) << "nobody piles up";
        EXPECT_EQ(l["cars"], cars);
        EXPECT_EQ(l["carsMoved"], l["cars"]);
        EXPECT_EQ(l["carsOffMesh"], 0) << "no car off the city";
        EXPECT_GT(l["closestCars"].get<double>(), 3.0) << "no car piles up on another";
        EXPECT_GT(l["walkerArrivals"].get<int>(), lastWalkerArrivals);
        EXPECT_GT(l["carArrivals"].get<int>(), lastCarArrivals);
        lastWalkerArrivals = l["walkerArrivals"];
        lastCarArrivals = l["carArrivals"];
    }
    EXPECT_EQ(censuses, 10);
    EXPECT_EQ(Count(trace, {{"ev", "log"}, {"level", "error"}}), 0u);
}

const std::string kBystander = "CityLife/People/Bystander";

TEST(CityEndToEnd, ABystanderPunchedByTheRobotGivesUpAndIsCapturedSevenSecondsLater) {
    fixtures::TempDir tmp;
    const std::vector<json> trace = Play(tmp, "city_capture_script.json");
    Walk w(trace);
    w.Next({{"ev", "script"}, {"step", 1}, {"do", "key"}});
    w.Next({{"ev", "effect"}, {"by", "Robot"}, {"kind", "allMelee"}});
    const json& gaveUp = w.Next({{"ev", "civilian"}, {"path", kBystander}, {"state", "surrender"}});
    const json& captured = w.Next({{"ev", "civilian"}, {"path", kBystander}, {"state", "captured"}});
    EXPECT_NEAR(captured["t"].get<double>() - gaveUp["t"].get<double>(), 7.0, 0.02);
    EXPECT_EQ(Count(trace, {{"ev", "civilian"}, {"state", "surrender"}}), 1u) << "nobody else";
}

TEST(CityEndToEnd, TheCaptureLevelIsWonByTheRobotsFistsAlone) {
    fixtures::TempDir tmp;
    const std::vector<json> trace = Play(tmp, "capture_by_hand_script.json", LevelIndex("level.capture"));
    Walk w(trace);
    w.Next({{"ev", "log"}, {"msg", "StartMission: scenario 6 'Mission Witnesses'"}});
    std::vector<double> gaveUp;
    for (int i = 0; i < 3; ++i) {
        w.Next({{"ev", "effect"}, {"by", "Robot"}, {"kind", "allMelee"}});
        gaveUp.push_back(w.Next({{"ev", "civilian"}, {"path", "Civilian"}, {"state", "surrender"}})["t"].get<double>());
    }
    const json& done = w.Next({{"ev", "log"}, {"msg", "Mission Completed"}});
    EXPECT_GE(done["t"].get<double>(), gaveUp.back() + 7.0) << "the last witness counts 7 s after giving up";
    EXPECT_EQ(Count(trace, {{"ev", "script"}, {"do", "send"}}), 0u);
}

TEST(CityEndToEnd, AGunmanOpensFireAsTheRobotComesNearAndTakesTheRobotsShots) {
    fixtures::TempDir tmp;
    const std::vector<json> trace = Play(tmp, "city_gunfight_script.json");
    const std::string gunman = "CityLife/Gunmen/Gunman0";
    Walk w(trace);
    w.Next({{"ev", "script"}, {"step", 2}, {"do", "axis"}});
    const json& first = w.Next({{"ev", "shot"}, {"gun", gunman}, {"hit", "Robot"}});
    const json& second = w.Next({{"ev", "shot"}, {"gun", gunman}});
    EXPECT_NEAR(second["t"].get<double>() - first["t"].get<double>(), 1.0, 0.02) << "a shot a second";
    w.Next({{"ev", "shot"}, {"gun", "Robot/RightArm/Hand/Gun"}, {"hit", gunman}});
    const json& hit = w.Next({{"ev", "npc.hit"}, {"path", gunman}});
    EXPECT_LT(hit["health"].get<double>(), 100);
    EXPECT_GE(Count(trace, {{"ev", "npc.hit"}, {"path", gunman}}), 2u);
    EXPECT_EQ(Count(trace, {{"ev", "shot"}, {"gun", "CityLife/Gunmen/Gunman1"}}), 0u) << "the others are too far";
    EXPECT_EQ(Count(trace, {{"ev", "shot"}, {"gun", "CityLife/Gunmen/Gunman2"}}), 0u);
}

TEST(CityEndToEnd, TheCityKeepsWalkingAndDrivingForTenMinutesAndAWreckedCarComesBackWhole) {
    fixtures::TempDir tmp;
    const std::vector<json> trace = Play(tmp, "city_life_script.json", LevelIndex("level.capture"));
    const std::string car = "CityLife/CarRoute/Cars/CityCar0";
    Walk w(trace);
    const json& wreck = w.Next({{"ev", "car.wrecked"}, {"path", car}});
    const json& off = w.Next({{"ev", "car.off"}, {"path", car}});
    EXPECT_NEAR(off["t"].get<double>() - wreck["t"].get<double>(), 1.2, 0.02);
    EXPECT_EQ(off["health"], 100.0) << "refilled for the next use";

    TenMinutesOfCensus(trace, 2);  // the wrecked car stays off
}

TEST(CityEndToEnd, LeftAloneForTenMinutesTheDealersCarsKeepDrivingOnTheMeshWithTheCitysOwn) {
    fixtures::TempDir tmp;
    const std::vector<json> trace = Play(tmp, "city_chase_life_script.json", LevelIndex("level.chase"));
    EXPECT_EQ(Count(trace, {{"ev", "log"}, {"msg", "StartMission: scenario " + std::to_string(LevelIndex("level.chase")) +
                                                      " 'Mission Dealer Cars'"}}),
              1u);
    TenMinutesOfCensus(trace, 5);  // the two dealers' and the three of the car loop
    EXPECT_EQ(Count(trace, {{"ev", "car.wrecked"}}), 0u);
}

TEST(CityEndToEnd, TheDesignersMarkersAreWrittenAsARouteTheContentLoads) {
    fixtures::TempDir tmp;
    // A copy of the content with the route written straight into its templates.
    const fs::path content = tmp.root / "content";
    fs::copy(kSource + "/content", content, fs::copy_options::recursive);
    const fs::path route = content / "templates" / "DesignerRoute.json";
    const std::vector<json> trace =
        Play(tmp, "city_waypoints_script.json", -1, content.string(), {"--waypoints", route.string()});
    EXPECT_EQ(Count(trace, {{"ev", "waypoint.drop"}}), 2u) << "the key and the middle button; not the sky";
    EXPECT_EQ(Count(trace, {{"ev", "log"}, {"msg", "waypoints: nothing under the pointer to put a marker on"}}), 1u);

    std::ifstream in(route);
    ASSERT_TRUE(in) << "no route written";
    const json doc = json::parse(in);
    const json& r = doc["entities"][0];
    EXPECT_EQ(r["name"], "DesignerRoute");
    ASSERT_EQ(r["children"].size(), 2u);
    EXPECT_EQ(r["components"][0]["waypoints"], json({"DesignerRoute.wp0", "DesignerRoute.wp1"}));
    for (const json& p : r["children"]) EXPECT_NEAR(p["position"][1].get<double>(), 0, 0.05) << "on the road";
    EXPECT_FALSE(fs::exists(route.string() + ".tmp"));

    auto v = fixtures::Ironhawk({"validate", "--content", content.string()});
    EXPECT_EQ(v.exit, 0) << v.err;
    EXPECT_NE(v.out.find("content OK"), std::string::npos) << v.out;  // the route loads with the rest
}

}  // namespace
