// The robot's fight end to end: the ironhawk command on the shipped content, from a fresh data
// folder (so the session starts as the robot) into the harbour base's fire. The robot wounds a
// sentry with the rifle it starts with, steps to the heavy gun by the key and fells it, finds
// no gun after it, steps back by the HUD button and fires the rifle again; then punches,
// kicks, jumps and sprints.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fixtures/child_process.h"
#include "fixtures/trace_walk.h"

namespace {

using fixtures::Count;
using fixtures::json;
using fixtures::Walk;

const std::string kSource = IH_SOURCE_DIR;
const std::string kRifle = "Robot/RightArm/Hand/Gun";
const std::string kHeavy = "Robot/RightArm/Hand/HeavyGun";
const std::string kGuard = "Scenarios/Scenario0 HarbourBase/Guard";

bool DeathCry(const json& l) {
    return fixtures::Matches(l, {{"ev", "sound"}, {"source", kGuard}, {"op", "oneshot"}}) &&
           l["clip"].get<std::string>().starts_with("clip.maleDeath");
}

json Effect(const std::string& kind) { return {{"ev", "effect"}, {"by", "Robot"}, {"kind", kind}}; }

TEST(RobotCombatEndToEnd, TheRobotFightsWithEachGunItsMeleeAndItsJumpUnderTheGuardsFire) {
    fixtures::TempDir tmp;
    auto r = fixtures::Ironhawk({"run", "--content", kSource + "/content", "--scene", "GamePlayWithBike", "--script",
                                 kSource + "/tests/e2e/robot_combat_script.json", "--data", (tmp.root / "data").string(),
                                 "--trace", "-", "--log-level", "off"});
    ASSERT_EQ(r.exit, 0) << r.err;
    const std::vector<json> trace = fixtures::ParseTrace(r.out);
    ASSERT_FALSE(trace.empty());

    Walk w(trace);
    w.Next({{"ev", "log"}, {"msg", "StartMission: scenario 0 'Scenario0 HarbourBase'"}});
    w.Next({{"ev", "hit"}, {"target", "Robot"}});
    // The rifle wounds the western sentry (three hits of 25 on its 100); the heavy gun, at its
    // own slower rate, fells it with its first shot; then nothing after the last gun.
    w.Next({{"ev", "script"}, {"step", 2}, {"do", "hold"}});
    const json& rifle = w.Next({{"ev", "shot"}, {"gun", kRifle}, {"hit", kGuard}});
    w.Next({{"ev", "shot"}, {"gun", kRifle}, {"hit", kGuard}});
    w.Next({{"ev", "shot"}, {"gun", kRifle}, {"hit", kGuard}});
    const json& next = w.Next({{"ev", "script"}, {"step", 3}, {"do", "key"}});
    for (const json& l : trace)
        if (l["f"] < next["f"]) EXPECT_FALSE(DeathCry(l)) << "wounded, not dead: " << l.dump();
    const json& heavy = w.Next({{"ev", "shot"}, {"gun", kHeavy}, {"hit", kGuard}});
    const auto cry = std::find_if(trace.begin(), trace.end(), DeathCry);
    ASSERT_NE(cry, trace.end());
    EXPECT_EQ((*cry)["f"], heavy["f"]) << "the death cry of the heavy gun's hit";
    const json& heavy2 = w.Next({{"ev", "shot"}, {"gun", kHeavy}});
    EXPECT_NEAR(heavy2["t"].get<double>() - heavy["t"].get<double>(), 1 / 1.5, 0.02) << "1.5 shots a second";
    w.Next({{"ev", "script"}, {"step", 5}, {"do", "key"}});
    w.Next({{"ev", "log"}, {"msg", "Index Out "}});
    w.Next({{"ev", "ui.click"}, {"path", "Canvas/HUD/RobotControls/PreviousGun"}});
    const json& back = w.Next({{"ev", "script"}, {"step", 7}, {"do", "call"}});
    w.Next({{"ev", "shot"}, {"gun", kRifle}});
    for (const json& l : trace) {
        if (!fixtures::Matches(l, {{"ev", "shot"}})) continue;
        const bool heavyTime = l["f"] > next["f"] && l["f"] < back["f"];
        EXPECT_EQ(l["gun"], heavyTime ? kHeavy : kRifle) << "frame " << l["f"];
    }
    EXPECT_GE(Count(trace, {{"ev", "shot"}, {"gun", kRifle}}), 8u);
    EXPECT_LT(rifle["f"], next["f"]);

    // Melee by the key and by the HUD button, the jump with its landing, the sprint.
    w.Next({{"ev", "script"}, {"step", 9}, {"do", "key"}});
    w.Next(Effect("allMelee"));
    w.Next({{"ev", "ui.click"}, {"path", "Canvas/HUD/RobotControls/Kick"}});
    w.Next(Effect("allMelee"));
    w.Next({{"ev", "script"}, {"step", 11}, {"do", "key"}});
    const json& up = w.Next(Effect("jumpInitiate"));
    const json& down = w.Next(Effect("jumpLand"));
    EXPECT_NEAR(down["t"].get<double>() - up["t"].get<double>(), 0.6, 0.05) << "6 m/s up under 20 m/s²";
    w.Next(Effect("sprint"));
    w.Next(Effect("sprintEnd"));
    w.Next({{"ev", "ui.click"}, {"path", "Canvas/HUD/RobotControls/Jump"}});
    w.Next(Effect("jumpInitiate"));

    EXPECT_EQ(Count(trace, Effect("allMelee")), 2u);
    EXPECT_EQ(Count(trace, {{"ev", "log"}, {"level", "error"}}), 0u);
    EXPECT_EQ(Count(trace, {{"ev", "log"}, {"level", "warning"}}), 0u);
}

}  // namespace
