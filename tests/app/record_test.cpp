// A session's inputs recorded and replayed: every value handed to the input, from any source,
// comes back at the same frame; the state hash tells runs apart by one small axis difference.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "app/input_recorder.h"
#include "app/run_loop.h"
#include "app/script.h"
#include "app_fixtures.h"
#include "engine/runtime/state_hash.h"
#include "fixtures/input_snapshot.h"

using namespace ih;
using namespace apptest;

namespace {

// The tests drive a Host by hand, or headless for the hash runs, and compare what the game saw.
// The Record fixture writes a one-scene content folder, and its helpers make a host with that
// scene loaded and parse a script against it. In the round trip the recorder is made before any
// input; each frame then takes the window's input, the script's steps, RunFrame and a snapshot.
// The written file is replayed on a second host and must give the same snapshots. Further tests
// cover frame-timed steps, refused steps and the state hash.
const char* kScenes = R"({"scenes": ["First"]})";
// Button is a child of Local, which gives it the path "Local/Button" used by the click step and by
// Find.
const char* kFirst = R"({"entities": [
    {"name": "Local", "components": [{"type": "Recorder", "name": "local"}],
     "children": [{"name": "Button", "components": [{"type": "Recorder", "name": "button"}]}]}]})";

using fixtures::InputSnapshot;

Touch T(int id, float x, float y, Touch::Phase p) { return Touch{id, {x, y}, p}; }

class Record : public ::testing::Test {
protected:
    // The Recorder type is registered before any scene that uses it is loaded.
    void SetUp() override {
        RegisterAppTestTypes();
        tmp.Write("build.json", kScenes);
        tmp.Write("scenes/First.json", kFirst);
    }
    // Gives a host with First already loaded, or null if the host could not be made. Calling it
    // again makes an independent world on the same folders.
    std::unique_ptr<Host> Make() {
        auto h = tmp.MakeHost();
        std::vector<std::string> errors;
        if (h) {
            EXPECT_TRUE(h->scenes().LoadNow("First", errors));
        }
        return h;
    }
    // The host supplies the content and build list the script is checked against. A helper that
    // returns a value cannot use ASSERT, so a failed parse is recorded and an empty optional comes
    // back.
    std::optional<Script> Parse(Host& h, const std::string& text) {
        std::vector<std::string> errors;
        auto s = Script::Parse(json::parse(text), "s.json", &h.content(), &h.scenes().build(), errors);
        EXPECT_TRUE(s) << (errors.empty() ? "" : errors[0]);
        return s;
    }
    // As a fixture member it outlives the hosts, which are locals of the test bodies.
    TempContent tmp;
};

// The window table covers the awkward orders of input, and the script adds steps timed in seconds
// and in frames. Equal snapshots prove the replay; the text checks at the end pin the form of the
// file.
TEST_F(Record, EveryInputFromTheWindowOrAScriptReplaysFrameForFrame) {
    // What a window hands over, frame by frame (as PlayInput does: keys as events, axes and
    // buttons when they change, the list of fingers when one of them changes).
    std::map<uint64_t, std::function<void(Input&)>> window = {
        {0, [](Input& in) { in.SetScreenSize({1280, 720}), in.SetPointer({100, 100}); }},
        {1, [](Input& in) { in.SetKey("W", true), in.SetAxis("Horizontal", 0.25f), in.SetPointerButton(0, true); }},
        {2, [](Input& in) {
             in.SetKey("Space", true), in.SetKey("Space", false);  // a tap shorter than a frame
             // Both values arrive before the frame runs, so 0.5 is never seen by the game and only
             // the sum has to be replayed.
             in.SetAxis("Horizontal", 0.5f), in.SetAxis("Horizontal", 0.1f + 0.2f);  // the last one counts
             in.SetPointer({120.5f, 130.25f});
         }},
        {3, [](Input& in) {
             // The key is down both before and after, so comparing states once per frame would
             // miss the release. The file must hold two W holds: 2 frames from frame 1, and 3
             // frames from frame 3 up to the release at 6.
             in.SetKey("W", false), in.SetKey("W", true);  // let go and pressed again between frames
             in.SetTouches({T(0, 10, 10, Touch::Phase::Began)});
         }},
        {4, [](Input& in) {
             // The button goes down without a pointer move, so the recorded step has to carry the
             // position left from frame 2, [120.5, 130.25].
             in.SetPointerButton(1, true);
             in.SetTouches({T(0, 12, 14, Touch::Phase::Moved), T(1, 500, 500, Touch::Phase::Began)});
         }},
        {6, [](Input& in) {
             in.SetKey("W", false), in.SetPointerButton(0, false), in.SetAxis("Vertical", -1);
             in.SetTouches({T(0, 12, 14, Touch::Phase::Ended), T(1, 500, 500, Touch::Phase::Stationary)});
         }},
        {7, [](Input& in) { in.SetScreenSize({800, 600}), in.SetKey("A", true), in.SetPointer({1, 2}); }},
        {8, [](Input& in) {
             in.SetPointerButton(1, false);
             in.SetTouches({T(1, 501, 500, Touch::Phase::Moved), T(2, 7, 8, Touch::Phase::Began)});
         }},
        {9, [](Input& in) {
             // A tap and the end of both remaining touches fall into one frame.
             in.SetKey("Escape", true), in.SetKey("Escape", false);
             in.SetTouches({T(1, 501, 500, Touch::Phase::Ended), T(2, 7, 8, Touch::Phase::Ended)});
         }},
        {10, [](Input& in) { in.SetPointerButton(0, true), in.SetPointerButton(0, false); }},
    };
    // And a script's steps in the same session: inputs, then steps that are no input.
    const char* played = R"([
        {"at": 0.05, "hold": "Q", "for": 0.1},
        {"frame": 4, "axis": {"H1": 0.3}, "frames": 3},
        {"frame": 2, "click": "Local/Button"},
        {"frame": 5, "call": {"entity": "Local", "op": "Add", "arg": 7}},
        {"frame": 6, "send": {"to": "Local", "message": "TakeDamage", "int": 3}}])";
    // The frames run on past the last window input at 10 and the end of the Q hold at 9, so the
    // releases are compared too.
    constexpr uint64_t kFrames = 14;
    const auto file = tmp.root / "record.json";
    std::vector<std::string> live, replayed;
    {
        // The block destroys the first host before a second one is made on the same data folder.
        auto h = Make();
        auto script = Parse(*h, played);
        // The recorder is given the script as well as the input, and is made before the script is
        // attached, so that steps that are not input can be recorded too.
        InputRecorder rec(h->world(), h->input(), &*script);
        script->Attach(*h);
        for (uint64_t f = 0; f < kFrames; ++f) {
            // The count check matters for frames without an entry, such as 5: operator[] would
            // insert an empty function, and calling that throws.
            if (window.count(f)) window[f](h->input());
            // Window input goes in before the script's steps, and both before RunFrame, so the
            // frame sees them together. The snapshot is taken after it.
            script->Apply(*h);
            h->world().RunFrame(1.f / 60);
            live.push_back(InputSnapshot(h->input()));
        }
        std::string error;
        ASSERT_TRUE(rec.Write(file, "a note", &error)) << error;
        auto* local = h->world().Find("Local")->GetComponent<Recorder>();
        // 7 comes from the Add call and 3 from the TakeDamage message. The same totals after the
        // replay show that these steps were recorded along with the input.
        EXPECT_EQ(std::make_tuple(local->total, local->damage), std::make_tuple(7, 3));
    }
    auto h = Make();
    std::string error;
    replayed = fixtures::ReplayInput(*h, file, &error);
    ASSERT_TRUE(error.empty()) << error;
    // The sizes are asserted first because the loop indexes both lists.
    ASSERT_EQ(replayed.size(), live.size());
    for (size_t i = 0; i < live.size(); ++i) EXPECT_EQ(replayed[i], live[i]) << "frame " << i + 1;
    auto* local = h->world().Find("Local")->GetComponent<Recorder>();
    auto* button = h->world().Find("Local/Button")->GetComponent<Recorder>();
    EXPECT_EQ(std::make_tuple(local->total, local->damage, button->clicks), std::make_tuple(7, 3, 1));

    // Frame-timed steps; holds counted in frames; the keys held at the end stay down.
    std::ifstream in(file);
    const json doc = json::parse(in);
    std::vector<std::string> kinds;
    // Q was given in seconds, yet the file must speak only in frames: at 60 frames a second, 0.05
    // s is frame 3 and 0.1 s is 6 frames.
    for (auto& s : doc["steps"]) {
        EXPECT_TRUE(s.contains("frame")) << s.dump();
        EXPECT_FALSE(s.contains("at") || s.contains("for")) << s.dump();
    }
    const std::string text = doc.dump();
    // A is pressed at 7 and not released. Its 8 frames reach frame 15, past the quit at 14, so no
    // release happens during the replay.
    for (const char* part : {R"({"frame":1,"frames":2,"hold":"W"})", R"({"frame":2,"key":"Space"})",
                             R"({"frame":3,"frames":3,"hold":"W"})", R"({"frame":7,"frames":8,"hold":"A"})",
                             R"({"frame":3,"frames":6,"hold":"Q"})", R"({"frame":7,"screen":[800.0,600.0]})",
                             R"("pointer":{"button":1,"down":[120.5,130.25]})", R"({"frame":14,"note":"a note","quit":true})"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
}

// With the script timed by frames, a frame length of 1/60, 0.05 or 0.3 seconds must give identical
// results.
TEST_F(Record, FrameTimedStepsRunAtTheirFrameWhateverTheFrameLength) {
    for (const double dt : {1.0 / 60, 0.05, 0.3}) {
        auto h = Make();
        auto script = Parse(*h, R"([
            {"frame": 0, "screen": [640, 480]},
            {"frame": 3, "hold": "W", "frames": 4},
            {"frame": 3, "axis": {"Vertical": 0.5}, "frames": 2},
            {"frame": 5, "pointer": {"down": [10, 20], "button": 2}},
            {"frame": 9, "quit": true}])");
        RunLimits limits;
        limits.dt = dt;
        std::vector<std::string> seen;
        // Each script line in the trace becomes its frame number followed by the step's name, for
        // example "3hold", so one comparison covers timing and order.
        h->world().GetSystem<Trace>()->onLine = [&](const ojson& l) {
            if (l["ev"] == "script") seen.push_back(std::to_string(l["f"].get<int>()) + l["do"].get<std::string>());
        };
        // Frame by frame, to read the input each frame sees.
        std::string keys, axes, buttons;
        script->Attach(*h);
        // The quit step is the only way out of the loop. It is checked between Apply and RunFrame,
        // so frame 9 does not run and each string ends up with nine characters, for frames 0 to 8.
        for (;;) {
            script->Apply(*h);
            if (script->quitRequested()) break;
            h->world().RunFrame(float(dt));
            keys += h->input().GetKey("W") ? "W" : ".";
            // 0.5 is exact in binary, so comparing with == is sound here.
            axes += h->input().GetAxis("Vertical") == 0.5f ? "V" : ".";
            buttons += h->input().GetPointerButton(2) ? "B" : ".";
        }
        EXPECT_EQ(seen, (std::vector<std::string>{"0screen", "3hold", "3axis", "5pointer", "9quit"})) << dt;
        // A hold of 4 frames from frame 3 covers frames 3 to 6 and is up again at 7. The axis
        // covers 3 and 4, while the button has no "up" step and stays down to the end.
        EXPECT_EQ(keys, "...WWWW..") << dt;
        EXPECT_EQ(axes, "...VV....") << dt;
        EXPECT_EQ(buttons, ".....BBBB") << dt;
        EXPECT_EQ(h->input().screenSize(), Vec2(640, 480));
    }
}

// One row of the table: text must be valid JSON, since it is parsed before the script sees it, and
// error is the full first message. The name becomes part of the test's name, so it must be unique
// and made of letters, digits or underscores.
struct BadStep {
    const char* name;
    const char* text;
    const char* error;
};

// Deriving from Record gives each row a real host, whose content and build list Parse needs.
class BadSteps : public Record, public ::testing::WithParamInterface<BadStep> {};

TEST_P(BadSteps, AreRefusedAtLoadWithAClearError) {
    auto h = Make();
    std::vector<std::string> errors;
    EXPECT_FALSE(Script::Parse(json::parse(GetParam().text), "s.json", &h->content(), &h->scenes().build(), errors));
    ASSERT_FALSE(errors.empty());
    // Only the first error is compared, so a row should break a single rule.
    EXPECT_EQ(errors[0], GetParam().error);
}

// Several values sit just past a limit, such as button 3 where 2 is the highest. The /steps/0 in
// each message is the step's place in the list, counted from 0.
INSTANTIATE_TEST_SUITE_P(
    Table, BadSteps,
    ::testing::Values(
        BadStep{"FrameNotWhole", R"([{"frame": 1.5, "quit": true}])",
                "s.json: /steps/0: \"frame\" must be a whole number of frames >= 0"},
        BadStep{"FrameNegative", R"([{"frame": -1, "quit": true}])",
                "s.json: /steps/0: \"frame\" must be a whole number of frames >= 0"},
        BadStep{"FrameAndAt", R"([{"frame": 1, "at": 1, "quit": true}])",
                "s.json: /steps/0: a step has one of \"at\", \"when\" and \"frame\""},
        BadStep{"FramesAndFor", R"([{"frame": 1, "hold": "W", "frames": 2, "for": 1}])",
                "s.json: /steps/0: a step has \"for\" or \"frames\", not both"},
        BadStep{"FramesNegative", R"([{"frame": 1, "hold": "W", "frames": -2}])",
                "s.json: /steps/0: \"frames\" must be a whole number of frames >= 0"},
        BadStep{"HoldWithoutLength", R"([{"frame": 1, "hold": "W"}])", "s.json: /steps/0: \"hold\" needs \"for\" or \"frames\""},
        BadStep{"PointerButton3", R"([{"frame": 1, "pointer": {"down": [1, 2], "button": 3}}])",
                "s.json: /steps/0: \"pointer\" must be {\"down\"|\"move\"|\"up\": [x, y], \"button\"?: 0..2}"},
        BadStep{"PointerButtonOnly", R"([{"frame": 1, "pointer": {"button": 1}}])",
                "s.json: /steps/0: \"pointer\" must be {\"down\"|\"move\"|\"up\": [x, y], \"button\"?: 0..2}"},
        BadStep{"ScreenNegative", R"([{"frame": 1, "screen": [-1, 2]}])",
                "s.json: /steps/0: \"screen\" must be [width, height] in pixels, each 0..65536"},
        BadStep{"ScreenOneNumber", R"([{"frame": 1, "screen": [640]}])",
                "s.json: /steps/0: \"screen\" must be [width, height] in pixels, each 0..65536"}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs the gameplay scene with the stick pushed by `vertical` for two seconds.
std::vector<std::string> Hashes(float vertical) {
    HostOptions o;
    o.content = std::string(IH_SOURCE_DIR) + "/content";
    // The process id keeps test processes running side by side apart. The folder is cleared first,
    // so a later call does not start from preferences saved by an earlier one.
    o.data = fs::temp_directory_path() / ("ih_hash_" + std::to_string(::getpid()));
    fs::remove_all(o.data);
    std::vector<std::string> errors;
    auto h = Host::Create(o, errors);
    EXPECT_TRUE(h) << (errors.empty() ? "" : errors[0]);
    // The empty list makes the caller's check for 120 hashes fail instead of passing unnoticed.
    if (!h) return {};
    // An interval of 1 gives one hash per frame, hence 120 hashes for 120 frames.
    h->world().AddSystem<StateHashWriter>(1);
    EXPECT_TRUE(h->scenes().LoadNow("GamePlayWithBike", errors)) << (errors.empty() ? "" : errors[0]);
    // Set once before the run; nothing else feeds this input, as no script is passed.
    h->input().SetAxis("Vertical", vertical);
    RunLimits limits;
    limits.frames = 120;
    RunHeadless(*h, nullptr, limits);
    std::vector<std::string> out;
    for (auto& l : h->trace().lines())
        if (l["ev"] == "state.hash") out.push_back(l["hash"].get<std::string>());
    // The host goes first, so that it no longer uses the folder when that is deleted.
    h.reset();
    fs::remove_all(o.data);
    return out;
}

TEST(StateHashRuns, TheSameRunHashesAlikeAndAStickOff1e5DoesNot) {
    // The first two runs must agree on every frame. The third differs by 0.00001, far more than
    // the spacing of floats near 0.5 (about 0.00000006), so it really is another value.
    const auto first = Hashes(0.5f), again = Hashes(0.5f), off = Hashes(0.50001f);
    ASSERT_EQ(first.size(), 120u);
    EXPECT_EQ(first, again);
    // back() and front() need non-empty lists, which the size checks guarantee.
    ASSERT_EQ(off.size(), first.size());
    EXPECT_NE(off.back(), first.back());
    // Equal first hashes show that the runs start from the same state, and that the later
    // difference comes from what the stick did to the world, not from the axis value itself.
    EXPECT_EQ(off.front(), first.front()) << "the frame before the stick moved anything";
}

}  // namespace
