// The front end end to end: two runs of the ironhawk command on one data folder, each starting
// at the main menu and driven only through its controls. The first picks the newest level, the
// second bike, plays and completes; the second finds the next level open, plays it, goes home
// from the pause panel and starts another session, whose mission-start sound is heard.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "fixtures/child_process.h"
#include "fixtures/trace_walk.h"

namespace {

using json = nlohmann::json;
using fixtures::Matches;
using fixtures::Walk;

const std::string kSource = IH_SOURCE_DIR;

std::vector<json> RunSession(const fixtures::TempDir& tmp, const std::string& script) {
    fixtures::ChildResult r = fixtures::Ironhawk(
        {"run", "--content", kSource + "/content", "--scene", "MainMenu", "--script", kSource + "/tests/e2e/" + script,
         "--data", (tmp.root / "data").string(), "--trace", "-", "--log-level", "off"});
    EXPECT_EQ(r.exit, 0) << r.err;
    return fixtures::ParseTrace(r.out);
}

// No content server runs here: the cross-promotion's failed download and its button's
// complaint are the only errors a run may have.
bool CrossPromotionError(const json& l) {
    const std::string msg = l.value("msg", std::string());
    return msg.rfind("CPK: download of ", 0) == 0 ||
           msg == "******** Cross Promotion Kit Not Initialized";
}

// No errors, and no warnings but the menu's stage having no navigation mesh: every click of the
// scripts found its button.
void NoErrors(const std::vector<json>& lines) {
    for (const json& l : lines) {
        if (CrossPromotionError(l)) continue;
        EXPECT_FALSE(Matches(l, {{"ev", "log"}, {"level", "error"}})) << l.dump();
        if (Matches(l, {{"ev", "log"}, {"level", "warning"}}))
            EXPECT_EQ(l["msg"].get<std::string>().rfind("nav: ", 0), 0u) << l.dump();
    }
}

TEST(FrontEndEndToEnd, FromTheMenuToALevelWithTheChosenBikeAndBackOverTwoSessions) {
    fixtures::TempDir tmp;

    // Session one, a fresh install: level 1 open and selected; the second bike is in play.
    const std::vector<json> first = RunSession(tmp, "front_end_first_script.json");
    ASSERT_FALSE(first.empty());
    NoErrors(first);
    Walk a(first);
    EXPECT_EQ(a.Next({{"ev", "scene.load"}})["name"], "MainMenu");
    a.Next({{"ev", "log"}, {"msg", "MainUIHandler: 1 levels unlocked"}});
    a.Next({{"ev", "prefs.set"}, {"key", "CurrentLevelNo"}, {"value", 1}});
    a.Next({{"ev", "sound"},
            {"source", "SoundManager/CityAmbience"},
            {"op", "play"},
            {"clip", "clip.mmSound"}});
    a.Next({{"ev", "panel.active"}, {"path", "Canvas/LevelSelect"}, {"active", true}});
    a.Next({{"ev", "prefs.set"}, {"key", "CurrentLevelNo"}, {"value", 1}});
    a.Next({{"ev", "panel.active"}, {"path", "Canvas/CharacterSelect"}, {"active", true}});
    a.Next({{"ev", "scene.load"}, {"name", "GamePlayWithBike"}});
    a.Next({{"ev", "log"}, {"msg", "StartMission: scenario 0 'Scenario0 HarbourBase'"}});
    const json& hit = a.Next({{"ev", "health"}, {"damage", 10.0}});
    EXPECT_EQ(hit["by"], "Bikes/Bike1") << "the second bike of the carousel";
    a.Next({{"ev", "prefs.set"}, {"key", "HighestLevel"}, {"value", 2}});
    a.Next({{"ev", "prefs.set"}, {"key", "LevelsUnlocked"}, {"value", 2}});
    a.Next({{"ev", "log"}, {"msg", "Scenario0 HarbourBase: Mission End:HarbourBase"}});
    a.Next({{"ev", "panel.active"}, {"path", "Canvas/LevelComplete"}, {"active", true}});

    // Session two on the same data: level 2 is the newest; level 3 still offers only the video.
    const std::vector<json> second = RunSession(tmp, "front_end_second_script.json");
    ASSERT_FALSE(second.empty());
    NoErrors(second);
    Walk b(second);
    b.Next({{"ev", "scene.load"}, {"name", "MainMenu"}});
    b.Next({{"ev", "log"}, {"msg", "MainUIHandler: 2 levels unlocked"}});
    b.Next({{"ev", "prefs.set"}, {"key", "CurrentLevelNo"}, {"value", 2}});
    b.Next({{"ev", "prefs.set"}, {"key", "CurrentLevelNo"}, {"value", 3}});
    b.Next({{"ev", "panel.active"}, {"path", "Canvas/RewardedVideoPanel"}, {"active", true}});
    b.Next({{"ev", "panel.active"}, {"path", "Canvas/RewardedVideoPanel"}, {"active", false}});
    b.Next({{"ev", "prefs.set"}, {"key", "CurrentLevelNo"}, {"value", 2}});
    b.Next({{"ev", "panel.active"}, {"path", "Canvas/CharacterSelect"}, {"active", true}});
    b.Next({{"ev", "scene.load"}, {"name", "GamePlayWithBike"}});
    const json fx = {{"ev", "sound"}, {"source", "SoundManager/Effects"}};
    b.Next({{"ev", "sound"},
            {"source", "SoundManager/Effects"},
            {"op", "oneshot"},
            {"clip", "clip.missionStart"}});
    b.Next({{"ev", "panel.active"}, {"path", "Canvas/PausePanel"}, {"active", true}});
    b.Next({{"ev", "scene.load"}, {"name", "MainMenu"}});
    b.Next({{"ev", "scene.load"}, {"name", "GamePlayWithBike"}});
    b.Next({{"ev", "sound"},
            {"source", "SoundManager/Effects"},
            {"op", "oneshot"},
            {"clip", "clip.missionStart"}});
    // The effects were paused with the game: the last word on them before the second session's
    // mission start is to go on.
    std::vector<std::string> ops;
    size_t starts = 0;
    for (const json& l : second) {
        if (!Matches(l, fx)) continue;
        if (l["clip"] == "clip.missionStart" && ++starts == 2) break;
        if (l["op"] == "pause" || l["op"] == "unpause") ops.push_back(l["op"]);
    }
    ASSERT_EQ(starts, 2u);
    ASSERT_FALSE(ops.empty());
    EXPECT_EQ(ops.back(), "unpause") << "the second session's first effect is not held silent";
}

}  // namespace

namespace {

// The rate-us prompt's close button dismisses it (the prompt is called up directly here; its
// own conditions belong to the session's tests).
TEST(FrontEndEndToEnd, TheRateUsPromptClosesWithItsCloseButton) {
    fixtures::TempDir tmp;
    fixtures::ChildResult r =
        fixtures::Ironhawk({"run", "--content", kSource + "/content", "--scene", "GamePlayWithBike",
                            "--script", kSource + "/tests/e2e/rate_us_close_script.json", "--data",
                            (tmp.root / "data").string(), "--trace", "-", "--log-level", "off"});
    ASSERT_EQ(r.exit, 0) << r.err;
    const std::vector<json> lines = fixtures::ParseTrace(r.out);
    Walk w(lines);
    w.Next({{"ev", "panel.active"}, {"path", "Canvas/RateUs"}, {"active", true}});
    w.Next({{"ev", "ui.click"}, {"path", "Canvas/RateUs/Close"}});
    w.Next({{"ev", "panel.active"}, {"path", "Canvas/RateUs"}, {"active", false}});
}

}  // namespace
