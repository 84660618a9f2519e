// The eagle end to end: the ironhawk command on the shipped content. A first session (the
// tutorial not done) starts as the robot, transforms behind the video and flies the eagle to a
// sentry of the harbour base, firing its launcher until the sentry falls; the next session on
// the same data folder starts as the eagle, which is shot down, revived and flies on.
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
const std::string kGuard = "Scenarios/Scenario0 HarbourBase/Guard";

std::vector<json> Session(const std::string& data, const std::string& script) {
    auto r = fixtures::Ironhawk({"run", "--content", kSource + "/content", "--scene", "GamePlayWithBike", "--script",
                                 kSource + "/tests/e2e/" + script, "--data", data, "--trace", "-", "--log-level", "off"});
    EXPECT_EQ(r.exit, 0) << r.err;
    return fixtures::ParseTrace(r.out);
}

json Death() {
    return {{"ev", "sound"}, {"source", kGuard}, {"op", "oneshot"}};
}

bool IsDeathCry(const json& l) {
    if (!fixtures::Matches(l, Death()) || !l["clip"].is_string()) return false;
    return l["clip"].get<std::string>().rfind("clip.maleDeath", 0) == 0;
}

TEST(EagleEndToEnd, TheRobotTransformsAndTheEagleFliesToASentryAndShootsItDownThenTheNextSessionStartsAsTheEagle) {
    fixtures::TempDir tmp;
    const std::string data = (tmp.root / "data").string();
    const std::vector<json> first = Session(data, "eagle_script.json");
    ASSERT_FALSE(first.empty());

    Walk w(first);
    // The robot's gun fires from the key and from the HUD button, where the camera looks.
    w.Next({{"ev", "script"}, {"do", "hold"}});
    w.Next({{"ev", "shot"}, {"gun", "Robot/RightArm/Hand/Gun"}});
    w.Next({{"ev", "script"}, {"do", "call"}, {"target", "Canvas/HUD/RobotControls/Fire"}, {"op", "Press"}});
    w.Next({{"ev", "shot"}, {"gun", "Robot/RightArm/Hand/Gun"}});
    w.Next({{"ev", "log"}, {"msg", "StartMission: scenario 0 'Scenario0 HarbourBase'"}});
    const json& click = w.Next({{"ev", "ui.click"}, {"path", "Canvas/HUD/Transform"}});
    const json& video = w.Next({{"ev", "video"}, {"file", "Car.mp4"}});
    EXPECT_EQ(video["f"], click["f"]);
    w.Next({{"ev", "log"}, {"msg", "TransformPress Reported"}});
    // The first step after the video: 1.6 s of real time later, 0.1 s of game time.
    const json& turn = w.Next({{"ev", "script"}, {"do", "axis"}});
    EXPECT_NEAR(turn["rt"].get<double>() - click["rt"].get<double>(), 1.6, 1e-3);
    EXPECT_NEAR(turn["t"].get<double>() - click["t"].get<double>(), 0.1, 1e-3);
    w.Next({{"ev", "log"}, {"msg", "JetController: Slider Button Pressed"}});

    // Diving on the sentry: the rockets hit it and it falls; the guns take over after the switch.
    const json& fire = w.Next({{"ev", "script"}, {"do", "call"}, {"target", "Canvas/HUD/EagleControls/Fire"}});
    for (const json& l : first)
        if (fixtures::Matches(l, {{"ev", "shot"}})) EXPECT_LT(l["f"], click["f"]) << "the robot is away while the eagle flies";
    w.Next({{"ev", "launch"}, {"launcher", "Eagle/Launcher/Rockets"}});
    w.Next({{"ev", "projectile"}, {"by", "Eagle"}, {"hit", kGuard}});
    bool fell = false;
    for (const json& l : first)
        if (IsDeathCry(l) && l["f"] > fire["f"]) fell = true;
    EXPECT_TRUE(fell) << "the sentry's death cry after the eagle opened fire";
    w.Next({{"ev", "ui.click"}, {"path", "Canvas/HUD/EagleControls/Weapon"}});
    w.Next({{"ev", "launch"}, {"launcher", "Eagle/Launcher/Guns"}});
    // The guards fired back at the eagle.
    EXPECT_GE(Count(first, {{"ev", "hit"}, {"by", kGuard}, {"target", "Eagle"}}), 1u);
    EXPECT_EQ(Count(first, {{"ev", "log"}, {"level", "error"}}), 0u);

    // The tutorial counts as done now: the next session starts as the eagle, is shot down
    // (four "ApplyDamage" sends of 500 on its 1500: the third ends it, the fourth lands on a dead eagle),
    // takes the revive and flies on firing.
    const std::vector<json> second = Session(data, "eagle_revive_script.json");
    ASSERT_FALSE(second.empty());
    Walk v(second);
    v.Next({{"ev", "script"}, {"step", 2}, {"do", "send"}});
    v.Next({{"ev", "timescale"}, {"value", 1e-05}});
    v.Next({{"ev", "panel.active"}, {"path", "Canvas/RewardedVideo"}, {"active", true}});
    v.Next({{"ev", "log"}, {"msg", "Fail"}});
    EXPECT_EQ(Count(second, {{"ev", "log"}, {"msg", "Fail"}}), 1u) << "one death, one failure";
    v.Next({{"ev", "ui.click"}, {"path", "Canvas/RewardedVideo/Watch"}});
    v.Next({{"ev", "panel.active"}, {"path", "Canvas/HUD"}, {"active", true}});
    const json& resumed = v.Next({{"ev", "timescale"}, {"value", 1.0}});
    const json& launch = v.Next({{"ev", "launch"}, {"launcher", "Eagle/Launcher/Rockets"}});
    EXPECT_GT(launch["t"].get<double>(), resumed["t"].get<double>() + 1);
    EXPECT_EQ(Count(second, {{"ev", "video"}}), 0u) << "no transformation: the session began as the eagle";
}

}  // namespace
