#include <gtest/gtest.h>

#include "app/run_loop.h"
#include "app/script.h"
#include "app_fixtures.h"

using namespace ih;
using namespace apptest;

namespace {

const char* kScenes = R"({"scenes": ["First", "Second"]})";
const char* kFirst = R"({"entities": [
    {"name": "Keeper", "components": [{"type": "Recorder", "name": "keeper"}]},
    {"name": "Local", "components": [{"type": "Recorder", "name": "local"}],
     "children": [{"name": "Button", "components": [{"type": "Recorder", "name": "button"}]}]}]})";
const char* kSecond = R"({"entities": [{"name": "Other", "components": [{"type": "Recorder", "name": "other"}]}]})";

class Runtime : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterAppTestTypes();
        tmp.Write("build.json", kScenes);
        tmp.Write("scenes/First.json", kFirst);
        tmp.Write("scenes/Second.json", kSecond);
    }
    std::unique_ptr<Host> Make() {
        HostOptions o;
        o.content = tmp.content();
        o.data = tmp.data();
        std::vector<std::string> errors;
        auto h = Host::Create(o, errors);
        EXPECT_TRUE(h) << (errors.empty() ? "" : errors[0]);
        return h;
    }
    std::vector<std::string> Events(Host& h, const std::string& ev) {
        std::vector<std::string> out;
        for (auto& l : h.trace().lines())
            if (l["ev"] == ev) out.push_back(l.dump());
        return out;
    }
    TempContent tmp;
};

TEST_F(Runtime, SceneLoadsTakeEffectAtTheEndOfTheFrameAndPersistentEntitiesSurvive) {
    auto h = Make();
    std::vector<std::string> errors;
    ASSERT_TRUE(h->scenes().LoadNow("First", errors));
    World& w = h->world();
    Entity* keeper = w.Find("Keeper");
    w.KeepAlive(keeper);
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
    ASSERT_EQ(loads.size(), 3u);
    EXPECT_NE(loads[1].find(R"("name":"Second","index":1)"), std::string::npos) << loads[1];
    // Unknown names and indices are refused with a log line, and nothing changes.
    EXPECT_FALSE(h->scenes().LoadScene("Nowhere"));
    EXPECT_FALSE(h->scenes().LoadScene(7));
    w.RunFrame(1 / 60.f);
    EXPECT_EQ(w.activeSceneName, "First");
}

TEST_F(Runtime, BackgroundLoadSwitchesOnlyWhenReadyAndAllowed) {
    auto h = Make();
    std::vector<std::string> errors;
    ASSERT_TRUE(h->scenes().LoadNow("First", errors));
    World& w = h->world();
    auto op = h->scenes().LoadSceneAsync("Second");
    ASSERT_TRUE(op);
    op->allowSceneActivation = false;
    EXPECT_FALSE(op->isDone);
    for (int i = 0; i < 5; ++i) w.RunFrame(1 / 60.f);
    EXPECT_FLOAT_EQ(op->progress, 0.9f);  // loaded, held back
    EXPECT_EQ(w.activeSceneName, "First");
    op->allowSceneActivation = true;
    w.RunFrame(1 / 60.f);
    EXPECT_TRUE(op->isDone);
    EXPECT_EQ(w.activeSceneName, "Second");
}

TEST_F(Runtime, ABrokenSceneFileFailsTheRunWithItsPath) {
    tmp.Write("scenes/Second.json", R"({"entities": [{"components": [{"type": "Recorder", "nmae": 1}]}]})");
    auto h = Make();
    std::vector<std::string> errors;
    ASSERT_TRUE(h->scenes().LoadNow("First", errors));
    h->scenes().LoadScene("Second");
    h->world().RunFrame(1 / 60.f);
    EXPECT_TRUE(h->scenes().failed());
    auto logs = Events(*h, "log");
    ASSERT_FALSE(logs.empty());
    EXPECT_NE(logs.back().find("scenes/Second.json: /entities/0/components/0/nmae: unknown field"), std::string::npos)
        << logs.back();
}

TEST_F(Runtime, StoredKeysAreTracedAndPersist) {
    {
        auto h = Make();
        Prefs& p = h->prefs();
        p.SetInt("Tu", 1);
        p.DeleteKey("old");
        EXPECT_TRUE(p.Save());
        auto sets = Events(*h, "prefs.set");
        ASSERT_EQ(sets.size(), 1u);
        EXPECT_NE(sets[0].find(R"("key":"Tu","value":1)"), std::string::npos);
        EXPECT_EQ(Events(*h, "prefs.delete").size(), 1u);
        EXPECT_EQ(Events(*h, "prefs.flush").size(), 1u);
    }
    auto h = Make();
    EXPECT_EQ(h->prefs().GetInt("Tu"), 1);
}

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
    ASSERT_TRUE(script) << errors[0];
    ASSERT_TRUE(h->scenes().LoadNow("First", errors));
    RunLimits limits;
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
    EXPECT_NEAR(w.time().realtime, 1.5, 0.02);
    EXPECT_EQ(h->input().GetAxis("Horizontal"), 0);  // released after its time
    // The relative step ran 0.5 s after the click's log line.
    double clickAt = -1, addAt = -1;
    for (auto& l : h->trace().lines()) {
        if (l["ev"] == "log" && l["msg"] == "button clicked") clickAt = l["rt"];
        if (l["ev"] == "script" && l.value("op", "") == "Add") addAt = l["rt"];
    }
    EXPECT_NEAR(addAt - clickAt, 0.5, 0.02);
}

struct BadScript {
    const char* name;
    const char* text;
    const char* error;
};

class BadScripts : public Runtime, public ::testing::WithParamInterface<BadScript> {};

TEST_P(BadScripts, AreRefusedAtLoadWithAClearError) {
    auto h = Make();
    std::vector<std::string> errors;
    auto s = Script::Parse(json::parse(GetParam().text), "s.json", &h->content(), &h->scenes().build(), errors);
    EXPECT_FALSE(s);
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0], GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadScripts,
    ::testing::Values(
        BadScript{"UnknownEntity", R"([{"at": 1, "call": {"entity": "Ghost", "op": "Poke"}}])",
                  "s.json: /steps/0: no entity \"Ghost\" in any scene or template of the content"},
        BadScript{"UnknownOperation", R"([{"at": 1, "call": {"entity": "Local", "op": "Explode"}}])",
                  "s.json: /steps/0: no operation \"Explode\" taking none on \"Local\""},
        BadScript{"UnknownButton", R"([{"at": 1, "click": "Canvas/Nope"}])",
                  "s.json: /steps/0: no button \"Canvas/Nope\" in any scene or template of the content"},
        BadScript{"NoTime", R"([{"key": "Space"}])", "s.json: /steps/0: a step needs \"at\" or \"when\""},
        BadScript{"TwoActions", R"([{"at": 1, "key": "A", "quit": true}])",
                  "s.json: /steps/0: a step does exactly one of key, hold, axis, click, pointer, call, send, quit"},
        BadScript{"AxisOutOfRange", R"([{"at": 1, "axis": {"Vertical": 2}}])",
                  "s.json: /steps/0: axis \"Vertical\" must be a number in -1..1"},
        BadScript{"UnknownKey", R"([{"at": 1, "quit": true, "lolz": 1}])", "s.json: /steps/0: unknown key \"lolz\""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
