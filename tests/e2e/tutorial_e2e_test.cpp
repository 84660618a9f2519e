// The tutorial scene end to end: the ironhawk command on the shipped content, driven by the
// keys a player uses. A full run learns every control step by step, stores "Tu" and goes on to
// the city; a skipped run ends at once and goes on too.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/child_process.h"
#include "fixtures/trace_walk.h"

namespace {

using fixtures::Count;
using fixtures::json;
using fixtures::Walk;

// Drives the tutorial with scripted input and reads its progress from the log lines in the trace,
// where a step announces its name and then its completion. Both ways out, finishing and skipping,
// have to store Tu and then load the city. The last test enters from the main menu instead of
// opening the scene directly.
const std::string kSource = IH_SOURCE_DIR;

// Runs one session on the given data folder; the scene is Tutorial unless the caller starts
// elsewhere. A bad exit code does not stop the test here, so callers check the trace for
// emptiness.
std::vector<json> Session(const std::string& data, const std::string& script, const std::string& scene = "Tutorial") {
    auto r = fixtures::Ironhawk({"run", "--content", kSource + "/content", "--scene", scene, "--script",
                                 kSource + "/tests/e2e/" + script, "--data", data, "--trace", "-", "--log-level", "off"});
    EXPECT_EQ(r.exit, 0) << r.err;
    return fixtures::ParseTrace(r.out);
}

json Log(const std::string& msg) { return {{"ev", "log"}, {"msg", msg}}; }

TEST(TutorialEndToEnd, EveryControlIsLearnedInTurnThenTuIsStoredAndTheCityLoads) {
    fixtures::TempDir tmp;
    const std::vector<json> trace = Session((tmp.root / "data").string(), "tutorial_script.json");
    ASSERT_FALSE(trace.empty());
    Walk w(trace);
    // The completion message is the same for each step, so only the name line found just before
    // ties it to its step. The list's order is the order the tutorial must keep.
    for (const char* step : {"Move", "Look", "Fire", "Jump", "Sprint", "Melee", "Weapon"}) {
        SCOPED_TRACE(step);
        w.Next(Log(std::string("Tutorial Name ") + step));
        w.Next(Log("CurrentTutorialCompleted"));
    }
    // The car part starts after the seven robot steps: the video, a button push, then the
    // Transformer step, for which no completion line is looked for.
    w.Next({{"ev", "video"}, {"file", "Car.mp4"}});
    w.Next(Log("ButtonPushed"));
    w.Next(Log("Tutorial Name Transformer"));
    for (const char* step : {"Throttle", "Boost"}) {
        SCOPED_TRACE(step);
        w.Next(Log(std::string("Tutorial Name ") + step));
        w.Next(Log("CurrentTutorialCompleted"));
    }
    w.Next(Log("Tutorial Complete Next Sequence"));
    // Tu has to be stored before the city loads.
    w.Next({{"ev", "prefs.set"}, {"key", "Tu"}, {"value", 1}});
    w.Next({{"ev", "scene.load"}, {"name", "GamePlayWithBike"}});
    EXPECT_EQ(Count(trace, {{"ev", "log"}, {"level", "error"}}), 0u);
}

TEST(TutorialEndToEnd, SkippingAfterTheFirstStepEndsTheTutorialAndTheCityLoads) {
    fixtures::TempDir tmp;
    const std::vector<json> trace = Session((tmp.root / "data").string(), "tutorial_skip_script.json");
    ASSERT_FALSE(trace.empty());
    Walk w(trace);
    w.Next(Log("Tutorial Name Move"));
    // Walking past the key press first means the Tu line found next was written after the skip.
    w.Next({{"ev", "script"}, {"step", 2}, {"do", "key"}});  // K: skip
    w.Next({{"ev", "prefs.set"}, {"key", "Tu"}, {"value", 1}});
    w.Next({{"ev", "scene.load"}, {"name", "GamePlayWithBike"}});
    // Look follows Move in the full run, so its absence shows that the skip ended the sequence
    // there.
    EXPECT_EQ(Count(trace, Log("Tutorial Name Look")), 0u);
}

TEST(TutorialEndToEnd, TheMainMenusTrainingButtonOpensTheTutorial) {
    fixtures::TempDir tmp;
    const std::vector<json> trace = Session((tmp.root / "data").string(), "tutorial_from_menu_script.json", "MainMenu");
    ASSERT_FALSE(trace.empty());
    Walk w(trace);
    w.Next({{"ev", "ui.click"}, {"path", "Canvas/MainMenu/Training"}});
    w.Next({{"ev", "scene.load"}, {"name", "Tutorial"}});
    // The click on the tip's Start button comes after the scene load, so the tutorial is shown to
    // take input when entered from the menu.
    w.Next({{"ev", "ui.click"}, {"path", "Canvas/Tutorial UI/StartTip/Start"}});
}

}  // namespace
