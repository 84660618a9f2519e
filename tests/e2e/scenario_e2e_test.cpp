// The enemy-base scenario end to end: the ironhawk command run as a child process on the
// shipped content with a script on a fresh data folder, and the trace read back in order.
#include "fixtures/child_process.h"
#include "fixtures/trace_walk.h"
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// Plays scenario 0 in one scripted child run and judges it by the trace alone. A single walk goes
// forward through the lines, so each expected line has to follow the one found before it, and
// delays are measured between the lines the walk hands back. Counts taken up to a marker line
// cover events whose number matters more than their order. A last pass over the whole trace looks
// for lines that must not occur at all.
const std::string kSource = IH_SOURCE_DIR;

// Runs the command; its standard output (the trace) and exit code.
std::pair<int, std::string> Ironhawk(std::vector<std::string> args) {
    fixtures::ChildResult r = fixtures::Ironhawk(std::move(args));
    // The error text is left out of the pair, so the exit check in the test can show only the
    // code.
    return {r.exit, std::move(r.out)};
}

using fixtures::Matches;
using fixtures::TempDir;
using fixtures::Walk;

TEST(ScenarioEndToEnd, TheEnemyBasePlaysFromItsStartToTheLevelCompletePanel) {
    TempDir tmp;
    // The log lines checked below are trace events, so they are expected even with the log level
    // off.
    auto [exit, out] = Ironhawk({"run", "--content", kSource + "/content", "--scene", "GamePlayWithBike", "--script",
                            kSource + "/tests/e2e/scenario_script.json", "--data", (tmp.root / "data").string(),
                            "--trace", "-", "--log-level", "off"});
    ASSERT_EQ(exit, 0);
    const std::vector<json> lines = fixtures::ParseTrace(out);
    ASSERT_FALSE(lines.empty());

    // The guards share this one path: five death cries are counted under it further down.
    const std::string guard = "Scenarios/Scenario0 HarbourBase/Guard";
    Walk w(lines);
    EXPECT_EQ(w.Next({{"ev", "scene.load"}})["name"], "GamePlayWithBike");
    w.Next({{"ev", "script"}, {"do", "axis"}});

    // Scenario 0 switches on 4 s in and types its objective line.
    const json& start = w.Next({{"ev", "log"}, {"msg", "StartMission: scenario 0 'Scenario0 HarbourBase'"}});
    EXPECT_NEAR(start["t"].get<double>(), 4.0, 0.05);
    w.Next({{"ev", "log"},
            {"msg", "ObjectiveManager: [Enemy Base] Wipe out the harbour base: three patrols and two sentries."}});
    const json& shown = w.Next({{"ev", "panel.active"}, {"path", "Canvas/ObjectivePanel"}, {"active", true}});
    EXPECT_EQ(shown["t"], start["t"]);
    w.Next({{"ev", "log"}, {"msg", "Scenario0 HarbourBase: Mission Start : HarbourBase"}});
    const json& hidden = w.Next({{"ev", "panel.active"}, {"path", "Canvas/ObjectivePanel"}, {"active", false}});
    // Typing takes 0.01 s a character and only the sentence counts, not its "[Enemy Base]" title:
    // 58 characters give 0.58 s, and with 2.5 s of reading time the panel closes about 3.08 s
    // after the start.
    const double typed = std::string("Wipe out the harbour base: three patrols and two sentries.").size() * 0.01;
    EXPECT_NEAR(hidden["t"].get<double>() - start["t"].get<double>(), typed + 2.5, 0.05);

    // The player walks in range: the guards fire and hit it.
    const json send = {{"ev", "script"}, {"do", "send"}};
    const json fire = {{"ev", "sound"}, {"source", guard}, {"op", "oneshot"}, {"clip", "clip.enemyFireSound"}};
    // Both counts stop at the script's send, because that is what kills the guards. They are lower
    // bounds, and the walk still stands before the first shot, which the next call takes.
    EXPECT_GE(w.CountBefore(fire, send), 3u);
    EXPECT_GE(w.CountBefore({{"ev", "hit"}, {"target", "Robot"}, {"damage", 2}}, send), 3u);
    const json& firstShot = w.Next(fire);
    EXPECT_GT(firstShot["t"].get<double>(), 6.0) << "the first check comes 2 s after the guards are placed";

    // Every guard gets "TakeDamage" 1000: five death cries, then the scenario completes.
    const json& sent = w.Next(send);
    EXPECT_NEAR(sent["t"].get<double>(), 16.0, 0.05);
    const json end = {{"ev", "log"}, {"msg", "Scenario0 HarbourBase: Mission End:HarbourBase"}};
    size_t cries = 0;
    // Any of the three clips may be a guard's cry, so their counts are added: 2, 2 and 1 would
    // pass just as 5, 0 and 0 would. The mission-end line closes the range.
    for (const char* clip : {"clip.maleDeath1", "clip.maleDeath2", "clip.maleDeath3"})
        cries += w.CountBefore({{"ev", "sound"}, {"source", guard}, {"op", "oneshot"}, {"clip", clip}}, end);
    EXPECT_EQ(cries, 5u);
    w.Next({{"ev", "log"}, {"msg", "Scenario0 HarbourBase: no level selection was made; level progress unchanged"}});
    w.Next({{"ev", "log"}, {"msg", "ObjectiveManager: [] The harbour base is clear."}});
    // This matches the panel's second opening, for the closing message, since the walk is already
    // past the first one.
    w.Next({{"ev", "panel.active"}, {"path", "Canvas/ObjectivePanel"}, {"active", true}});
    w.Next(end);
    // The index after scenario 0 is stored and flushed before the level-complete panel shows.
    w.Next({{"ev", "prefs.set"}, {"key", "CurrentScene"}, {"value", 1}});
    w.Next({{"ev", "prefs.flush"}});
    w.Next({{"ev", "panel.active"}, {"path", "Canvas/ObjectivePanel"}, {"active", false}});
    const json& complete = w.Next({{"ev", "panel.active"}, {"path", "Canvas/LevelComplete"}, {"active", true}});
    // Counted from the send at about 16 s, which puts the panel at about 20 s.
    EXPECT_NEAR(complete["t"].get<double>() - sent["t"].get<double>(), 4.0, 0.05);
    w.Next({{"ev", "timescale"}, {"value", 1e-05}});

    for (const json& l : lines) {
        EXPECT_FALSE(Matches(l, {{"ev", "prefs.set"}, {"key", "HighestLevel"}})) << "no level was selected";
        EXPECT_FALSE(Matches(l, {{"ev", "log"}, {"level", "error"}})) << l.dump();
    }
}

}  // namespace
