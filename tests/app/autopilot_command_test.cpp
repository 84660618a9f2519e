// `ironhawk autopilot` run for real as a child process: its arguments, its progress lines,
// table, report and exit status, the same trace for the same seed, ten levels played from a
// fresh install with the progress stored as a player's; and `ironhawk` without arguments.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/autopilot/player_hands.h"
#include "app/autopilot/screen_reader.h"
#include "app/host.h"
#include "engine/core/world.h"
#include "fixtures/child_process.h"
#include "fixtures/log_capture.h"
#include "fixtures/trace_walk.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using fixtures::Ironhawk;

// Taken from the source tree, so the levels played here are the project's own; a test that needs
// other settings works on a copy.
const std::string kContent = std::string(IH_SOURCE_DIR) + "/content";

// Reads the bytes unchanged, so traces can be compared exactly. A file that cannot be opened gives
// an empty string, which json::parse rejects by throwing.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The extra arguments come after the defaults, so the case that tests --content passes that option
// twice, with its own value last. Calls with the same TempDir share one data folder.
fixtures::ChildResult Autopilot(const fixtures::TempDir& tmp, std::vector<std::string> more) {
    std::vector<std::string> args{"autopilot", "--content", kContent, "--data", (tmp.root / "data").string()};
    args.insert(args.end(), more.begin(), more.end());
    return Ironhawk(args);
}

TEST(AutopilotCommand, BadArgumentsAreRefusedClearlyBeforeAnythingIsPlayed) {
    fixtures::TempDir tmp;
    fs::create_directories(tmp.root / "folder");
    struct Case {
        std::vector<std::string> args;
        // A fragment that the error output must contain, enough to show which argument was
        // refused.
        const char* says;
    };
    // "folder" was created above, so that path exists but cannot be written as a file, while
    // "nowhere" is left missing for both the report and the trace.
    const Case cases[] = {
        {{"--levels", "0"}, "--levels"},
        {{"--levels", "ten"}, "--levels"},
        {{"--budget", "-5"}, "--budget must be a finite number"},
        {{"--budget", "nan"}, "--budget must be a finite number"},
        {{"--report", (tmp.root / "nowhere/report.json").string()}, "--report: no folder"},
        {{"--report", (tmp.root / "folder").string()}, "is a folder"},
        {{"--content", (tmp.root / "nothing").string()}, "--content"},
        {{"--log-level", "loud"}, "--log-level"},
        {{"--trace", (tmp.root / "nowhere/trace.jsonl").string()}, "cannot write the trace"},
        {{"--scene", "MainMenu"}, "--scene"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& a : c.args) shown += a + " ";
        SCOPED_TRACE(shown);
        const fixtures::ChildResult r = Autopilot(tmp, c.args);
        EXPECT_NE(r.exit, 0);
        // An exit of -1 is treated as a crash throughout these tests, so a refusal must end with
        // some other nonzero status.
        EXPECT_EQ(r.exit == -1, false) << "no crash: " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        // Progress lines start like this, as in "level 1/1: ...", so its absence shows the refusal
        // came before the first level.
        EXPECT_EQ(r.err.find("level 1/"), std::string::npos) << "nothing was played: " << r.err;
    }
    // A refused path must not leave its missing folder behind.
    EXPECT_FALSE(fs::exists(tmp.root / "nowhere"));
}

// A budget shorter than any level: the level is given up, which the line, the table, the
// report and the exit status all say.
TEST(AutopilotCommand, ALevelGivenUpIsReportedAndFailsTheRun) {
    fixtures::TempDir tmp;
    const fs::path report = tmp.root / "report.json";
    const fixtures::ChildResult r = Autopilot(tmp, {"--levels", "1", "--budget", "6", "--report", report.string()});
    EXPECT_EQ(r.exit, 1) << r.err;
    EXPECT_NE(r.err.find("level 1/1: Level 1, scenario 0 'Scenario0 HarbourBase': gave up in 6.0 s of game time"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.out.find("0 of 1 levels completed"), std::string::npos) << r.out;
    const json j = json::parse(Slurp(report));
    EXPECT_EQ(j["ok"], false);
    EXPECT_EQ(j["levelsAsked"], 1);
    EXPECT_EQ(j["levelsCompleted"], 0);
    // Stops the test here if the list is empty, because indexing a const json array past its end
    // is undefined.
    ASSERT_EQ(j["levels"].size(), 1u);
    const json& l = j["levels"][0];
    EXPECT_EQ(l["level"], 1);
    EXPECT_EQ(l["scenarioIndex"], 0);
    EXPECT_EQ(l["result"], "gave up");
    // The tolerance equals three frames of 1/60 s, since play can only stop on a frame boundary.
    EXPECT_NEAR(l["gameSeconds"].get<double>(), 6.0, 0.05);
    // These depend on how the play went, so only their presence as numbers is checked.
    for (const char* k : {"shots", "hits", "deaths", "restarts", "wallSeconds"}) EXPECT_TRUE(l[k].is_number()) << k;
}

// Without a network: a download's answer comes on the wall clock, not on a frame.
TEST(AutopilotCommand, TheSameSeedPlaysTheSameTrace) {
    fixtures::TempDir offline, a, b;
    const fs::path content = offline.root / "content";
    fs::copy(kContent, content, fs::copy_options::recursive);
    // The setting is changed in the copied content, which both runs share. Each run has its own
    // data folder and trace, so nothing the first one stores can steer the second.
    json settings = json::parse(Slurp(content / "settings.json"));
    settings["contentServer"] = "";
    std::ofstream(content / "settings.json") << settings.dump(2);
    auto run = [&](const fixtures::TempDir& t) {
        const fs::path trace = t.root / "trace.jsonl";
        const fixtures::ChildResult r =
            Ironhawk({"autopilot", "--content", content.string(), "--data", (t.root / "data").string(), "--levels",
                      "1", "--budget", "40", "--seed", "7", "--trace", trace.string()});
        // Whether the level is completed within 40 seconds does not matter here, only that the run
        // did not crash.
        EXPECT_NE(r.exit, -1) << r.err;
        return Slurp(trace);
    };
    const std::string first = run(a), second = run(b);
    // These two checks come before the comparison because two empty traces, or two that never left
    // the menus, would also be equal.
    EXPECT_NE(first.find(R"("ev":"ui.click","path":"Canvas/CharacterSelect/EagleScreen/Continue")"),
              std::string::npos);
    EXPECT_NE(first.find(R"("ev":"shot","gun":"Robot/)"), std::string::npos) << "the level was played";
    EXPECT_EQ(first, second);
}

// The whole job: ten levels from a fresh install, each completed, and the menu afterwards
// shows all ten open as a player's play would have left them.
TEST(AutopilotCommand, TenLevelsFromAFreshInstallAreCompletedAndStayOpen) {
    fixtures::TempDir tmp;
    const fs::path report = tmp.root / "report.json", trace = tmp.root / "trace.jsonl";
    const fixtures::ChildResult r =
        Autopilot(tmp, {"--levels", "10", "--budget", "300", "--report", report.string(), "--trace", trace.string()});
    EXPECT_EQ(r.exit, 0) << r.err;
    const json j = json::parse(Slurp(report));
    EXPECT_EQ(j["ok"], true);
    ASSERT_EQ(j["levels"].size(), 10u);
    for (int i = 0; i < 10; ++i) {
        const json& l = j["levels"][size_t(i)];
        // The report lists the levels in order, so entry 0 is level 1 and entry 9 is level 10.
        EXPECT_EQ(l["level"], i + 1) << l.dump();
        EXPECT_EQ(l["result"], "completed") << l.dump();
    }
    for (const char* key : {"HighestLevel", "LevelsUnlocked"}) {
        // A separate process reads the values back, which shows they were written to the data
        // folder and not just held in the memory of the run.
        const fixtures::ChildResult p = Ironhawk({"prefs", "--data", (tmp.root / "data").string(), "get", key});
        EXPECT_EQ(p.out, "10\n") << key;
    }
    // The menu's level selection afterwards: no level shows its lock.
    fixtures::ExpectedErrors noServer{"CPK: download of", "Cross Promotion Kit Not Initialized"};
    // A host in this process opens the data folder the finished run left behind, so the menu is
    // built from that stored progress.
    ih::HostOptions o;
    o.content = kContent;
    o.data = tmp.root / "data";
    std::vector<std::string> errors;
    auto host = ih::Host::Create(o, errors);
    ASSERT_TRUE(host) << errors[0];
    ASSERT_TRUE(host->scenes().LoadNow("MainMenu", errors)) << errors[0];
    ih::PlayerHands hands(host->input());
    ih::ScreenView view;
    // Two seconds at 60 frames a second: the menu gets half a second to settle before the click on
    // frame 30, and the remaining frames let the level selection appear. The hands go before
    // RunFrame so that the frame sees their input.
    for (int f = 0; f < 120; ++f) {
        if (f == 30) {
            ih::ReadScreen(host->world(), host->input(), view);
            ASSERT_TRUE(view.Find("MainMenu/Levels"));
            hands.Click(view.Find("MainMenu/Levels")->at);
        }
        hands.BeforeFrame();
        host->world().RunFrame(1 / 60.f);
    }
    // Read again, because the earlier view was taken before the click.
    ih::ReadScreen(host->world(), host->input(), view);
    int thumbs = 0;
    for (const ih::ScreenButton& b : view.buttons) {
        // Matches only labels that begin with "Level ", which leaves out the menu's other buttons.
        if (b.label.rfind("Level ", 0) != 0) continue;
        ++thumbs;
        EXPECT_FALSE(b.Shows("LOCKED")) << b.label;
    }
    // Without this count the loop would also pass on a screen that showed no levels.
    EXPECT_EQ(thumbs, 10);
}

TEST(AutopilotCommand, WithoutArgumentsOrADisplayItSaysHowToRun) {
    // Both display variables are overridden, so the result does not depend on whether the machine
    // running the test has a display.
    const fixtures::ChildResult r = Ironhawk({}, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
    EXPECT_EQ(r.exit, 0) << r.err;
    EXPECT_NE(r.out.find("ironhawk autopilot --levels 10"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("ironhawk run "), std::string::npos) << r.out;
}

}  // namespace
