// The battleship and truck convoy scenarios end to end: the ironhawk command on the shipped
// content, a session that starts as the eagle on the scenario's index, flown by a script that
// fires the launcher. The battleship run's rockets sink one ship; aiming at eleven targets
// spread over the shore and the sea is beyond a script, so "TakeDamage" sends take the other
// ships and the guns. The convoy run is won by the rockets alone: the eagle hovers with its
// nose down and every truck that crosses their line is wrecked.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "fixtures/child_process.h"
#include "fixtures/trace_walk.h"

namespace {

using fixtures::Count;
using fixtures::json;
using fixtures::Walk;

const std::string kSource = IH_SOURCE_DIR;

// The index of a scenario in the session manager's list, as the scene file has it.
int ScenarioIndex(const std::string& id) {
    std::ifstream in(kSource + "/content/scenes/GamePlayWithBike.json");
    const json scene = json::parse(in);
    for (const json& e : scene["entities"])
        for (const json& c : e.value("components", json::array()))
            if (c.value("type", "") == "LocalGameManager") {
                const json& list = c["customScenes"];
                for (size_t i = 0; i < list.size(); ++i)
                    if (list[i] == id) return int(i);
            }
    ADD_FAILURE() << "no scenario " << id << " in customScenes";
    return -1;
}

// A session as the eagle (the tutorial done), rated already, playing the scenario at `index`.
std::vector<json> Session(const std::string& data, int index, const std::string& script) {
    for (const auto& [key, value] :
         std::vector<std::pair<std::string, std::string>>{{"Tu", "1"}, {"Rate", "1"}, {"CurrentScene", std::to_string(index)}}) {
        auto set = fixtures::Ironhawk({"prefs", "--data", data, "set", key, value});
        EXPECT_EQ(set.exit, 0) << set.err;
    }
    auto r = fixtures::Ironhawk({"run", "--content", kSource + "/content", "--scene", "GamePlayWithBike", "--script",
                                 kSource + "/tests/e2e/" + script, "--data", data, "--trace", "-", "--log-level", "off"});
    EXPECT_EQ(r.exit, 0) << r.err;
    return fixtures::ParseTrace(r.out);
}

bool Begins(const json& l, const char* key, const std::string& prefix) {
    return l.contains(key) && l[key].is_string() && l[key].get<std::string>().rfind(prefix, 0) == 0;
}

// Lines matching the pattern whose `key` begins with `prefix`.
size_t CountWhere(const std::vector<json>& lines, const json& pattern, const char* key, const std::string& prefix) {
    size_t n = 0;
    for (const json& l : lines) n += fixtures::Matches(l, pattern) && Begins(l, key, prefix);
    return n;
}

// The level ends as a won level does: the objective's closing line, the next scenario
// stored, the level-complete panel 4 s later with the time frozen, and no error on the way.
void ExpectLevelComplete(const std::vector<json>& lines, Walk& w, const json& end) {
    const json& ended = w.Next(end);
    w.Next({{"ev", "prefs.set"}, {"key", "CurrentScene"}});
    const json& shown = w.Next({{"ev", "panel.active"}, {"path", "Canvas/LevelComplete"}, {"active", true}});
    EXPECT_NEAR(shown["t"].get<double>() - ended["t"].get<double>(), 4.0, 0.05);
    EXPECT_EQ(w.Next({{"ev", "timescale"}})["value"], 1e-05);
    EXPECT_EQ(Count(lines, end), 1u) << "completed once";
    EXPECT_EQ(Count(lines, {{"ev", "log"}, {"level", "error"}}), 0u);
    EXPECT_EQ(Count(lines, {{"ev", "log"}, {"msg", "Fail"}}), 0u) << "the eagle lived";
}

TEST(GunScenariosEndToEnd, TheEagleSinksABattleshipWithRocketsUnderFireAndTheFleetLevelIsWon) {
    fixtures::TempDir tmp;
    const auto lines = Session((tmp.root / "data").string(), ScenarioIndex("scenario1"), "battleship_script.json");
    ASSERT_FALSE(lines.empty());
    const std::string fleet = "Scenarios/Scenario1 Battleships/";

    Walk w(lines);
    w.Next({{"ev", "log"}, {"msg", "Scenario1 Battleships: Mission Start : Battleships"}});
    w.Next({{"ev", "script"}, {"do", "call"}, {"target", "Canvas/HUD/EagleControls/Fire"}, {"op", "Press"}});
    // Rockets reach a ship; six of them sink it before any send.
    w.Next({{"ev", "projectile"}, {"by", "Eagle"}, {"hit", fleet + "Battleship"}});
    const json& sunk = w.Next({{"ev", "sound"}, {"source", fleet + "Battleship"}, {"op", "oneshot"},
                               {"clip", "clip.battleShipBlastSound"}});
    const json send = {{"ev", "script"}, {"do", "send"}};
    EXPECT_LT(sunk["f"], w.Next(send)["f"]) << "sunk by the launcher, not by a send";

    // The fleet and the shore fired back: the turrets, the deck guns and the shore guns.
    const json atEagle = {{"ev", "hit"}, {"target", "Eagle"}, {"damage", 2}};
    EXPECT_GE(CountWhere(lines, atEagle, "by", fleet + "Battleship/ForeTurret"), 1u);
    EXPECT_GE(CountWhere(lines, atEagle, "by", fleet + "Battleship/DeckGun"), 1u);
    EXPECT_GE(CountWhere(lines, atEagle, "by", fleet + "AntiAircraftGun"), 1u);
    EXPECT_GE(Count(lines, {{"ev", "sound"}, {"op", "oneshot"}, {"clip", "clip.antiAircraftFiring"}}), 1u);
    EXPECT_GE(Count(lines, {{"ev", "sound"}, {"op", "oneshot"}, {"clip", "clip.battleShipFiring"}}), 1u);

    // The sends take the three ships left (their deck guns go down with them), then the eight
    // shore guns, each with its destruction sound; the last one completes the level.
    EXPECT_EQ(Count(lines, {{"ev", "sound"}, {"op", "oneshot"}, {"clip", "clip.battleShipBlastSound"}}), 4u);
    EXPECT_EQ(Count(lines, {{"ev", "sound"}, {"op", "oneshot"}, {"clip", "clip.antiAirCraftSound"}}), 8u);
    w.Next({{"ev", "log"}, {"msg", "ObjectiveManager: [] The fleet is sunk."}});
    ExpectLevelComplete(lines, w, {{"ev", "log"}, {"msg", "Scenario1 Battleships: Mission End : Battleships"}});
}

TEST(GunScenariosEndToEnd, TheEagleWrecksConvoyTrucksWithRocketsUnderTheirFireAndTheConvoyLevelIsWon) {
    fixtures::TempDir tmp;
    const int index = ScenarioIndex("convoy");
    const auto lines = Session((tmp.root / "data").string(), index, "convoy_script.json");
    ASSERT_FALSE(lines.empty());
    const std::string truck = "Scenarios/Scenario Convoy/ArmedTruck";

    Walk w(lines);
    w.Next({{"ev", "log"}, {"msg", "StartMission: scenario " + std::to_string(index) + " 'Scenario Convoy'"}});
    w.Next({{"ev", "log"}, {"msg", "Scenario Convoy: Mission Start :Convoy"}});
    w.Next({{"ev", "script"}, {"do", "call"}, {"target", "Canvas/HUD/EagleControls/Fire"}, {"op", "Press"}});
    // Six trucks, two waves of three, each wrecked by the rocket that hits it; the third
    // wreck empties the road and the next wave comes.
    const json wreck = {{"ev", "sound"}, {"source", truck}, {"op", "oneshot"}, {"clip", "clip.antiAirCraftSound"}};
    for (int i = 0; i < 6; ++i) {
        const json& wrecked = w.Next(wreck);
        EXPECT_EQ(Count(lines, {{"ev", "projectile"}, {"by", "Eagle"}, {"hit", truck}, {"f", wrecked["f"]}}), 1u)
            << "wreck " << i << " by a rocket in its frame (later rockets on the wreck count for nothing)";
    }
    EXPECT_EQ(Count(lines, wreck), 6u);
    EXPECT_EQ(Count(lines, {{"ev", "script"}, {"do", "send"}}), 0u) << "no send: the launcher did it all";

    // The trucks' guns reached the eagle, every 2 s each.
    EXPECT_GE(Count(lines, {{"ev", "hit"}, {"by", truck + "/Gun"}, {"target", "Eagle"}, {"damage", 2}}), 3u);
    EXPECT_GE(Count(lines, {{"ev", "sound"}, {"source", truck + "/Gun"}, {"clip", "clip.truckFiring"}}), 3u);
    ExpectLevelComplete(lines, w, {{"ev", "log"}, {"msg", "Scenario Convoy: Mission End:Convoy"}});
}

}  // namespace
