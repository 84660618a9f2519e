// `ironhawk play --record` under a virtual X display, replayed by `ironhawk run --script`: the
// replay reaches the same world state at every frame.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fixtures/child_process.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

const std::string kExe = std::string(IH_BINARY_DIR) + "/src/app/ironhawk";
const std::string kContent = std::string(IH_SOURCE_DIR) + "/content";

struct Dir {
    fs::path root = fs::temp_directory_path() / ("ih_record_" + std::to_string(::getpid()));
    Dir() {
        fs::remove_all(root);
        fs::create_directories(root);
    }
    ~Dir() { fs::remove_all(root); }
};

fixtures::ChildResult Spawn(std::vector<std::string> args) {
    const char* asan = getenv("ASAN_OPTIONS");  // the window stack's own allocations are no leak of ours
    return fixtures::RunChild(std::move(args),
                              {{"ASAN_OPTIONS", std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "detect_leaks=0"}});
}

// The "state.hash" lines of a trace file: frame and hash.
std::vector<std::pair<uint64_t, std::string>> Hashes(const fs::path& trace) {
    std::vector<std::pair<uint64_t, std::string>> out;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        const json j = json::parse(line);
        if (j["ev"] == "state.hash") out.emplace_back(j["f"].get<uint64_t>(), j["hash"].get<std::string>());
    }
    return out;
}

TEST(PlayRecord, AScriptedWindowSessionReplaysHeadlessToTheSameStateHashes) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    Dir d;
    // Every kind of input, a pause and a resume by click, and a message to the guards.
    std::ofstream(d.root / "session.json") << R"({"steps": [
        {"at": 0.2, "axis": {"Vertical": 1, "Horizontal": -0.3}, "for": 1.5},
        {"at": 0.5, "hold": "W", "for": 0.5},
        {"at": 0.6, "key": "Space"},
        {"at": 0.8, "pointer": {"down": [300, 200]}},
        {"at": 0.9, "pointer": {"up": [310, 200]}},
        {"at": 1.0, "touch": {"down": [200, 200]}},
        {"at": 1.2, "touch": {"move": [220, 210]}},
        {"at": 1.4, "touch": {"up": [220, 210]}},
        {"at": 1.6, "click": "Canvas/HUD/Pause"},
        {"at": 2.0, "click": "Canvas/PausePanel/Resume"},
        {"at": 2.2, "send": {"to": "type:HEnemy", "message": "TakeDamage", "int": 1000}},
        {"at": 3, "quit": true}]})";
    const std::string record = (d.root / "record.json").string();
    const std::vector<std::string> play = {"xvfb-run", "-a", "-s", "-screen 0 1280x720x24", kExe, "play",
                                           "--content", kContent, "--scene", "GamePlayWithBike",
                                           "--data", (d.root / "data1").string(), "--script",
                                           (d.root / "session.json").string(), "--record", record,
                                           "--state-hash", "1", "--trace", (d.root / "played.jsonl").string()};
    auto r = Spawn(play);
    // xvfb-run -a can lose the race for a display number to a parallel test: try again.
    for (int i = 0; i < 3 && r.exit != 0 && r.err.find("Xvfb failed to start") != std::string::npos; ++i) r = Spawn(play);
    ASSERT_EQ(r.exit, 0) << r.err;

    r = Spawn({kExe, "run", "--content", kContent, "--scene", "GamePlayWithBike", "--data", (d.root / "data2").string(),
               "--script", record, "--state-hash", "1", "--trace", (d.root / "replayed.jsonl").string()});
    ASSERT_EQ(r.exit, 0) << r.err;

    const auto played = Hashes(d.root / "played.jsonl"), replayed = Hashes(d.root / "replayed.jsonl");
    ASSERT_EQ(played.size(), 180u) << "one hash a frame for the 3 s session at 1/60 s";
    EXPECT_EQ(played.front().first, 1u);
    ASSERT_EQ(replayed.size(), played.size());
    for (size_t i = 0; i < played.size(); ++i)
        ASSERT_EQ(replayed[i], played[i]) << "the replay parts from the session at frame " << played[i].first;

    // The record is frame-timed and names what the script did that is no input.
    std::ifstream in(record);
    std::stringstream text;
    text << in.rdbuf();
    for (const char* part : {R"("click":"Canvas/HUD/Pause")", R"("send":{"to":"type:HEnemy")", R"("hold":"W","frames":30)",
                             R"("touch":{"move":[220.0,210.0],"id":0})", R"({"frame":180,"quit":true)"})
        EXPECT_NE(text.str().find(part), std::string::npos) << part << "\n" << text.str();
}

TEST(PlayRecord, BadRecordAndHashArgumentsAreClearErrors) {
    Dir d;
    const std::string data = (d.root / "data").string();
    const std::string nowhere = (d.root / "missing-folder" / "r.json").string();
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{kExe, "play", "--content", kContent, "--data", data, "--record", nowhere}, "cannot write the record to " + nowhere},
        {{kExe, "run", "--content", kContent, "--data", data, "--state-hash", "-2", "--frames", "1"},
         "--state-hash must be a whole number of frames >= 0"},
        {{kExe, "play", "--content", kContent, "--data", data, "--state-hash", "-1"},
         "--state-hash must be a whole number of frames >= 0"},
    };
    for (const Case& c : cases) {
        const auto r = fixtures::RunChild(c.args, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
        EXPECT_EQ(r.exit, 1) << c.args[1];
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    EXPECT_FALSE(fs::exists(nowhere));
}

}  // namespace
