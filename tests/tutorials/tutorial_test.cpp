// The tutorial sequencer on a small scene: steps in order with their 2 s pause, the
// "Transformer" step without it, skipping, "Tu" in the store, the second tutorial scene of a
// run, and the custom-flow hooks.
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "fixtures/log_capture.h"
#include "shell/shell_fixtures.h"
#include "tutorials/custom_tutorial.h"
#include "tutorials/tutorial_manager.h"
#include "tutorials/tutorial_scene_manager.h"

namespace {

using ironhawk::MiniTutorial;
using ironhawk::TutorialManager;
using ironhawk::TutorialSceneManager;
using shelltest::Game;

// A tutorial scene with the named steps in order (their highlights "Hl<name>").
std::string TutorialScene(const std::vector<std::string>& names) {
    // Every step and highlight piece opens with a comma, so they can follow other entities, and an
    // empty `names` still gives valid JSON. For "One" the entities are StepOne (component id
    // s.One) and HlOne (id hl.One). The steps share one label, so its text tells which step is
    // showing.
    std::string steps, seq, highlights;
    for (const std::string& n : names) {
        steps += R"(, {"name": "Step)" + n + R"(", "components": [{"type": "MiniTutorial", "id": "s.)" + n +
                 R"(", "tutorialName": ")" + n + R"(", "disText": "label", "messageToDisplay": "do )" + n +
                 R"(", "onOff": ["hl.)" + n + R"("]}]})";
        highlights += R"(, {"name": "Hl)" + n + R"(", "id": "hl.)" + n + R"(", "active": false})";
        // For three names this gives "s.One", "s.Two", "s.Three" in quotes, the order in which the
        // manager plays them.
        seq += std::string(seq.empty() ? "" : ", ") + "\"s." + n + "\"";
    }
    return R"({"entities": [
        {"name": "Label", "active": false, "components": [{"type": "Text", "id": "label"}]},
        {"name": "StartTip", "id": "start", "active": false},
        {"name": "EndTip", "id": "end", "active": false},
        {"name": "Skip", "active": false, "components": [{"type": "Button", "id": "skip"}]})" +
           highlights + R"(,
        {"name": "Tutorial", "components": [
            {"type": "TutorialSceneManager", "startTipPanel": "start", "endTipPanel": "end", "tuts": "mgr"},
            {"type": "TutorialManager", "id": "mgr", "isPlayingSequence": true, "seq": [)" +
           seq + R"(], "skipTutorail": "skip"}]})" + steps + "]}";
}

const std::vector<std::string> kThree = {"One", "Two", "Three"};

// The members are public because the skip test's lambdas reach them through a Tutorials&, which
// protected access would not allow from a derived test class.
class Tutorials : public ::testing::Test {
public:
    // Input and the stored "Tu" are in place before the scene loads, so its components find them
    // on starting. The scene then rests on its start tip until startTutorials is called. A second
    // Start destroys the first game, so pointers taken from it no longer hold.
    void Start(const std::vector<std::string>& names, int storedTu = 0) {
        game.reset();  // one run at a time: a game's end detaches the log from the trace
        game = std::make_unique<Game>(shelltest::Scenes{{"Tutorial", TutorialScene(names)}, {"Other", R"({"entities": []})"}});
        input = game->w().AddSystem<ih::Input>();
        game->prefs->SetInt("Tu", storedTu);
        game->Load("Tutorial");
        game->Frame();
    }
    TutorialManager* Manager() const { return game->Get<TutorialManager>("Tutorial"); }
    TutorialSceneManager* Scene() const { return game->Get<TutorialSceneManager>("Tutorial"); }
    MiniTutorial* Step(const std::string& n) const { return game->Get<MiniTutorial>("Step" + n); }
    // By name, shown or not (Find sees only active entities).
    ih::Entity* Named(const std::string& name) const {
        // Gives the first entity of that name, so names have to be unique in the scene.
        for (ih::Entity* e : game->w().entities())
            if (e->name() == name) return e;
        return nullptr;
    }
    bool Shown(const std::string& name) const {
        ih::Entity* e = Named(name);
        // A name that does not exist fails the test; otherwise a misspelt one would pass as "not
        // shown".
        EXPECT_TRUE(e) << name;
        return e && e->activeSelf();
    }
    // Which steps are showing, as names.
    std::vector<std::string> Showing(const std::vector<std::string>& names) const {
        // Follows the order of `names`, not the order in which steps started; each name must have
        // a step in the scene.
        std::vector<std::string> out;
        for (const std::string& n : names)
            if (Step(n)->isActive) out.push_back(n);
        return out;
    }
    // Goes through Named because the label is switched off before and after the steps, when Find
    // would miss it.
    std::string LabelText() const { return Named("Label")->GetComponent<ih::Text>()->text; }
    int StoredTu() const { return game->prefs->GetInt("Tu", 0); }

    std::unique_ptr<Game> game;
    ih::Input* input = nullptr;
};

TEST_F(Tutorials, ThreeStepsPlayInOrderEachTwoSecondsAfterItsActionThenTheEndTipShowsAndTuIsStored) {
    Start(kThree);
    EXPECT_TRUE(Shown("StartTip")) << "the scene opens on the start tip";
    EXPECT_TRUE(Showing(kThree).empty());
    Scene()->startTutorials();
    EXPECT_FALSE(Shown("StartTip"));
    EXPECT_TRUE(Shown("Skip"));
    for (size_t i = 0; i < kThree.size(); ++i) {
        const std::string& n = kThree[i];
        EXPECT_EQ(Showing(kThree), std::vector<std::string>{n});
        EXPECT_EQ(LabelText(), "do " + n);
        EXPECT_TRUE(Shown("Label"));
        EXPECT_TRUE(Shown("Hl" + n));
        Step(n)->ActionToComplete();
        // 1.9 s and then 0.2 s bracket the 2 s pause. The next step has started by the end of the
        // pass, which the check at the top of the loop relies on.
        game->RunFor(1.9);
        EXPECT_EQ(Showing(kThree), std::vector<std::string>{n}) << "the step lingers 2 s";
        EXPECT_FALSE(Shown("EndTip"));
        game->RunFor(0.2);
        EXPECT_FALSE(Shown("Hl" + n)) << "its highlight goes with it";
    }
    EXPECT_TRUE(Showing(kThree).empty());
    EXPECT_FALSE(Shown("Label"));
    EXPECT_EQ(LabelText(), "");
    EXPECT_TRUE(Shown("EndTip"));
    EXPECT_EQ(StoredTu(), 1);
    EXPECT_TRUE(Manager()->sequenceComplete);
    EXPECT_TRUE(game->Logged("Tutorial Complete Next Sequence"));
    EXPECT_EQ(game->CountLogged("CurrentTutorialCompleted"), 3);
}

TEST_F(Tutorials, TheTransformerStepEndsAsSoonAsItsActionIsDone) {
    Start({"Transformer", "Fly"});
    Scene()->startTutorials();
    Step("Transformer")->ActionToComplete();
    EXPECT_TRUE(game->Logged("ButtonPushed"));
    // Two frames are about 0.03 s, far too short for the usual pause of 2 s.
    game->Frames(2);
    EXPECT_EQ(Showing({"Transformer", "Fly"}), std::vector<std::string>{"Fly"});
}

TEST_F(Tutorials, StepsOnlyListenWhileTheyShow) {
    Start(kThree);
    Step("Two")->ActionToComplete();  // done before its message shows: not counted
    EXPECT_FALSE(Step("Two")->condition);
    Scene()->startTutorials();
    Step("One")->ActionToComplete();
    game->RunFor(2.1);
    ASSERT_EQ(Showing(kThree), std::vector<std::string>{"Two"});
    // Longer than the 2 s pause: had the early action been remembered, the second step would be
    // gone by now.
    game->RunFor(3);
    EXPECT_EQ(Showing(kThree), std::vector<std::string>{"Two"}) << "still waiting for its own action";
    // Held for a single frame and released long before the third step shows, so the press cannot
    // count for that one too.
    input->SetKey("Y", true);  // the Y key performs the showing step's action
    game->Frame();
    input->SetKey("Y", false);
    game->RunFor(2.1);
    EXPECT_EQ(Showing(kThree), std::vector<std::string>{"Three"});
}

// Here the first step is also the last, so the end of the sequence must be noticed without a next
// step to start.
TEST_F(Tutorials, AOneStepSequenceCompletesWhenItsStepEnds) {
    Start({"Only"});
    Scene()->startTutorials();
    Step("Only")->ActionToComplete();
    game->RunFor(2.1);
    EXPECT_TRUE(Shown("EndTip"));
    EXPECT_TRUE(game->Logged("Tutorial Sequence Complete"));
    EXPECT_EQ(StoredTu(), 1);
}

TEST_F(Tutorials, SkippingEndsTheTutorialAtOnceWhereverItIs) {
    struct Case {
        const char* when;
        std::function<void(Tutorials&)> before;
    };
    // Each entry brings a started tutorial to a different point: a step waiting for its action, a
    // step in its pause, and the last step, where no further one follows.
    const std::vector<Case> cases = {
        {"during the second step", [](Tutorials& t) {
             t.Step("One")->ActionToComplete();
             t.game->RunFor(2.1);
         }},
        {"while the second step lingers after its action", [](Tutorials& t) {
             t.Step("One")->ActionToComplete();
             t.game->RunFor(2.1);
             t.Step("Two")->ActionToComplete();
             // Leaves about one second of the pause still to run, so the skip has to stop a wait
             // that is under way.
             t.game->RunFor(1);
         }},
        {"at the last step", [](Tutorials& t) {
             for (const char* n : {"One", "Two"}) {
                 t.Step(n)->ActionToComplete();
                 t.game->RunFor(2.1);
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        Start(kThree);
        Scene()->startTutorials();
        c.before(*this);
        // Taken after the set-up, whose own steps log completions that must not be counted.
        const size_t mark = game->Mark();
        Manager()->SkipTutorial();
        EXPECT_TRUE(Shown("EndTip"));
        EXPECT_EQ(StoredTu(), 1);
        // Outlasts any 2 s pause pending at the skip, so a step started late would show up.
        game->RunFor(5);
        EXPECT_TRUE(Showing(kThree).empty()) << "no step starts after a skip";
        EXPECT_FALSE(Shown("Label"));
        for (const std::string& n : kThree) EXPECT_FALSE(Shown("Hl" + n));
        EXPECT_FALSE(game->Logged("CurrentTutorialCompleted", mark));
    }
}

TEST_F(Tutorials, AFinishedTutorialShowsNeitherAStepNorTheSkipButton) {
    // The 1 is the stored "Tu", the value a finished tutorial leaves behind.
    Start(kThree, 1);
    Scene()->startTutorials();
    EXPECT_TRUE(Showing(kThree).empty());
    EXPECT_FALSE(Shown("Skip"));
}

TEST_F(Tutorials, TheSecondTutorialSceneOfARunEndsWithItsOwnManager) {
    Start({"Only"});
    EXPECT_EQ(TutorialSceneManager::Instance(), Scene());
    game->Load("Other");
    game->Frame();
    game->Load("Tutorial");
    game->Frame();
    // Scene() still works because it looks the component up by entity, so the rest of the test
    // shows that a scene can finish without the singleton.
    EXPECT_EQ(TutorialSceneManager::Instance(), nullptr) << "the singleton expired with the first scene";
    game->prefs->SetInt("Tu", 0);
    Scene()->startTutorials();
    Step("Only")->ActionToComplete();
    game->RunFor(2.1);
    EXPECT_TRUE(Shown("EndTip"));
    EXPECT_EQ(StoredTu(), 1);
}

TEST_F(Tutorials, StepsStartedByNameOrByANameListAreRefusedWhileOneRuns) {
    Start(kThree);
    TutorialManager* m = Manager();
    m->isPlayingSequence = false;  // a custom run
    m->TriggerTutorial(std::string("Nope"));
    EXPECT_TRUE(game->Logged("Sequence Not Found"));
    EXPECT_TRUE(Showing(kThree).empty());

    // Deliberately not the order of the sequence: seeing Three first and One next shows that the
    // list decides.
    m->cusChecking = {"Three", "One"};
    m->TriggerTutorial(m->cusChecking);
    EXPECT_TRUE(game->Logged("you have stared : Three"));
    EXPECT_EQ(Showing(kThree), std::vector<std::string>{"Three"});
    m->TriggerTutorial(std::string("Two"));
    m->TriggerTutorial(Step("Two"));
    // One refusal comes from the call by name and one from the call by step; both messages name
    // the step that is running, not the one asked for.
    EXPECT_EQ(game->CountLogged("Already a tutorail running Three"), 2);
    EXPECT_EQ(Showing(kThree), std::vector<std::string>{"Three"});

    Step("Three")->ActionToComplete();
    game->RunFor(2.1);
    EXPECT_EQ(Showing(kThree), std::vector<std::string>{"One"}) << "the next name of the custom run";
    Step("One")->ActionToComplete();
    game->RunFor(2.1);
    EXPECT_TRUE(game->Logged("Completed"));
    EXPECT_TRUE(m->customArray.empty());
    // With the list emptied and the index back at 0, the single step started next is not taken for
    // part of the finished run.
    EXPECT_EQ(m->cusIndexSequence, 0);

    // A single step outside the sequence and any custom run marks the tutorial done.
    m->TriggerTutorial(std::string("Two"));
    Step("Two")->ActionToComplete();
    game->RunFor(2.1);
    EXPECT_TRUE(game->Logged("Tutorial Complete Not Sequence "));
    EXPECT_EQ(StoredTu(), 1);
}

TEST_F(Tutorials, TheCustomFlowHooks) {
    Start(kThree);
    ih::Entity* e = game->w().CreateEntity("Hooks");
    auto* custom = e->AddComponent<ironhawk::CustomTutorial>();
    auto* master = e->AddComponent<ironhawk::MasterMiniTutorail>();
    // One frame lets the components just added run their start, which the later check on `act`
    // depends on.
    game->Frame();

    {
        // The expected error covers just the one call in this block; ending with nothing running
        // is reported and goes no further.
        fixtures::ExpectedErrors expected{"No tutorial is running yet"};
        custom->EndTutorail();
    }
    EXPECT_TRUE(game->Logged("No tutorial is running yet"));
    int acted = 0;
    const auto act = ih::Callback<>::Lambda(nullptr, [&] { ++acted; });
    // Set by hand to force the refusal: the callback must not run and no current tutorial may be
    // recorded. Once the flag is cleared, the same call does both.
    custom->runningTutorial = true;
    custom->StartTutorial(Step("One"), act);
    EXPECT_TRUE(game->Logged("Can't start tutorial at this point"));
    EXPECT_EQ(acted, 0);
    EXPECT_FALSE(custom->currentTutorial);
    custom->runningTutorial = false;
    custom->StartTutorial(Step("One"), act);
    EXPECT_EQ(acted, 1);
    EXPECT_EQ(custom->currentTutorial.get(), Step("One"));
    custom->EndTutorail();
    EXPECT_FALSE(custom->currentTutorial);

    EXPECT_EQ(master->act.size(), 0u) << "the start adds the hint and takes it away again";
    master->StartTutorail();
    master->StartTutorail();
    const size_t mark = game->Mark();
    master->act.Invoke();
    // Each StartTutorail adds one more listener, so after two calls a single Invoke logs twice.
    EXPECT_EQ(game->CountLogged("Function Called", mark), 2);
}

}  // namespace
