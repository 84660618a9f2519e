// The hover eagle's landing scene and the mech scenario end to end: the ironhawk command on
// the shipped content. The eagle takes off from the street, perches on the tower's roof and
// flies again, bombs the drug deal and parks on the landing pad; the robot wins the mech
// scenario with its rifle under the mechs' volleys; in the gameplay scene's last level the hover
// eagle takes over from the robot, bombs the rooftops' guns and cache and parks on the helipad.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/child_process.h"
#include "fixtures/trace_walk.h"

namespace {

using fixtures::Count;
using fixtures::json;
using fixtures::Walk;

const std::string kSource = IH_SOURCE_DIR;

std::vector<json> RunScene(const fixtures::TempDir& tmp, const std::string& scene, const std::string& script) {
    auto r = fixtures::Ironhawk({"run", "--content", kSource + "/content", "--scene", scene, "--script",
                                 kSource + "/tests/e2e/" + script, "--data", (tmp.root / "data").string(), "--trace",
                                 "-", "--log-level", "off"});
    EXPECT_EQ(r.exit, 0) << r.err;
    return fixtures::ParseTrace(r.out);
}

json Prop(const std::string& by, bool alive) { return {{"ev", "prop"}, {"by", by}, {"alive", alive}}; }

TEST(HoverEagleEndToEnd, TakesOffPerchesOnTheRoofFliesAgainBombsTheDealAndParksOnThePad) {
    fixtures::TempDir tmp;
    const std::vector<json> trace = RunScene(tmp, "EagleLanding", "landing_script.json");
    ASSERT_FALSE(trace.empty());
    const json eagle = "HoverEagle";

    Walk w(trace);
    w.Next({{"ev", "scene.load"}, {"name", "EagleLanding"}});
    w.Next({{"ev", "hover"}, {"by", eagle}, {"engine", true}});  // the panel starts it in flight
    w.Next({{"ev", "script"}, {"step", 0}});
    // Over the tower: both roof rays approve, then the engine switch perches it and flies it again.
    w.NextBefore({{"ev", "landing"}, {"by", eagle}, {"roof", true}}, {{"ev", "script"}, {"step", 5}});
    w.Next({{"ev", "ui.click"}, {"path", "Canvas/Engine"}});
    w.Next({{"ev", "hover"}, {"by", eagle}, {"engine", false}});
    w.Next({{"ev", "ui.click"}, {"path", "Canvas/Engine"}});
    w.Next({{"ev", "hover"}, {"by", eagle}, {"engine", true}});
    w.Next({{"ev", "landing"}, {"by", eagle}, {"roof", false}});  // lifted off the roof
    // Two bombs, by the key and by the HUD button, and the deal goes up.
    w.Next({{"ev", "bomb"}, {"by", eagle}});
    w.Next({{"ev", "ui.click"}, {"path", "Canvas/Bomb"}});
    w.Next({{"ev", "bomb"}, {"by", eagle}});
    w.Next({{"ev", "explosion"}});
    w.Next(Prop("DealVan", true));
    w.Next({{"ev", "explosion"}});
    w.Next(Prop("DealVan", false));
    // Down on the pad, within range of its four markers, and perched there.
    const json& park = w.Next({{"ev", "park"}, {"by", eagle}, {"perfect", true}});
    for (const json& d : park["distances"]) EXPECT_LT(d.get<double>(), 33);
    w.Next({{"ev", "hover"}, {"by", eagle}, {"engine", false}});

    EXPECT_EQ(Count(trace, Prop("DealCrate", false)), 2u);
    EXPECT_EQ(Count(trace, Prop("DrugDeal/Kiosk", false)), 1u);
    EXPECT_EQ(Count(trace, {{"ev", "landing"}, {"roof", true}}), 1u) << "the street and the pad are no roofs";
    EXPECT_EQ(Count(trace, {{"ev", "bomb"}}), 2u);
    EXPECT_EQ(Count(trace, {{"ev", "log"}, {"level", "error"}}), 0u);
    EXPECT_EQ(Count(trace, {{"ev", "log"}, {"level", "warning"}}), 0u);
}

TEST(MechFightEndToEnd, TheRobotBringsDownEveryMechAndGunUnderTheirVolleys) {
    fixtures::TempDir tmp;
    const std::string data = (tmp.root / "data").string();
    ASSERT_EQ(fixtures::Ironhawk({"prefs", "--data", data, "set", "CurrentScene", "8"}).exit, 0);
    const std::vector<json> trace = RunScene(tmp, "GamePlayWithBike", "mech_fight_script.json");
    ASSERT_FALSE(trace.empty());
    const std::string at = "Scenarios/Scenario Mechs/";
    auto dead = [&](const std::string& m) { return json{{"ev", "mech"}, {"by", at + m}, {"do", "dead"}}; };

    Walk w(trace);
    w.Next({{"ev", "log"}, {"msg", "StartMission: scenario 8 'Scenario Mechs'"}});
    // The stationary gunner and the walker fire first; their shells reach the robot.
    w.Next({{"ev", "mech"}, {"by", at + "MechGunner"}, {"do", "volley"}, {"shells", 2}});
    w.Next({{"ev", "hit"}, {"by", "MechShell"}, {"target", "Robot"}, {"damage", 20}});
    w.NextBefore({{"ev", "mech"}, {"by", at + "MechWalker"}, {"do", "volley"}}, {{"ev", "script"}, {"step", 3}});
    w.Next({{"ev", "shot"}, {"hit", at + "MechWalker"}});
    w.Next(dead("MechWalker"));
    w.Next({{"ev", "shot"}, {"hit", at + "MechGunner"}});
    w.Next(dead("MechGunner"));
    w.Next(dead("MechSkyward"));
    w.Next(dead("AntiAircraft0"));
    w.Next(dead("AntiAircraft1"));
    w.Next({{"ev", "log"}, {"msg", "Scenario Mechs: Mission End : Mechs"}});
    w.Next({{"ev", "prefs.set"}, {"key", "CurrentScene"}});

    for (const char* m : {"MechWalker", "MechGunner", "MechSkyward", "AntiAircraft0", "AntiAircraft1"})
        EXPECT_EQ(Count(trace, dead(m)), 1u) << m << " dies once";
    EXPECT_EQ(Count(trace, {{"ev", "mech"}, {"by", at + "AntiAircraft0"}, {"do", "volley"}}), 0u)
        << "the anti-aircraft models create no projectiles";
    EXPECT_EQ(Count(trace, {{"ev", "log"}, {"level", "error"}}), 0u);
    EXPECT_EQ(Count(trace, {{"ev", "log"}, {"level", "warning"}}), 0u);
}

TEST(RooftopsEndToEnd, TheHoverEagleTakesOverBombsTheRoofsClearAndWinsOnTheHelipad) {
    fixtures::TempDir tmp;
    const std::string data = (tmp.root / "data").string();
    ASSERT_EQ(fixtures::Ironhawk({"prefs", "--data", data, "set", "CurrentScene", "9"}).exit, 0);
    const std::vector<json> trace = RunScene(tmp, "GamePlayWithBike", "rooftops_script.json");
    ASSERT_FALSE(trace.empty());
    const std::string at = "Scenarios/Scenario Rooftops/";
    const json eagle = "HoverEagle";

    Walk w(trace);
    w.Next({{"ev", "log"}, {"msg", "StartMission: scenario 9 'Scenario Rooftops'"}});
    w.Next({{"ev", "log"}, {"msg", "PlayerManager: HoverEagle takes over as the player"}});
    w.Next({{"ev", "hover"}, {"by", eagle}, {"engine", true}});
    // The first bomb on the northern block: its gun and both crates of the cache.
    w.Next({{"ev", "bomb"}, {"by", eagle}});
    w.Next({{"ev", "explosion"}});
    w.Next({{"ev", "mech"}, {"by", at + "AntiAircraft1"}, {"do", "dead"}});
    w.Next(Prop(at + "Cache0", false));
    w.Next(Prop(at + "Cache1", false));
    // The second, from the HUD button, on the gun of the western tower: the roofs are clear.
    w.Next({{"ev", "ui.click"}, {"path", "Canvas/HUD/HoverControls/Bomb"}});
    w.Next({{"ev", "bomb"}, {"by", eagle}});
    w.Next({{"ev", "mech"}, {"by", at + "AntiAircraft0"}, {"do", "dead"}});
    w.Next({{"ev", "hover.cleared"}, {"by", "Scenarios/Scenario Rooftops"}});
    // Down on the helipad: parked, won, and the next index stored.
    const json& park = w.Next({{"ev", "park"}, {"by", eagle}, {"perfect", true}});
    for (const json& d : park["distances"]) EXPECT_LT(d.get<double>(), 33);
    w.Next({{"ev", "log"}, {"msg", "Scenario Rooftops: Mission End : Rooftops"}});
    w.Next({{"ev", "prefs.set"}, {"key", "CurrentScene"}});

    EXPECT_EQ(Count(trace, {{"ev", "bomb"}}), 2u);
    EXPECT_EQ(Count(trace, {{"ev", "log"}, {"msg", "Scenario Rooftops: Mission End : Rooftops"}}), 1u);
    EXPECT_EQ(Count(trace, {{"ev", "log"}, {"level", "error"}}), 0u);
    EXPECT_EQ(Count(trace, {{"ev", "log"}, {"level", "warning"}}), 0u);
}

}  // namespace
