/*
 * Runs a headless host through scene loads, stored preferences and input scripts, then judges the
 * result by the host's trace lines, the world's entities and what the Recorder components noted.
 * The fixture writes a two-scene build into temporary content; a test that needs other files
 * overwrites them before it calls Make(). Script tests parse against the host's content and build
 * list, load First, and only then hand the script to RunHeadless. Scene requests made through
 * LoadScene or LoadSceneAsync need a frame to take effect, so checks on the active scene come
 * after RunFrame or a full run.
 */
#include <gtest/gtest.h>

#include "app/run_loop.h"
#include "app/script.h"
#include "app_fixtures.h"
#include "engine/kits/joystick_axes.h"
#include "fixtures/log_capture.h"

using namespace ih;
using namespace apptest;

namespace {

// The order sets the build indices: First is 0 and Second is 1, which the index checks below rely
// on.
const char* kScenes = R"({"scenes": ["First", "Second"]})";
// Button is a child of Local, so scripts and Find can reach it by the path Local/Button.
const char* kFirst = R"({"entities": [
    {"name": "Keeper", "components": [{"type": "Recorder", "name": "keeper"}]},
    {"name": "Local", "components": [{"type": "Recorder", "name": "local"}],
     "children": [{"name": "Button", "components": [{"type": "Recorder", "name": "button"}]}]}]})";
// Other exists only in this scene, so finding it, or not, tells whether Second was ever brought
// in.
const char* kSecond = R"({"entities": [{"name": "Other", "components": [{"type": "Recorder", "name": "other"}]}]})";

// gtest builds a new fixture object for each test, so files overwritten by one test are written
// afresh for the next.
class Runtime : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterAppTestTypes();
        tmp.Write("build.json", kScenes);
        tmp.Write("scenes/First.json", kFirst);
        tmp.Write("scenes/Second.json", kSecond);
    }
    // Every call gives a new host over the same content. Two calls within one test stand for two
    // runs of the program, which is how the preferences test checks persistence.
    std::unique_ptr<Host> Make() { return tmp.MakeHost(); }
    // Gives the trace lines of one event kind in trace order, each as compact JSON text. Callers
    // search that text for fragments such as "name":"Second","index":1, so a match depends on the
    // keys being neighbours in that order and on there being no spaces.
    std::vector<std::string> Events(Host& h, const std::string& ev) {
        std::vector<std::string> out;
        for (auto& l : h.trace().lines())
            if (l["ev"] == ev) out.push_back(l.dump());
        return out;
    }
    // Hosts are locals of the test body and go before this member does, so the content outlives
    // each host that uses it.
    TempContent tmp;
};

// LoadScene only queues the switch; RunFrame carries it out. The test goes First, Second, First,
// using a name and then an index, and ends with two refused requests.
TEST_F(Runtime, SceneLoadsTakeEffectAtTheEndOfTheFrameAndPersistentEntitiesSurvive) {
    // The first text belongs to the refused name at the end of the test, the second to the refused
    // index.
    fixtures::ExpectedErrors expected{"has not been added to the build list", "Cannot load scene with build index"};
    auto h = Make();
    std::vector<std::string> errors;
    // Unlike LoadScene, LoadNow needs no frame: the entities are looked up right after it.
    ASSERT_TRUE(h->scenes().LoadNow("First", errors));
    World& w = h->world();
    Entity* keeper = w.Find("Keeper");
    w.KeepAlive(keeper);
    // A Ref turns false once its entity is destroyed, so it can be tested after the switch, when a
    // raw pointer to Local would dangle.
    Ref<Entity> local(w.Find("Local")), kept(keeper);
    EXPECT_TRUE(h->scenes().LoadScene("Second"));
    EXPECT_EQ(w.activeSceneName, "First");  // not yet
    EXPECT_TRUE(local);
    w.RunFrame(1 / 60.f);
    EXPECT_EQ(w.activeSceneName, "Second");
    EXPECT_EQ(w.activeSceneIndex, 1);
    EXPECT_FALSE(local);
    EXPECT_TRUE(kept);
    EXPECT_TRUE(w.Find("Other"));
    ASSERT_TRUE(h->scenes().LoadScene(0));
    w.RunFrame(1 / 60.f);
    EXPECT_EQ(w.activeSceneName, "First");
    auto loads = Events(*h, "scene.load");
    // LoadNow is traced as well: the three lines are First, Second, and First again by index,
    // which puts Second at position 1.
    ASSERT_EQ(loads.size(), 3u);
    EXPECT_NE(loads[1].find(R"("name":"Second","index":1)"), std::string::npos) << loads[1];
    // Unknown names and indices are refused with a log line, and nothing changes.
    EXPECT_FALSE(h->scenes().LoadScene("Nowhere"));
    // The build has only indices 0 and 1.
    EXPECT_FALSE(h->scenes().LoadScene(7));
    // An accepted request would show only after a frame, so one must run before the name proves
    // that nothing was queued.
    w.RunFrame(1 / 60.f);
    EXPECT_EQ(w.activeSceneName, "First");
}

// A background load goes through two stages: it gets ready over some frames, then switches in a
// frame where activation is allowed.
TEST_F(Runtime, BackgroundLoadSwitchesOnlyWhenReadyAndAllowed) {
    auto h = Make();
    std::vector<std::string> errors;
    ASSERT_TRUE(h->scenes().LoadNow("First", errors));
    World& w = h->world();
    auto op = h->scenes().LoadSceneAsync("Second");
    ASSERT_TRUE(op);
    // Must be cleared before the first frame, because a small scene can be loaded and switched to
    // within a single frame.
    op->allowSceneActivation = false;
    EXPECT_FALSE(op->isDone);
    for (int i = 0; i < 5; ++i) w.RunFrame(1 / 60.f);
    EXPECT_FLOAT_EQ(op->progress, 0.9f);  // loaded, held back
    EXPECT_EQ(w.activeSceneName, "First");
    op->allowSceneActivation = true;
    // The scene is already loaded, so one frame is enough for the switch.
    w.RunFrame(1 / 60.f);
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(w.activeSceneName, "Second");
}

// A scene that cannot be built must leave the old one untouched, both in its entities and in the
// active name and index, while the run itself ends as failed. Each bad file is tried through the
// direct and the background load.
TEST_F(Runtime, ABrokenSceneFileKeepsTheOldSceneAndFailsTheRun) {
    fixtures::ExpectedErrors expected{"scenes/Second.json", "did not load"};
    // One bad scene file and a fragment that must appear in the log; a fragment may stop at the
    // path when the rest of the message is not under test.
    struct Broken {
        const char* text;
        const char* error;
    };
    // The cases are a misspelt field, an unknown component type, JSON cut off in the middle and a
    // root of the wrong kind. In the second, the valid entity Fine comes before the fault, so a
    // half-built scene would be noticed.
    const Broken files[] = {
        {R"({"entities": [{"components": [{"type": "Recorder", "nmae": 1}]}]})",
         "scenes/Second.json: /entities/0/components/0/nmae: unknown field"},
        {R"({"entities": [{"name": "Fine"}, {"components": [{"type": "NoSuchType"}]}]})",
         "scenes/Second.json: /entities/1/components/0"},
        {R"({"entities": [)", "scenes/Second.json"},
        {R"([1, 2])", "scenes/Second.json: /: expected an object"},
    };
    for (const Broken& b : files)
        for (const bool background : {false, true}) {
            SCOPED_TRACE(std::string(b.text) + (background ? " (background)" : ""));
            // Only Second is broken; First stays valid so that there is a scene to fall back on.
            tmp.Write("scenes/Second.json", b.text);
            auto h = Make();
            std::vector<std::string> errors;
            ASSERT_TRUE(h->scenes().LoadNow("First", errors));
            World& w = h->world();
            Ref<Entity> local(w.Find("Local"));
            // Both requests are accepted, since the name is in the build list. The fault in the
            // file comes out later, during the run.
            if (background) ASSERT_TRUE(h->scenes().LoadSceneAsync("Second"));
            else ASSERT_TRUE(h->scenes().LoadScene("Second"));
            RunLimits limits;
            // Were the failure missed, the run would use up its five frames and not end as Failed.
            limits.frames = 5;
            EXPECT_EQ(RunHeadless(*h, nullptr, limits), RunEnd::Failed);  // `run` exits 1
            EXPECT_TRUE(h->scenes().failed());
            EXPECT_EQ(w.activeSceneName, "First");
            EXPECT_EQ(w.activeSceneIndex, 0);
            EXPECT_TRUE(local);
            // Stops the test here if the button is gone, as the next line dereferences the result.
            ASSERT_TRUE(w.Find("Local/Button"));
            EXPECT_EQ(w.Find("Local/Button")->GetComponent<Recorder>()->label, "button");
            EXPECT_FALSE(w.Find("Fine"));
            // The one line is from LoadNow; the failed load must not be traced as a scene load.
            EXPECT_EQ(Events(*h, "scene.load").size(), 1u);
            std::string logs;
            for (auto& l : Events(*h, "log")) logs += l + "\n";
            EXPECT_NE(logs.find(b.error), std::string::npos) << logs;
            // The log text is searched in its dumped JSON form, where quotes inside a message are
            // escaped, hence the backslashes in this raw string.
            EXPECT_NE(logs.find(R"(scene \"Second\" did not load; \"First\" stays active)"), std::string::npos)
                << logs;
        }
}

// A second LoadSceneAsync ends the pending one at once: the old operation becomes done and
// superseded, and its scene never appears.
TEST_F(Runtime, ANewerBackgroundLoadReplacesAPendingOne) {
    tmp.Write("build.json", R"({"scenes": ["First", "Second", "Third"]})");
    tmp.Write("scenes/Third.json", R"({"entities": [{"name": "Last"}]})");
    // The newer request arrives before any frame, after one frame, and after three, so the older
    // load is caught at different points of its progress.
    for (const int framesBetween : {0, 1, 3}) {
        SCOPED_TRACE(framesBetween);
        auto h = Make();
        std::vector<std::string> errors;
        ASSERT_TRUE(h->scenes().LoadNow("First", errors));
        World& w = h->world();
        auto first = h->scenes().LoadSceneAsync("Second");
        ASSERT_TRUE(first);
        // Keeps Second pending in the rounds that run frames; otherwise it could become active
        // before Third is asked for.
        first->allowSceneActivation = false;
        for (int i = 0; i < framesBetween; ++i) w.RunFrame(1 / 60.f);
        auto second = h->scenes().LoadSceneAsync("Third");
        ASSERT_TRUE(second);
        // True straight after the new request, with no frame in between. Code waiting on isDone is
        // therefore released, and must read superseded to learn that its scene did not come.
        EXPECT_TRUE(first->isDone);
        EXPECT_TRUE(first->superseded);
        EXPECT_FALSE(second->isDone);
        first->allowSceneActivation = true;  // too late: it is over
        w.RunFrame(1 / 60.f);
        EXPECT_TRUE(second->isDone);
        EXPECT_FALSE(second->superseded);
        EXPECT_FLOAT_EQ(second->progress, 1);
        EXPECT_EQ(w.activeSceneName, "Third");
        EXPECT_TRUE(w.Find("Last"));
        EXPECT_FALSE(w.Find("Other"));
        EXPECT_FALSE(h->scenes().failed());
        auto loads = Events(*h, "scene.load");
        // First and Third only: the replaced load leaves no scene.load line.
        ASSERT_EQ(loads.size(), 2u);
        EXPECT_NE(loads[1].find(R"("name":"Third")"), std::string::npos) << loads[1];
        // Extra frames give a late switch to Second the chance to show itself.
        for (int i = 0; i < 3; ++i) w.RunFrame(1 / 60.f);
        EXPECT_EQ(w.activeSceneName, "Third");
        EXPECT_EQ(Events(*h, "scene.load").size(), 2u);
    }
}

// Set, delete and save each leave one trace line, and the saved value is read back by another
// host.
TEST_F(Runtime, StoredKeysAreTracedAndPersist) {
    {
        auto h = Make();
        Prefs& p = h->prefs();
        p.SetInt("Tu", 1);
        // This key was never set in the test, yet deleting it is still traced.
        p.DeleteKey("old");
        EXPECT_TRUE(p.Save());
        auto sets = Events(*h, "prefs.set");
        ASSERT_EQ(sets.size(), 1u);
        EXPECT_NE(sets[0].find(R"("key":"Tu","value":1)"), std::string::npos);
        EXPECT_EQ(Events(*h, "prefs.delete").size(), 1u);
        EXPECT_EQ(Events(*h, "prefs.flush").size(), 1u);
    }
    // The first host is destroyed at the end of the block above, so the value can come only from
    // what was stored.
    auto h = Make();
    EXPECT_EQ(h->prefs().GetInt("Tu"), 1);
}

// Mixes steps at fixed times, steps held for a time through "for", and one step that waits for a
// log line. The click at 0.4 makes the button log its message, and the Add follows 0.5 s later, at
// about 0.9, well before the quit at 1.5.
TEST_F(Runtime, ScriptStepsOfEveryKind) {
    auto h = Make();
    std::vector<std::string> errors;
    auto script = Script::Parse(json::parse(R"({"steps": [
        {"at": 0.1, "key": "Space"},
        {"at": 0.2, "axis": {"Horizontal": 0.5}, "for": 0.3},
        {"at": 0.3, "pointer": {"down": [100, 200]}},
        {"at": 0.35, "pointer": {"up": [100, 200]}},
        {"at": 0.4, "click": "Local/Button"},
        {"when": {"ev": "log", "msg": "button clicked"}, "after": 0.5, "call": {"entity": "Local", "op": "Add", "arg": 7}},
        {"at": 1.0, "call": {"entity": "Local", "op": "Poke"}},
        {"at": 1.1, "hold": "W", "for": 0.2},
        {"at": 1.5, "quit": true}]})"),
                                "s.json", &h->content(), &h->scenes().build(), errors);
    // The streamed errors[0] is evaluated only when the assertion fails, so an empty list is not
    // indexed on success.
    ASSERT_TRUE(script) << errors[0];
    ASSERT_TRUE(h->scenes().LoadNow("First", errors));
    RunLimits limits;
    // A backstop: the quit step should end the run long before this.
    limits.seconds = 10;
    EXPECT_EQ(RunHeadless(*h, &*script, limits), RunEnd::ScriptEnded);
    World& w = h->world();
    auto* local = w.Find("Local")->GetComponent<Recorder>();
    auto* button = w.Find("Local/Button")->GetComponent<Recorder>();
    EXPECT_TRUE(local->sawKeyDown);
    EXPECT_TRUE(local->sawAxis);
    EXPECT_TRUE(local->sawPointer);
    EXPECT_EQ(button->clicks, 1);
    EXPECT_EQ(local->total, 7);
    EXPECT_EQ(local->pokes, 1);
    // The tolerance is a little over one frame at 60 per second, about 0.017 s, because a step can
    // run only on a frame.
    EXPECT_NEAR(w.time().realtime, 1.5, 0.02);
    EXPECT_EQ(h->input().GetAxis("Horizontal"), 0);  // released after its time
    // The relative step ran 0.5 s after the click's log line.
    double clickAt = -1, addAt = -1;
    // The starting values of -1 cannot pass by accident: with both lines missing the difference is
    // 0, and with one missing it is far from 0.5.
    for (auto& l : h->trace().lines()) {
        if (l["ev"] == "log" && l["msg"] == "button clicked") clickAt = l["rt"];
        // value() gives an empty string for script lines that have no "op", such as key or pointer
        // steps.
        if (l["ev"] == "script" && l.value("op", "") == "Add") addAt = l["rt"];
    }
    EXPECT_NEAR(addAt - clickAt, 0.5, 0.02);
}

// Both ends of the 32-bit range must pass through "call" and "send" unchanged.
TEST_F(Runtime, IntegersAtTheEdgesOf32BitsReachTheOperation) {
    auto h = Make();
    std::vector<std::string> errors;
    // The script is a bare array here, while the test above wraps its steps in an object; Parse
    // takes both forms.
    auto script = Script::Parse(json::parse(R"([
        {"at": 0.1, "call": {"entity": "Local", "op": "Add", "arg": 2147483647}},
        {"at": 0.2, "call": {"entity": "Local", "op": "Add", "arg": -2147483648}},
        {"at": 0.3, "send": {"to": "Local", "message": "TakeDamage", "int": 2147483647}}])"),
                                "s.json", &h->content(), &h->scenes().build(), errors);
    ASSERT_TRUE(script) << errors[0];
    ASSERT_TRUE(h->scenes().LoadNow("First", errors));
    RunLimits limits;
    limits.seconds = 5;
    // There is no quit step: a script that has run out of steps also ends the run as ScriptEnded.
    EXPECT_EQ(RunHeadless(*h, &*script, limits), RunEnd::ScriptEnded);
    auto* local = h->world().Find("Local")->GetComponent<Recorder>();
    // 2147483647 + (-2147483648) = -1, and no partial sum leaves the range. A clipped or widened
    // argument would give another total.
    EXPECT_EQ(local->total, -1);
    EXPECT_EQ(local->damage, 2147483647);
}

// Parse accepts a path if its names occur in the content; whether the entity exists is settled
// when the step runs. A target missing then costs a warning, not the run.
TEST_F(Runtime, TargetsThatOnlyTheRunCanSettleAreResolvedAtTheirStep) {
    // Gun exists only in this template, so it is absent from the world until the Spawn step at
    // 0.2.
    tmp.Write("templates/Enemy.json", R"({"entities": [{"name": "Enemy",
        "children": [{"name": "Gun", "components": [{"type": "Recorder", "name": "gun"}]}]}]})");
    tmp.Write("scenes/First.json", R"({"entities": [
        {"name": "Local", "components": [{"type": "Recorder", "name": "local", "spawn": "Enemy"}]}]})");
    auto h = Make();
    std::vector<std::string> errors;
    // Step 0 names the gun before it is spawned. Step 5 uses two known names in an order that
    // never occurs, so it parses but finds nothing.
    auto script = Script::Parse(json::parse(R"([
        {"at": 0.1, "call": {"entity": "Local/Enemy/Gun", "op": "Poke"}},
        {"at": 0.2, "call": {"entity": "Local", "op": "Spawn"}},
        {"at": 0.3, "call": {"entity": "Local/Enemy/Gun", "op": "Poke"}},
        {"at": 0.4, "call": {"entity": "Gun", "op": "Add", "arg": 3}},
        {"at": 0.5, "click": "Local/Enemy/Gun"},
        {"at": 0.6, "call": {"entity": "Enemy/Local", "op": "Poke"}}])"),
                                "s.json", &h->content(), &h->scenes().build(), errors);
    ASSERT_TRUE(script) << errors[0];
    ASSERT_TRUE(h->scenes().LoadNow("First", errors));
    RunLimits limits;
    limits.seconds = 5;
    EXPECT_EQ(RunHeadless(*h, &*script, limits), RunEnd::ScriptEnded);
    World& w = h->world();
    ASSERT_TRUE(w.Find("Local/Enemy/Gun"));
    auto* gun = w.Find("Local/Enemy/Gun")->GetComponent<Recorder>();
    EXPECT_EQ(gun->pokes, 1);   // the first step found nothing yet
    EXPECT_EQ(gun->total, 3);   // a bare name reaches a child
    EXPECT_EQ(gun->clicks, 1);
    // Each target missing at its step is a warning in the trace right after the step's line.
    const auto& lines = h->trace().lines();
    std::vector<std::string> warned;
    // Written as i + 1 < size() because size() - 1 would wrap round on an empty trace.
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i]["ev"] == "script" && lines[i + 1]["ev"] == "log" && lines[i + 1]["level"] == "warning")
            warned.push_back(lines[i + 1]["msg"]);
    EXPECT_EQ(warned, (std::vector<std::string>{"script step 0: no active entity \"Local/Enemy/Gun\"",
                                                "script step 5: no active entity \"Enemy/Local\""}));
}

// A finger without an "id" is finger 0. Two fingers overlap here, so each must keep its own phase
// and position while the other one moves or lifts.
TEST_F(Runtime, TouchStepsMoveFingersOnTheInput) {
    auto h = Make();
    std::vector<std::string> errors;
    auto script = Script::Parse(json::parse(R"([
        {"at": 0.1, "touch": {"down": [10, 20]}},
        {"at": 0.2, "touch": {"down": [300, 400], "id": 1}},
        {"at": 0.3, "touch": {"move": [15, 25]}},
        {"at": 0.4, "touch": {"up": [15, 25]}},
        {"at": 0.5, "touch": {"up": [300, 400], "id": 1}},
        {"at": 0.6, "touch": {"move": [1, 1], "id": 7}}])"),
                                "s.json", &h->content(), &h->scenes().build(), errors);
    ASSERT_TRUE(script) << errors[0];
    ASSERT_TRUE(h->scenes().LoadNow("First", errors));
    RunLimits limits;
    limits.seconds = 5;
    EXPECT_EQ(RunHeadless(*h, &*script, limits), RunEnd::ScriptEnded);
    auto* local = h->world().Find("Local")->GetComponent<Recorder>();
    // Several frames pass between steps, yet each stationary state appears once, so the list shows
    // changes, not frames. A finger is reported as ended at its last position and is gone from the
    // next entry.
    EXPECT_EQ(local->touchLog, (std::vector<std::string>{
                                   "0:began@10,20",
                                   "0:stationary@10,20",
                                   "0:stationary@10,20 1:began@300,400",
                                   "0:stationary@10,20 1:stationary@300,400",
                                   "0:moved@15,25 1:stationary@300,400",
                                   "0:stationary@15,25 1:stationary@300,400",
                                   "0:ended@15,25 1:stationary@300,400",
                                   "1:stationary@300,400",
                                   "1:ended@300,400",
                               }));
    EXPECT_TRUE(h->input().touches().empty());
    // All six steps are traced, including the last one, whose finger 7 was never put down and
    // which only gives a warning.
    EXPECT_EQ(Events(*h, "script").size(), 6u);
    bool warned = false;
    for (auto& l : Events(*h, "log")) warned |= l.find("script step 5: finger 7 is not down") != std::string::npos;
    EXPECT_TRUE(warned);
}

// Axis values set by a script must come out of the joystick helpers, both singly and combined into
// sticks.
TEST_F(Runtime, AnAxisStepReadsBackThroughTheJoystickKit) {
    auto h = Make();
    std::vector<std::string> errors;
    auto script = Script::Parse(json::parse(R"([
        {"at": 0.1, "axis": {"Horizontal": 0.5, "Vertical": -0.25}, "for": 0.5},
        {"at": 0.1, "axis": {"H1": 0.75}}])"),
                                "s.json", &h->content(), &h->scenes().build(), errors);
    ASSERT_TRUE(script) << errors[0];
    ASSERT_TRUE(h->scenes().LoadNow("First", errors));
    World& w = h->world();
    RunLimits limits;
    // Falls after both steps at 0.1 and before the release at 0.1 + 0.5 = 0.6, so the run stops at
    // its limit with the axes still held.
    limits.seconds = 0.3;  // while the axes are held
    EXPECT_EQ(RunHeadless(*h, &*script, limits), RunEnd::Limit);
    EXPECT_FLOAT_EQ(joystick::Axis(w, joystick::kHorizontal), 0.5f);
    EXPECT_FLOAT_EQ(joystick::Axis(w, joystick::kVertical), -0.25f);
    EXPECT_EQ(joystick::LeftStick(w), Vec2(0.5f, -0.25f));
    // H1 is the x of the right stick; no step sets its y, which stays 0.
    EXPECT_EQ(joystick::RightStick(w), Vec2(0.75f, 0));
    limits.seconds = 5;
    // Uses the same host and script again, this time long enough to pass the release.
    EXPECT_EQ(RunHeadless(*h, &*script, limits), RunEnd::ScriptEnded);
    EXPECT_EQ(joystick::LeftStick(w), Vec2(0, 0));  // released after "for"
    EXPECT_FLOAT_EQ(joystick::Axis(w, joystick::kH1), 0.75f);  // kept without "for"
}

// One row of the table of refused scripts.
struct BadScript {
    // Becomes the last part of the test's name, so gtest needs it to be unique and made of
    // letters, digits or underscores.
    const char* name;
    const char* text;
    // Compared with the whole first error, not searched for as a fragment, so a change of wording
    // in a message must be made here too.
    const char* error;
};

// Built on Runtime so that the usual scenes exist: Local and Button are known targets, Ghost is
// not.
class BadScripts : public Runtime, public ::testing::WithParamInterface<BadScript> {};

// The refusal comes from Parse itself; no scene is loaded and no frame runs.
TEST_P(BadScripts, AreRefusedAtLoadWithAClearError) {
    auto h = Make();
    std::vector<std::string> errors;
    auto s = Script::Parse(json::parse(GetParam().text), "s.json", &h->content(), &h->scenes().build(), errors);
    EXPECT_FALSE(s);
    // Must stop the test when it fails, because errors[0] is read next.
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0], GetParam().error);
}

// Each script has a single step, so every error points at /steps/0, even though the text is a bare
// array. The number rows sit outside the limits: -2147483649 is one below the smallest 32-bit
// integer, 18446744073709551615 is the largest unsigned 64-bit value and must not wrap to -1, and
// 1e40 is beyond the largest float, about 3.4e38.
INSTANTIATE_TEST_SUITE_P(
    Table, BadScripts,
    ::testing::Values(
        BadScript{"UnknownEntity", R"([{"at": 1, "call": {"entity": "Ghost", "op": "Poke"}}])",
                  "s.json: /steps/0: no entity \"Ghost\" in any scene or template of the content"},
        BadScript{"UnknownOperation", R"([{"at": 1, "call": {"entity": "Local", "op": "Explode"}}])",
                  "s.json: /steps/0: no operation \"Explode\" taking none on \"Local\""},
        BadScript{"UnknownButton", R"([{"at": 1, "click": "Canvas/Nope"}])",
                  "s.json: /steps/0: no button \"Canvas/Nope\" in any scene or template of the content"},
        BadScript{"NoTime", R"([{"key": "Space"}])", "s.json: /steps/0: a step needs \"at\", \"when\" or \"frame\""},
        BadScript{"TwoActions", R"([{"at": 1, "key": "A", "quit": true}])",
                  "s.json: /steps/0: a step does exactly one of key, hold, axis, click, pointer, touch, call, send, quit, screen"},
        BadScript{"AxisOutOfRange", R"([{"at": 1, "axis": {"Vertical": 2}}])",
                  "s.json: /steps/0: axis \"Vertical\" must be a number in -1..1"},
        BadScript{"UnknownKey", R"([{"at": 1, "quit": true, "lolz": 1}])", "s.json: /steps/0: unknown key \"lolz\""},
        BadScript{"UnknownNameInAPath", R"([{"at": 1, "call": {"entity": "Local/Ghost", "op": "Poke"}}])",
                  "s.json: /steps/0: no entity \"Local/Ghost\" in any scene or template of the content"},
        BadScript{"UnknownBareName", R"([{"at": 1, "click": "Ghost"}])",
                  "s.json: /steps/0: no button \"Ghost\" in any scene or template of the content"},
        BadScript{"NoButtonOnAChildByName", R"([{"at": 1, "call": {"entity": "Button", "op": "Explode"}}])",
                  "s.json: /steps/0: no operation \"Explode\" taking none on \"Button\""},
        BadScript{"CallArgAbove32Bits", R"([{"at": 1, "call": {"entity": "Local", "op": "Add", "arg": 5000000000}}])",
                  "s.json: /steps/0: \"arg\" 5000000000 is outside the 32-bit integer range"},
        BadScript{"CallArgBelow32Bits", R"([{"at": 1, "call": {"entity": "Local", "op": "Add", "arg": -2147483649}}])",
                  "s.json: /steps/0: \"arg\" -2147483649 is outside the 32-bit integer range"},
        BadScript{"CallArgAbove64Bits",
                  R"([{"at": 1, "call": {"entity": "Local", "op": "Add", "arg": 18446744073709551615}}])",
                  "s.json: /steps/0: \"arg\" 18446744073709551615 is outside the 32-bit integer range"},
        BadScript{"SendIntAbove32Bits", R"([{"at": 1, "send": {"to": "Local", "message": "Add", "int": 5000000000}}])",
                  "s.json: /steps/0: \"int\" 5000000000 is outside the 32-bit integer range"},
        BadScript{"SendFloatBeyondFloat", R"([{"at": 1, "send": {"to": "Local", "message": "Add", "float": 1e40}}])",
                  "s.json: /steps/0: \"float\" 1e+40 is outside the 32-bit float range"},
        BadScript{"TouchWithoutPhase", R"([{"at": 1, "touch": {"id": 1}}])",
                  "s.json: /steps/0: \"touch\" must be {\"down\"|\"move\"|\"up\": [x, y], \"id\"?: finger number}"},
        BadScript{"TouchTwoPhases", R"([{"at": 1, "touch": {"down": [1, 2], "up": [1, 2]}}])",
                  "s.json: /steps/0: \"touch\" must be {\"down\"|\"move\"|\"up\": [x, y], \"id\"?: finger number}"},
        BadScript{"TouchHugeId", R"([{"at": 1, "touch": {"down": [1, 2], "id": 5000000000}}])",
                  "s.json: /steps/0: \"touch\" must be {\"down\"|\"move\"|\"up\": [x, y], \"id\"?: finger number}"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
