// The autopilot's counts from a level's trace lines, its progress line, table and report.
#include <gtest/gtest.h>

#include "app/autopilot/autopilot_report.h"

namespace {

using namespace ih;
using ojson = nlohmann::ordered_json;

// The tally is fed by hand, so the counts can be checked line by line. Shots are two from the
// robot's gun, one launch and one bomb, 4 in all; hits are the guard and the boat, 2, since a null
// target is no hit.
TEST(AutopilotReport, ALevelsShotsHitsDeathsAndScenarioComeFromItsTraceLines) {
    LevelTally tally;
    tally.Begin({"Robot", "Eagle", "Bikes/FlyBike0"});
    // Order matters for deaths, which are counted on the way down: health 1000 to 0 counts one, a
    // further blow at 0 counts none, 1490 shows a revival, and the fall to -5 counts the second.
    // The last two lines, with forms that are no object and with no "ev", must be passed over
    // without throwing.
    const char* lines[] = {
        R"({"ev":"log","level":"info","msg":"StartMission: scenario 3 'Mission Street Gunmen'"})",
        R"({"ev":"log","level":"info","msg":"StartMission: scenario 4 'Mission Dealer Cars'"})",  // only the first
        R"({"ev":"shot","gun":"Robot/RightArm/Hand/Gun","hit":"Scenarios/S/Guard"})",            // shot, hit
        R"({"ev":"shot","gun":"Robot/RightArm/Hand/Gun","hit":null})",                           // shot
        R"({"ev":"shot","gun":"RobotGuard/Gun","hit":"Robot"})",            // another's: a name boundary
        R"({"ev":"shot","gun":"CityLife/Gunmen/G0","hit":"Robot"})",        // an enemy's
        R"({"ev":"launch","launcher":"Eagle/Launcher"})",                   // shot
        R"({"ev":"projectile","by":"Eagle/Launcher","hit":"Ships/Boat0"})",  // hit
        R"({"ev":"projectile","by":"Mechs/M0","hit":"Eagle"})",
        R"({"ev":"bomb","by":"Bikes/FlyBike0","at":[0,1,2]})",              // shot
        R"({"ev":"health","by":"Robot","damage":500,"forms":{"Robot":1000,"Eagle":1000}})",
        R"({"ev":"health","by":"Robot","damage":1000,"forms":{"Robot":0,"Eagle":0}})",  // a death, once
        R"({"ev":"health","by":"Robot","damage":10,"forms":{"Robot":0,"Eagle":0}})",    // still down
        R"({"ev":"health","by":"Eagle","damage":10,"forms":{"Robot":1490,"Eagle":1490}})",  // revived
        R"({"ev":"health","by":"Eagle","damage":1490,"forms":{"Robot":-5,"Eagle":-5}})",    // again
        R"({"ev":"health","forms":"bad"})",
        R"({"no":"ev"})",
    };
    for (const char* l : lines) tally.Line(ojson::parse(l));
    LevelResult r;
    tally.Into(r);
    EXPECT_EQ(r.scenarioIndex, 3);
    EXPECT_EQ(r.scenario, "Mission Street Gunmen");
    EXPECT_EQ(r.shots, 4);
    EXPECT_EQ(r.hits, 2);
    EXPECT_EQ(r.deaths, 2);

    // The same tally and the same result are used again, so Begin has to clear the old counts and
    // Into has to overwrite the 4, 2 and 2 already in r, not add to them.
    tally.Begin({"Robot"});
    tally.Into(r);
    EXPECT_EQ(r.shots + r.hits + r.deaths, 0) << "a new level counts from nothing";
    EXPECT_EQ(r.scenarioIndex, -1);
    EXPECT_EQ(r.scenario, "");
}

TEST(AutopilotReport, TheLineTheTableAndTheJsonSayTheSame) {
    RunReport run;
    run.seed = 7;
    // Three levels are asked for but two results are stored, which alone is enough to make the run
    // not ok.
    run.levelsAsked = 3;
    LevelResult a;
    a.played = 1, a.level = 1, a.scenarioIndex = 0, a.scenario = "Scenario0 HarbourBase";
    a.result = "completed", a.gameSeconds = 25.1234, a.wallSeconds = 0.4, a.shots = 20, a.hits = 19, a.deaths = 1;
    // Starts as a copy, so what isn't set below, such as the 0.4 s of wall time, is the same as in
    // the first level.
    LevelResult b = a;
    b.played = 2, b.level = 2, b.scenarioIndex = 1, b.scenario = "Scenario1 Battleships", b.result = "gave up";
    b.gameSeconds = 900, b.shots = 1, b.hits = 0, b.deaths = 0, b.restarts = 2;
    run.levels = {a, b};
    EXPECT_EQ(ProgressLine(a, 3),
              "level 1/3: Level 1, scenario 0 'Scenario0 HarbourBase': completed in 25.1 s of game time (0.4 s "
              "wall), 20 shots, 19 hits, 1 death, 0 restarts");
    // The first 60 characters end just after "gave", so this pins the numbering and the names but
    // not the times.
    EXPECT_EQ(ProgressLine(b, 3).substr(0, 60), "level 2/3: Level 2, scenario 1 'Scenario1 Battleships': gave");
    EXPECT_NE(ProgressLine(b, 3).find("1 shot, 0 hits, 0 deaths, 2 restarts"), std::string::npos);

    const std::string table = SummaryTable(run);
    EXPECT_NE(table.find("Scenario1 Battleships  gave up"), std::string::npos) << table;
    EXPECT_NE(table.find("1 of 3 levels completed"), std::string::npos) << table;

    EXPECT_FALSE(run.ok()) << "a level given up, one not played";
    const ojson j = ReportJson(run);
    EXPECT_EQ(j["seed"], 7);
    EXPECT_EQ(j["levelsCompleted"], 1);
    EXPECT_EQ(j["ok"], false);
    // The report keeps three decimals, 25.1234 becoming 25.123, where the progress line shows
    // 25.1.
    EXPECT_EQ(j["levels"][0]["gameSeconds"], 25.123);
    EXPECT_EQ(j["levels"][1]["restarts"], 2);

    struct Case {
        int asked;
        std::vector<std::string> results;
        std::string stopped;
        bool ok;
    };
    // A run is ok when as many levels completed as were asked for and nothing stopped it; each
    // failing row breaks one of these conditions.
    const Case cases[] = {
        {2, {"completed", "completed"}, "", true},
        {2, {"completed"}, "", false},
        {1, {"completed"}, "the game quit", false},
        {1, {"stopped"}, "", false},
    };
    for (const Case& c : cases) {
        RunReport r;
        r.levelsAsked = c.asked;
        r.stopped = c.stopped;
        for (const std::string& res : c.results) r.levels.push_back(LevelResult{.result = res});
        EXPECT_EQ(r.ok(), c.ok) << c.results.size() << " " << c.stopped;
        EXPECT_EQ(ReportJson(r)["ok"], c.ok);
    }
}

}  // namespace
