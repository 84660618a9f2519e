// The gameplay scene end to end: the ironhawk command run as a child process on the shipped
// content with a script, twice on one data folder, and the trace read back in order.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "fixtures/child_process.h"
#include "fixtures/trace_walk.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

using fixtures::Ironhawk;

const std::string kSource = IH_SOURCE_DIR;

using fixtures::TempDir;
using fixtures::Walk;

// One run of the gameplay scene with the spine script; the trace as parsed lines.
std::vector<json> RunSession(const fs::path& data) {
    auto r = Ironhawk({"run", "--content", kSource + "/content", "--scene", "GamePlayWithBike",
                       "--script", kSource + "/tests/e2e/spine_script.json", "--data",
                       data.string(), "--trace", "-"});
    EXPECT_EQ(r.exit, 0) << r.err;
    return fixtures::ParseTrace(r.out);
}

TEST(Spine, OneSessionFromTheScriptThenTheNextSessionPlaysTheNextScenario) {
    TempDir tmp;
    const fs::path data = tmp.root / "data";
    const auto first = RunSession(data);
    ASSERT_FALSE(first.empty());
    Walk w(first);
    EXPECT_EQ(w.Next({{"ev", "scene.load"}})["name"], "GamePlayWithBike");
    w.Next({{"ev", "prefs.set"}, {"key", "Tu"}, {"value", 1}});
    w.Next({{"ev", "prefs.flush"}});
    w.Next({{"ev", "analytics"}, {"event", "UserStarted_Gameplay"}});
    w.Next({{"ev", "sound"},
            {"source", "SoundManager/CityAmbience"},
            {"op", "play"},
            {"clip", "clip.citybg"}});
    const json& running = w.Next({{"ev", "timescale"}, {"value", 1.0}});
    EXPECT_LT(running["t"].get<double>(), 0.1);

    // Scenario 0 is switched on with the mission start, 4 s of game time in.
    const json& start = w.Next(
        {{"ev", "sound"}, {"source", "SoundManager/Effects"}, {"clip", "clip.missionStart"}});
    EXPECT_NEAR(start["t"].get<double>(), 4.0, 0.05);
    const json& scenario =
        w.Next({{"ev", "log"}, {"msg", "StartMission: scenario 0 'Scenario0 HarbourBase'"}});
    EXPECT_EQ(scenario["t"], start["t"]);

    // Pause: the pause panel, time frozen at 1e-5, the listener silent.
    w.Next({{"ev", "script"}, {"target", "Canvas/HUD/Pause"}});
    const json resumeClick = {{"ev", "script"}, {"target", "Canvas/PausePanel/Resume"}};
    w.NextBefore({{"ev", "listener.volume"}, {"value", 0.0}}, resumeClick);
    w.NextBefore({{"ev", "timescale"}, {"value", 1e-05}}, resumeClick);
    w.NextBefore({{"ev", "panel.active"}, {"path", "Canvas/PausePanel"}, {"active", true}},
                 resumeClick);

    // Resume: the gameplay panel, time scale 1 and an interstitial request.
    w.Next(resumeClick);
    const json completeCall = {{"ev", "script"}, {"op", "OnComplete"}};
    w.NextBefore({{"ev", "timescale"}, {"value", 1.0}}, completeCall);
    w.NextBefore({{"ev", "panel.active"}, {"path", "Canvas/HUD"}, {"active", true}}, completeCall);
    w.NextBefore({{"ev", "ads"}, {"op", "show"}, {"unit", "ironhawk/video-interstitial"}},
                 completeCall);

    // Completion: the next scenario stored, then the level-complete panel 4 s later, frozen.
    w.Next(completeCall);
    const json& stored = w.Next({{"ev", "prefs.set"}, {"key", "CurrentScene"}, {"value", 1}});
    w.Next({{"ev", "prefs.flush"}});
    const json& shown =
        w.Next({{"ev", "panel.active"}, {"path", "Canvas/LevelComplete"}, {"active", true}});
    EXPECT_NEAR(shown["t"].get<double>() - stored["t"].get<double>(), 4.0, 0.05);
    const json& frozen = w.Next({{"ev", "timescale"}});
    EXPECT_EQ(frozen["value"], 1e-05);
    EXPECT_EQ(frozen["f"], shown["f"]);

    // The second run reads the real store in the data folder: scenario 1, then index 2 stored
    // and, not rated yet, the rate-us prompt half a second later.
    const auto second = RunSession(data);
    Walk w2(second);
    w2.Next({{"ev", "log"}, {"msg", "CurrentScene 1"}});
    const json& start2 =
        w2.Next({{"ev", "log"}, {"msg", "StartMission: scenario 1 'Scenario1 Battleships'"}});
    EXPECT_NEAR(start2["t"].get<double>(), 4.0, 0.05);
    w2.Next(completeCall);
    const json& stored2 = w2.Next({{"ev", "prefs.set"}, {"key", "CurrentScene"}, {"value", 2}});
    const json& prompt =
        w2.Next({{"ev", "panel.active"}, {"path", "Canvas/RateUs"}, {"active", true}});
    EXPECT_NEAR(prompt["t"].get<double>() - stored2["t"].get<double>(), 0.5, 0.05);
    for (const json& l : second)
        EXPECT_FALSE(l["ev"] == "panel.active" && l["path"] == "Canvas/LevelComplete" &&
                     l["active"] == true);
}

TEST(Spine, ValidateRejectsAButtonBoundToAnOperationThatDoesNotExist) {
    auto ok = Ironhawk({"validate", "--content", kSource + "/content"});
    ASSERT_EQ(ok.exit, 0) << ok.err;

    TempDir tmp;
    fs::copy(kSource + "/content", tmp.root / "content", fs::copy_options::recursive);
    const fs::path scene = tmp.root / "content/scenes/GamePlayWithBike.json";
    std::stringstream ss;
    ss << std::ifstream(scene).rdbuf();
    std::string text = ss.str();
    const std::string bound = R"("op": "OnResume")";
    const size_t at = text.find(bound);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, bound.size(), R"("op": "OnResumee")");
    std::ofstream(scene) << text;
    auto bad = Ironhawk({"validate", "--content", (tmp.root / "content").string()});
    EXPECT_EQ(bad.exit, 1);
    EXPECT_NE(bad.err.find("scenes/GamePlayWithBike.json"), std::string::npos) << bad.err;
    EXPECT_NE(bad.err.find("OnResumee"), std::string::npos) << bad.err;
}

}  // namespace
