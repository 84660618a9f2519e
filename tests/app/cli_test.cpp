// The ironhawk command run for real as a child process.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app_fixtures.h"
#include "fixtures/child_process.h"

namespace {

namespace fs = std::filesystem;

using fixtures::Ironhawk;

// The tests start the built command as a child process and judge it by what a user would see: its
// exit status, standard output and standard error. Where a run or a preference needs somewhere to
// write, it gets a data folder from a temporary TempContent, so values saved by one test do not
// reach the next. Traces are read as text or as one JSON object per line, and the shipped content
// folder is the usual input.
const std::string kContent = std::string(IH_SOURCE_DIR) + "/content";

// `--trace -` sends the trace to standard output, which is why the checks read r.out and keep
// r.err for the failure message.
TEST(Cli, RunPrintsATraceOfTheDemoScene) {
    apptest::TempContent tmp;
    auto r = Ironhawk({"run", "--content", kContent, "--scene", "Demo", "--data", tmp.data().string(), "--seconds",
                       "4", "--trace", "-"});
    ASSERT_EQ(r.exit, 0) << r.err;
    std::istringstream lines(r.out);
    std::string first;
    std::getline(lines, first);
    // The whole first line is compared, so the load must come at frame 0 with both clocks at 0.
    // The index 6 also ties the test to Demo's place in the shipped build list.
    EXPECT_EQ(first, R"({"f":0,"t":0.0,"rt":0.0,"ev":"scene.load","name":"Demo","index":6})");
    EXPECT_NE(r.out.find(R"("ev":"prefs.set","key":"DemoBeats","value":1)"), std::string::npos);
    EXPECT_NE(r.out.find(R"("ev":"timescale","value":0.5)"), std::string::npos);
}

TEST(Cli, StatsLinesCountTheLiveEntitiesTheEnemyPoolAndTheMemory) {
    apptest::TempContent tmp;
    auto r = Ironhawk({"run", "--content", kContent, "--scene", "GamePlayWithBike", "--data", tmp.data().string(),
                       "--frames", "120", "--stats", "60", "--trace", "-", "--log-level", "off"});
    ASSERT_EQ(r.exit, 0) << r.err;
    std::vector<nlohmann::json> stats;
    // Every line goes through the JSON parser, which throws on anything else, so output mixed into
    // the trace fails the test as well.
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);)
        if (auto l = nlohmann::json::parse(line); l["ev"] == "stats") stats.push_back(l);
    // 120 frames with a line every 60 give frames 60 and 120. There is no line at frame 0.
    ASSERT_EQ(stats.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        const auto& s = stats[size_t(i)];
        EXPECT_EQ(s["f"], 60 * (i + 1));
        EXPECT_GT(s["entities"].get<int>(), 100) << s.dump();
        EXPECT_GT(s["components"].get<int>(), s["entities"].get<int>()) << s.dump();
        // Nothing fires in the first two seconds: no bullet made yet, an empty free list.
        EXPECT_EQ(s["pools"], nlohmann::json({{"bullets", 0}, {"enemies", 0}, {"bulletsFree", 0}, {"enemiesFree", 0}}));
        EXPECT_GT(s["rssKiB"].get<int>(), 1000) << s.dump();
    }
}

// Each run gets its own data folder, since preferences saved by the first could change the second.
// Both read the one script in a's folder, whose quit step at 10 seconds ends the run without a
// frame or time limit.
TEST(Cli, TwoRunsWithTheSameScriptWriteTheSameBytes) {
    apptest::TempContent a, b;
    // The unnamed stream is destroyed at the end of this statement, so the script is flushed and
    // closed before a child opens it.
    std::ofstream(a.root / "script.json") << R"([{"at": 2.5, "key": "Escape"}, {"at": 10, "quit": true}])";
    auto run = [&](apptest::TempContent& t) {
        const auto trace = t.root / "trace.jsonl";
        auto r = Ironhawk({"run", "--content", kContent, "--data", t.data().string(), "--script",
                           (a.root / "script.json").string(), "--trace", trace.string()});
        EXPECT_EQ(r.exit, 0) << r.err;
        std::ifstream in(trace, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    };
    const std::string first = run(a), second = run(b);
    // Two empty traces would compare equal, so a minimum size is asked for first.
    EXPECT_GT(first.size(), 200u);
    EXPECT_EQ(first, second);
    EXPECT_NE(first.find(R"("ev":"scene.load","name":"Consent","index":0)"), std::string::npos);
}

TEST(Cli, ValidateAcceptsTheShippedContentAndPinpointsABrokenCopy) {
    auto ok = Ironhawk({"validate", "--content", kContent});
    EXPECT_EQ(ok.exit, 0) << ok.err;
    apptest::TempContent tmp;
    fs::copy(kContent, tmp.root / "copy", fs::copy_options::recursive);
    // Opening the stream truncates the copied scene, so this one file is the only difference from
    // the content accepted above.
    std::ofstream(tmp.root / "copy/scenes/Demo.json")
        << R"({"entities": [{"name": "Beacon", "components": [{"type": "DemoBeacon", "period": "often"}]}]})";
    auto bad = Ironhawk({"validate", "--content", (tmp.root / "copy").string()});
    EXPECT_EQ(bad.exit, 1);
    // The path counts from 0: first entity, first component, then its field "period", which holds
    // the string "often" where a number belongs.
    EXPECT_NE(bad.err.find("scenes/Demo.json: /entities/0/components/0/period: expected finite number, found string"),
              std::string::npos)
        << bad.err;
}

TEST(Cli, BadArgumentsAndContentExitNonZeroWithAMessage) {
    apptest::TempContent tmp;
    auto noScene = Ironhawk({"run", "--content", kContent, "--data", tmp.data().string(), "--scene", "Atlantis"});
    EXPECT_NE(noScene.exit, 0);
    EXPECT_NE(noScene.err.find("no scene named \"Atlantis\""), std::string::npos) << noScene.err;
    auto badIndex = Ironhawk({"run", "--content", kContent, "--data", tmp.data().string(), "--scene", "42"});
    EXPECT_NE(badIndex.exit, 0);
    // A --scene value made of digits is looked up as a build index. This one is above 2147483647,
    // the largest 32-bit integer.
    auto hugeIndex = Ironhawk({"run", "--content", kContent, "--data", tmp.data().string(), "--scene", "99999999999"});
    EXPECT_EQ(hugeIndex.exit, 1);  // refused, not an uncaught conversion error
    EXPECT_NE(hugeIndex.err.find("no scene with build index 99999999999"), std::string::npos) << hugeIndex.err;
    // Each refused before the first frame (a NaN step would never reach a time limit).
    const std::pair<std::vector<std::string>, std::string> badLimits[] = {
        {{"--dt", "0"}, "error: --dt must be in (0, 1] seconds"},
        {{"--dt", "nan"}, "error: --dt must be in (0, 1] seconds"},
        {{"--dt", "inf"}, "error: --dt must be in (0, 1] seconds"},
        {{"--dt", "-0.5"}, "error: --dt must be in (0, 1] seconds"},
        {{"--frames", "-5"}, "error: --frames must be a whole number >= 0"},
        {{"--seconds", "nan"}, "error: --seconds must be a finite number of seconds >= 0"},
        {{"--seconds", "-1"}, "error: --seconds must be a finite number of seconds >= 0"},
        {{"--stats", "-1"}, "error: --stats must be a whole number of frames >= 0"},
    };
    // Each pair is added to an otherwise valid command, so the flag is the only reason to refuse
    // it. The failure text reads flags[0] and flags[1], so a row needs both a flag and a value.
    for (auto& [flags, message] : badLimits) {
        std::vector<std::string> args = {"run", "--content", kContent, "--data", tmp.data().string()};
        args.insert(args.end(), flags.begin(), flags.end());
        auto r = Ironhawk(args);
        EXPECT_EQ(r.exit, 1) << flags[0] << " " << flags[1] << ": " << r.err;
        EXPECT_NE(r.err.find(message), std::string::npos) << flags[0] << " " << flags[1] << ": " << r.err;
    }
    auto unknownFlag = Ironhawk({"run", "--bogus"});
    EXPECT_NE(unknownFlag.exit, 0);
}

TEST(Cli, PrefsListGetSetDelete) {
    apptest::TempContent tmp;
    const std::string d = tmp.data().string();
    // Each call is a separate process, so a value can reach a later call only through the data
    // folder.
    EXPECT_EQ(Ironhawk({"prefs", "--data", d, "set", "CurrentScene", "3"}).exit, 0);
    // The quote and semicolon would end or break an SQL statement built by pasting text together;
    // the key must come back unchanged in the list.
    EXPECT_EQ(Ironhawk({"prefs", "--data", d, "set", "it's; DROP", "-7"}).exit, 0);
    auto list = Ironhawk({"prefs", "--data", d, "list"});
    EXPECT_EQ(list.out, "CurrentScene = 3\nit's; DROP = -7\n");
    EXPECT_EQ(Ironhawk({"prefs", "--data", d, "get", "CurrentScene"}).out, "3\n");
    // The whole text has to be a number: 12abc is refused, not stored as 12.
    EXPECT_EQ(Ironhawk({"prefs", "--data", d, "set", "X", "12abc"}).exit, 1);
    EXPECT_EQ(Ironhawk({"prefs", "--data", d, "delete", "CurrentScene"}).exit, 0);
    // A missing key is told by the status, so a caller need not interpret the output.
    EXPECT_EQ(Ironhawk({"prefs", "--data", d, "get", "CurrentScene"}).exit, 1);
}

}  // namespace
