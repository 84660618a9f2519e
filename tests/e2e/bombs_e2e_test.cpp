// Bombs end to end: the ironhawk command on the shipped content, from a fresh data folder (so
// the session starts as the robot). The robot rides the motorbike up the main road, takes the
// flying bike and bombs the harbour base from the air: one blast, with its sound, fells every
// guard within its 20 m, the base is clear, and the fuel tanks behind it shake and blow up.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "fixtures/child_process.h"
#include "fixtures/trace_walk.h"

namespace {

using fixtures::Count;
using fixtures::json;
using fixtures::Walk;

const std::string kSource = IH_SOURCE_DIR;
const std::string kGuard = "Scenarios/Scenario0 HarbourBase/Guard";

TEST(BombsEndToEnd, TheFlyingBikeBombsTheHarbourBaseClearAndItsFuelTanksBlowUp) {
    fixtures::TempDir tmp;
    auto r = fixtures::Ironhawk({"run", "--content", kSource + "/content", "--scene", "GamePlayWithBike", "--script",
                                 kSource + "/tests/e2e/bombs_script.json", "--data", (tmp.root / "data").string(),
                                 "--trace", "-", "--log-level", "off"});
    ASSERT_EQ(r.exit, 0) << r.err;
    const std::vector<json> trace = fixtures::ParseTrace(r.out);

    Walk w(trace);
    w.Next({{"ev", "log"}, {"msg", "StartMission: scenario 0 'Scenario0 HarbourBase'"}});
    w.Next({{"ev", "ui.click"}, {"path", "Canvas/HUD/FlyBikeControls/Bomb"}});  // the key N
    const json& first = w.Next({{"ev", "bomb"}, {"by", "Bikes/FlyBike0"}});
    EXPECT_GT(first["at"][1].get<double>(), 10) << "dropped from the air";
    w.Next({{"ev", "ui.click"}, {"path", "Canvas/HUD/FlyBikeControls/Bomb"}});  // the button
    w.Next({{"ev", "bomb"}, {"by", "Bikes/FlyBike0"}});

    // The first blast: its sound, and the five guards of the base down in its frame.
    const json& sound = w.Next({{"ev", "sound"}, {"source", "Bomb/Blast"}, {"op", "play"}});
    const json& blast = w.Next({{"ev", "explosion"}, {"by", "Bomb"}, {"radius", 20.0}});
    EXPECT_EQ(sound["f"], blast["f"]);
    size_t cries = 0;
    for (const json& l : trace)
        if (l["f"] == blast["f"] && fixtures::Matches(l, {{"ev", "sound"}, {"source", kGuard}, {"op", "oneshot"}}))
            cries += l["clip"].get<std::string>().starts_with("clip.maleDeath");
    EXPECT_EQ(cries, 5u);
    const json& clear = w.Next({{"ev", "log"}, {"msg", "Scenario0 HarbourBase: Mission End:HarbourBase"}});
    EXPECT_EQ(clear["f"], blast["f"]);

    // The base's end raises "Destroy": each fuel tank waits up to 1 s, shakes 1 to 3 s and is
    // replaced by its explosion, once.
    std::set<std::string> tanks;
    for (const json& l : trace) {
        if (!fixtures::Matches(l, {{"ev", "explosion"}}) || l["by"] == "Bomb") continue;
        EXPECT_TRUE(l["radius"].is_null());
        EXPECT_GE(l["t"].get<double>() - clear["t"].get<double>(), 1.0) << l.dump();
        EXPECT_LE(l["t"].get<double>() - clear["t"].get<double>(), 4.05) << l.dump();
        EXPECT_TRUE(tanks.insert(l["by"].get<std::string>()).second) << "once: " << l.dump();
    }
    EXPECT_EQ(tanks, (std::set<std::string>{"City/FuelTank0", "City/FuelTank1", "City/FuelTank2"}));
    w.Next({{"ev", "panel.active"}, {"path", "Canvas/LevelComplete"}, {"active", true}});

    EXPECT_EQ(Count(trace, {{"ev", "bomb"}}), 4u);
    EXPECT_EQ(Count(trace, {{"ev", "log"}, {"level", "error"}}), 0u);
    EXPECT_EQ(Count(trace, {{"ev", "log"}, {"level", "warning"}}), 0u);
}

}  // namespace
