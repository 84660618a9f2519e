// `ironhawk play --record` under a virtual X display, replayed by `ironhawk run --script`: the
// replay reaches the same world state at every frame.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/host.h"
#include "app/input_recorder.h"
#include "app/window/input.h"
#include "app/script.h"
#include "fixtures/child_process.h"
#include "fixtures/input_snapshot.h"
#include "fixtures/sdl_events.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// These tests hold that input recorded in one run drives a second run to the same result. Two of
// them start the built command as a child process: a `play` session under a virtual display writes
// a record, a headless `run` takes that record as its script, and the two are compared through the
// state hashes in their trace files or through the last frame reached. Another stays in this
// process and feeds SDL events through PlayInput into a recorded host, then compares input
// snapshots frame by frame. The last checks that unusable arguments end in exit code 1 and a
// message.
const std::string kExe = std::string(IH_BINARY_DIR) + "/src/app/ironhawk";
const std::string kContent = std::string(IH_SOURCE_DIR) + "/content";
const std::string kFixture = std::string(IH_SOURCE_DIR) + "/tests/fixtures/play";

// A scratch folder removed with its test. The process id keeps test programs running at the same
// time apart, but two of these alive in one process would share a path, and the second constructor
// would wipe the first one's files.
struct Dir {
    fs::path root = fs::temp_directory_path() / ("ih_record_" + std::to_string(::getpid()));
    Dir() {
        // A killed earlier run may have left a folder under the same process id, and its old
        // records or traces must not be read as this run's.
        fs::remove_all(root);
        fs::create_directories(root);
    }
    ~Dir() { fs::remove_all(root); }
};

// Runs a command to its end with leak detection off, keeping the caller's other sanitizer options.
// The setting goes last so that it overrides an earlier one: "halt_on_error=1" becomes
// "halt_on_error=1:detect_leaks=0", and an unset or empty variable gives just "detect_leaks=0",
// with no leading colon.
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
        // Each line has to be a whole JSON object with an "ev" key. A torn line makes parse throw
        // and so fails the test, while a trace that cannot be opened yields an empty list, which
        // the callers' size checks catch.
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
    // The session hashes its state on each frame. Its data folder differs from the one the replay
    // gets, so nothing saved by the session can leak into the replay and hide or cause a
    // difference.
    const std::vector<std::string> play = {"xvfb-run", "-a", "-s", "-screen 0 1280x720x24", kExe, "play",
                                           "--content", kContent, "--scene", "GamePlayWithBike",
                                           "--data", (d.root / "data1").string(), "--script",
                                           (d.root / "session.json").string(), "--record", record,
                                           "--state-hash", "1", "--trace", (d.root / "played.jsonl").string()};
    auto r = Spawn(play);
    // xvfb-run -a can lose the race for a display number to a parallel test: try again.
    for (int i = 0; i < 3 && r.exit != 0 && r.err.find("Xvfb failed to start") != std::string::npos; ++i) r = Spawn(play);
    ASSERT_EQ(r.exit, 0) << r.err;

    // The replay runs without xvfb-run and takes the record where a script normally goes. Content
    // and scene must be the same as above, or the hashes would differ for reasons that have
    // nothing to do with input.
    r = Spawn({kExe, "run", "--content", kContent, "--scene", "GamePlayWithBike", "--data", (d.root / "data2").string(),
               "--script", record, "--state-hash", "1", "--trace", (d.root / "replayed.jsonl").string()});
    ASSERT_EQ(r.exit, 0) << r.err;

    const auto played = Hashes(d.root / "played.jsonl"), replayed = Hashes(d.root / "replayed.jsonl");
    ASSERT_EQ(played.size(), 180u) << "one hash a frame for the 3 s session at 1/60 s";
    EXPECT_EQ(played.front().first, 1u);
    // The loop below indexes both lists by the same i, so the lengths have to match first. Each
    // comparison covers the frame number as well as the hash, and stops at the first mismatch, the
    // only frame that tells where the runs parted.
    ASSERT_EQ(replayed.size(), played.size());
    for (size_t i = 0; i < played.size(); ++i)
        ASSERT_EQ(replayed[i], played[i]) << "the replay parts from the session at frame " << played[i].first;

    // The record is frame-timed and names what the script did that is no input.
    std::ifstream in(record);
    std::stringstream text;
    // The record is searched as raw text, so key order and number form count too. Times have
    // become frames at 60 a second: the 0.5 s hold of W is 30 frames, and the quit at 3 s is frame
    // 180.
    text << in.rdbuf();
    for (const char* part : {R"("click":"Canvas/HUD/Pause")", R"("send":{"to":"type:HEnemy")", R"("hold":"W","frames":30)",
                             R"("touch":{"move":[220.0,210.0],"id":0})", R"({"frame":180,"quit":true)"})
        EXPECT_NE(text.str().find(part), std::string::npos) << part << "\n" << text.str();
}

// Builds a host on the small fixture content with its scene loaded, the same start for the
// recorded and the replayed run. A failed creation is reported and gives null. EXPECT is used
// because ASSERT returns without a value, which does not compile in a function that returns one.
std::unique_ptr<ih::Host> FixtureHost(const fs::path& data) {
    ih::HostOptions o;
    o.content = kFixture;
    o.data = data;
    std::vector<std::string> errors;
    auto h = ih::Host::Create(o, errors);
    EXPECT_TRUE(h) << (errors.empty() ? "" : errors[0]);
    if (h) {
        EXPECT_TRUE(h->scenes().LoadNow("PlayTest", errors));
    }
    return h;
}

// The window's input without a window: events through PlayInput into a recorded run, the
// record replayed in another run; each frame reads the same input in both.
TEST(PlayRecord, WindowEventsReplayFrameForFrame) {
    using fixtures::Finger;
    using fixtures::Key;
    using fixtures::Mouse;
    Dir d;
    ih::PlayInput play;
    // The size must be set before the sticks are read, since the positions below are worked out
    // for a 1280x720 screen.
    play.SetScreen({1280, 720});
    const ih::ScreenStick left = play.stick(0), right = play.stick(1);
    // Stick centres count y from the bottom, SDL's mouse from the top in pixels, and its fingers
    // from the top as a fraction of the window. A centre at y 180 would give ly 540 and ry 0.75.
    const int lx = int(left.center.x), ly = 720 - int(left.center.y), r = int(left.radius);
    const float rx = right.center.x / 1280, ry = 1 - right.center.y / 720;
    // One inner list is the events of one frame. The empty lists matter as well: they check that
    // what is held stays held, and that what belongs to a single frame is gone in the next, in
    // both runs.
    const std::vector<std::vector<SDL_Event>> frames = {
        {Mouse(SDL_MOUSEMOTION, 100, 50)},
        {Key(SDLK_w, true), Key(SDLK_d, true), Mouse(SDL_MOUSEBUTTONDOWN, 640, 300)},
        {Key(SDLK_SPACE, true), Key(SDLK_SPACE, false), Mouse(SDL_MOUSEMOTION, 650, 310)},
        {Key(SDLK_w, false), Mouse(SDL_MOUSEBUTTONDOWN, 650, 310, SDL_BUTTON_RIGHT), Finger(SDL_FINGERDOWN, 11, 0.5f, 0.25f)},
        {Finger(SDL_FINGERMOTION, 11, 0.55f, 0.3f), Finger(SDL_FINGERDOWN, 12, 0.25f, 0.5f)},
        {},
        {Mouse(SDL_MOUSEBUTTONUP, 650, 310), Finger(SDL_FINGERUP, 11, 0.56f, 0.3f), Key(SDLK_d, false)},
        // A drag on the left stick: axes of no round value, a press the interface never sees.
        {Mouse(SDL_MOUSEBUTTONDOWN, lx, ly), Mouse(SDL_MOUSEMOTION, lx + r / 3, ly - r / 7)},
        {Mouse(SDL_MOUSEMOTION, lx - r / 5, ly + r / 9), Finger(SDL_FINGERDOWN, 13, rx, ry)},
        {Finger(SDL_FINGERMOTION, 13, rx + 0.01f, ry - 0.013f), Mouse(SDL_MOUSEBUTTONUP, lx, ly)},
        {Finger(SDL_FINGERUP, 13, rx, ry), Finger(SDL_FINGERUP, 12, 0.25f, 0.5f), Key(SDLK_ESCAPE, true)},
        {Key(SDLK_ESCAPE, false), Mouse(SDL_MOUSEBUTTONUP, 650, 310, SDL_BUTTON_RIGHT), Key(SDLK_a, true)},
        {},
        {Finger(SDL_FINGERDOWN, 14, 0.1f, 0.1f), Finger(SDL_FINGERUP, 14, 0.1f, 0.1f)},  // within one frame
        {},
    };
    const fs::path file = d.root / "record.json";
    std::vector<std::string> live, replayed;
    {
        auto h = FixtureHost(d.root / "data1");
        // Declared after the host, so it is destroyed before the world and input it was given. It
        // is in place before the first frame, as a later start would lose input from the record.
        ih::InputRecorder rec(h->world(), h->input(), nullptr);
        for (size_t f = 0; f < frames.size(); ++f) {
            // Index 12 has no events, so the new size is the only change in that frame. The stick
            // positions computed for the old size are not used after it.
            if (f == 12) play.SetScreen({800, 600});  // the window is resized
            for (const SDL_Event& e : frames[f]) play.Handle(e);
            // The order is fixed: the frame's events are gathered, handed to the host's input, the
            // frame runs, and then the input is read. Applying after RunFrame would shift the
            // input by one frame.
            play.Apply(h->input());
            h->world().RunFrame(1.f / 60);
            live.push_back(fixtures::InputSnapshot(h->input()));
        }
        std::string error;
        ASSERT_TRUE(rec.Write(file, "", &error)) << error;
    }
    auto h = FixtureHost(d.root / "data2");
    std::string error;
    replayed = fixtures::ReplayInput(*h, file, &error);
    ASSERT_TRUE(error.empty()) << error;
    ASSERT_EQ(replayed.size(), live.size());
    for (size_t i = 0; i < live.size(); ++i) EXPECT_EQ(replayed[i], live[i]) << "frame " << i + 1;
    // The session did reach every kind of input.
    const std::string all = [&] {
        std::string s;
        for (auto& l : live) s += l + "\n";
        return s;
    }();
    // Two runs that both saw no input would also match, so the live run must show these entries.
    // Numbers are in hexadecimal floating point, which makes the text comparison exact to the bit:
    // 0x1.9p+9 is 1.5625 * 512 = 800 and 0x1.2cp+9 is 600, the resized window. Space goes down and
    // up within a single frame, so its entry shows that such a tap is not lost.
    for (const char* seen : {"W:hd-", "Space:hd-", "b1hd-", "t0:0@", "t0:1@", "t1:0@", "t0:3@", "Escape:hd-",
                             "screen=0x1.9p+9x0x1.2cp+9", "Horizontal=0x1p+0"})
        EXPECT_NE(all.find(seen), std::string::npos) << seen;
    bool stick = false;  // an axis value that only a stick's drag gives
    for (auto& l : live) {
        // 11 is the length of "Horizontal=", so the value starts right after it and runs to the
        // next space, or to the end of the line if there is none. Keys alone give 0, 1 or -1;
        // another value must come from a dragged stick.
        const size_t at = l.find("Horizontal=") + 11;
        const std::string v = l.substr(at, l.find(' ', at) - at);
        stick |= v != "0x0p+0" && v != "0x1p+0" && v != "-0x1p+0";
    }
    EXPECT_TRUE(stick) << all;
}

// A session killed on its way (as a crash ends it) has left its record of the frames so far.
TEST(PlayRecord, AKilledSessionLeavesARecordThatReplays) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    Dir d;
    // The quit lies ten minutes ahead, so it is the kill that ends this session.
    std::ofstream(d.root / "session.json") << R"([{"at": 0.5, "axis": {"Vertical": 1}}, {"at": 600, "quit": true}])";
    const fs::path record = d.root / "record.json";
    std::vector<std::string> args = {"xvfb-run", "-a", "-s", "-screen 0 1280x720x24", kExe, "play", "--content",
                                     kContent, "--scene", "GamePlayWithBike", "--data", (d.root / "data1").string(),
                                     "--script", (d.root / "session.json").string(), "--record", record.string()};
    // Forked by hand because Spawn returns only once its child has ended, and this child has to be
    // killed while it runs.
    const pid_t pid = fork();
    if (pid == 0) {
        // The child leads a process group of its own, so that the kill of -pid below reaches
        // xvfb-run together with the X server and the game it starts. Killing only pid would leave
        // those running.
        setpgid(0, 0);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0), dup2(null, 1), dup2(null, 2);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        // Reached only if exec fails. _exit skips the exit handlers and buffered output copied
        // from the test program by the fork.
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    // Until the first record is on disk (or the child is gone, or the fixture's limit).
    bool written = false;
    int status = 0;
    for (int i = 0; i < fixtures::kChildSeconds * 10 && !written; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid) break;
        std::error_code ec;
        // On an error file_size returns the largest possible value, which is above zero, so a
        // record that does not exist yet would count as written without the check of ec.
        written = fs::file_size(record, ec) > 0 && !ec;
        if (!written) usleep(100000);
    }
    // SIGKILL cannot be caught, so the session gets no chance to finish its record: what is on
    // disk has to be complete JSON already, ending in a quit step.
    kill(-pid, SIGKILL);
    waitpid(pid, &status, 0);
    ASSERT_TRUE(written) << "no record was written while the session ran";
    std::ifstream in(record);
    const json doc = json::parse(in);
    const json& last = doc["steps"].back();
    EXPECT_EQ(last["quit"], true);
    EXPECT_EQ(last["frame"].get<uint64_t>() % 300, 0u) << last.dump();
    // This text is dumped from the parsed document, whose keys come out sorted, so "axis" stands
    // before "frame" whatever the file's order. 0.5 s is frame 30.
    EXPECT_NE(doc.dump().find(R"({"axis":{"Vertical":1.0},"frame":30})"), std::string::npos) << doc.dump();
    const auto r = Spawn({kExe, "run", "--content", kContent, "--scene", "GamePlayWithBike", "--data",
                          (d.root / "data2").string(), "--script", record.string(), "--state-hash", "100", "--trace",
                          (d.root / "replayed.jsonl").string()});
    ASSERT_EQ(r.exit, 0) << r.err;
    // The record ends on a multiple of 300 frames, which is also a multiple of the 100 between
    // hashes, so the last hash falls on the quit frame and shows that the replay got that far.
    EXPECT_EQ(Hashes(d.root / "replayed.jsonl").back().first, last["frame"].get<uint64_t>());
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
        // With no display to open, the expected message can appear only if the argument is checked
        // before the window is tried.
        const auto r = fixtures::RunChild(c.args, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
        EXPECT_EQ(r.exit, 1) << c.args[1];
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    EXPECT_FALSE(fs::exists(nowhere));
}

}  // namespace
