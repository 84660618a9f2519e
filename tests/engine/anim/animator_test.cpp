/*
 * Checks the animator's state machine by setting parameters between frames, running whole frames
 * of 1/60 s and reading the current state back. Graph transitions are decided by the animation
 * pass inside a frame, while Play and CrossFade show their effect at once. Frame counts stop a few
 * frames short of or past an expected moment, so rounding in the summed time does not decide a
 * result. Log captures are created before the calls whose warnings they count.
 */
#include "anim_test_util.h"

using namespace ih;
using namespace animtest;

namespace {

// A soldier-like machine used by most tests.
constexpr const char* kSoldier = R"(
    "defaultState": "Idle",
    "parameters": [{"name": "walk", "kind": "Bool"}, {"name": "hit", "kind": "Trigger"},
                   {"name": "speed", "kind": "Float"}, {"name": "ammo", "kind": "Int", "default": 3}],
    "states": [{"name": "Idle", "length": 2, "loop": true}, {"name": "Walk", "clip": "walk", "length": 1, "loop": true},
               {"name": "Hit", "length": 0.5}, {"name": "Run", "length": 1, "loop": true}],
    "transitions": [
        {"from": "any", "to": "Hit", "duration": 0, "conditions": [{"parameter": "hit", "mode": "If"}]},
        {"from": "Hit", "to": "Idle", "hasExitTime": true, "exitTime": 1, "duration": 0},
        {"from": "Idle", "to": "Walk", "duration": 0.25, "conditions": [{"parameter": "walk", "mode": "If"}]},
        {"from": "Walk", "to": "Idle", "duration": 0, "conditions": [{"parameter": "walk", "mode": "IfNot"}]}])";

// Two states that a trigger flips between, so a trigger left set would flip back.
constexpr const char* kToggle = R"(
    "parameters": [{"name": "t", "kind": "Trigger"}, {"name": "jump", "kind": "Trigger"},
                   {"name": "stay", "kind": "Bool", "default": true}],
    "states": [{"name": "A", "loop": true}, {"name": "B", "loop": true}, {"name": "J"}],
    "transitions": [
        {"from": "A", "to": "B", "duration": 0, "conditions": [{"parameter": "t", "mode": "If"}]},
        {"from": "B", "to": "A", "duration": 0, "conditions": [{"parameter": "t", "mode": "If"}]},
        {"from": "B", "to": "A", "duration": 0, "conditions": [{"parameter": "stay", "mode": "IfNot"}]},
        {"from": "A", "to": "J", "duration": 0, "conditions": [{"parameter": "jump", "mode": "If"}]}])";

// Makes an owned string, so the text stays valid whatever the animator does next. During a blend
// this is still the source state, not the target.
std::string StateOf(Animator* a) {
    return std::string(a->CurrentState().name);
}

using AnimatorTest = AnimWorld;

// A trigger is used up by the transition it fires, and dropped by a pass in which it fires
// nothing. Both are seen through a machine where a leftover trigger would cause another change of
// state.
TEST_F(AnimatorTest, TriggerFiresOneTransitionAndIsConsumed) {
    Animator* a = MakeAnimator(AddController("toggle", kToggle));
    // The controller names no default state, so the first one listed is current, even before a
    // frame has run.
    EXPECT_EQ(StateOf(a), "A");
    a->SetTrigger("t");
    Frames(world, 1);
    EXPECT_EQ(StateOf(a), "B");
    Frames(world, 1);
    EXPECT_EQ(StateOf(a), "B") << "the consumed trigger must not flip it back";

    // A trigger that no transition of the current state uses is dropped after one pass.
    a->SetTrigger("jump");
    // Only A has a transition on "jump" and the machine is in B, so this pass finds no use for the
    // trigger.
    Frames(world, 1);
    EXPECT_EQ(StateOf(a), "B");
    // Brings the machine back to A without touching "t". From A a "jump" that was still set would
    // lead on to J, and the three frames below give it time to do so.
    a->SetBool("stay", false);
    Frames(world, 1);
    EXPECT_EQ(StateOf(a), "A");
    Frames(world, 3);
    EXPECT_EQ(StateOf(a), "A") << "the jump trigger of an earlier frame fired late";
}

// Hit is entered by a trigger from any state and left by exit time alone. At 0.5 s it lasts 30
// frames.
TEST_F(AnimatorTest, AnyTransitionDoesNotReenterItsStateAndExitTimeLeaves) {
    Animator* a = MakeAnimator(AddController("soldier", kSoldier));
    a->SetTrigger("hit");
    Frames(world, 1);
    EXPECT_EQ(StateOf(a), "Hit");
    // The frame that takes the transition adds none of its own time to the new state, so the later
    // frames count from zero.
    EXPECT_FLOAT_EQ(a->CurrentState().normalizedTime, 0);
    Frames(world, 14);
    a->SetTrigger("hit");  // "any" does not re-enter the state it leads to
    Frames(world, 14);
    EXPECT_EQ(StateOf(a), "Hit");
    // 28 frames are 0.467 s, or 0.933 of the length. Had the second trigger restarted Hit halfway,
    // this would read about 0.45.
    EXPECT_NEAR(a->CurrentState().normalizedTime, 28 * kFrame / 0.5f, 1e-4);
    Frames(world, 3);  // past its length: the exit-time transition leaves
    EXPECT_EQ(StateOf(a), "Idle");
}

// An exit time below 1 on a looping state comes round again in each loop, at 0.5, 1.5 and so on.
// The transition needs the crossing of such a point and its condition in the same pass.
TEST_F(AnimatorTest, LoopingExitTimeBelowOneIsReachedOncePerLoop) {
    Animator* a = MakeAnimator(AddController("loop", R"(
        "parameters": [{"name": "go", "kind": "Bool"}],
        "states": [{"name": "L", "length": 1, "loop": true}, {"name": "M"}],
        "transitions": [{"from": "L", "to": "M", "hasExitTime": true, "exitTime": 0.5, "duration": 0,
                         "conditions": [{"parameter": "go", "mode": "If"}]}])"));
    Frames(world, 42);  // 0.7 of the first loop: its 0.5 has passed
    // Set after the first crossing, the condition has to wait for the next one near frame 90.
    // Frame 87 is still in L and frame 92 is past it.
    a->SetBool("go", true);
    Frames(world, 45);  // 1.47
    EXPECT_EQ(StateOf(a), "L");
    Frames(world, 5);  // 1.53: crossed 1.5
    EXPECT_EQ(StateOf(a), "M");
}

// One row of the condition table: a parameter of the given kind is set to the value and tested
// once against the threshold, and the last field says whether A must give way to B.
struct CondCase {
    // Becomes part of the gtest name, so it must be unique in the table and use only letters,
    // digits and underscores.
    const char* name;
    const char* kind;
    const char* mode;
    // Written into the JSON with std::to_string, so an Int row's 3 arrives as 3.000000 and must
    // still equal the integer 3.
    float threshold;
    float value;  // bools: 0 or 1
    bool fires;
};

// Joins the world fixture with the table, so each row runs in a world and library of its own and
// the asset id "c" can be reused.
class Conditions : public AnimWorld, public ::testing::WithParamInterface<CondCase> {};

TEST_P(Conditions, DecideTheTransition) {
    const CondCase& c = GetParam();
    Animator* a = MakeAnimator(AddController(
        "c", std::string(R"("parameters": [{"name": "p", "kind": ")") + c.kind +
                 R"("}], "states": [{"name": "A", "loop": true}, {"name": "B"}],
        "transitions": [{"from": "A", "to": "B", "duration": 0, "conditions": [{"parameter": "p", "mode": ")" +
                 c.mode + R"(", "threshold": )" + std::to_string(c.threshold) + "}]}]"));
    const std::string kind = c.kind;
    // The setter has to match the declared kind: a set of the wrong kind is ignored with a
    // warning, which would leave the parameter at its default and test nothing.
    if (kind == "Bool")
        a->SetBool("p", c.value != 0);
    else if (kind == "Int")
        a->SetInteger("p", int32_t(c.value));
    else
        a->SetFloat("p", c.value);
    // One frame is enough, because a transition of duration 0 completes in the pass that takes it.
    Frames(world, 1);
    EXPECT_EQ(StateOf(a), c.fires ? "B" : "A");
}

// Rows come in firing and non-firing pairs where a mode could be read backwards. The threshold row
// pins Greater as strict: 0.5 against 0.5 does not fire. The Int values are small whole numbers,
// so their trip through float is exact.
INSTANTIATE_TEST_SUITE_P(
    Table, Conditions,
    ::testing::Values(CondCase{"BoolIfTrue", "Bool", "If", 0, 1, true},
                      CondCase{"BoolIfFalse", "Bool", "If", 0, 0, false},
                      CondCase{"BoolIfNotFalse", "Bool", "IfNot", 0, 0, true},
                      CondCase{"BoolIfNotTrue", "Bool", "IfNot", 0, 1, false},
                      CondCase{"FloatGreater", "Float", "Greater", 0.5f, 0.6f, true},
                      CondCase{"FloatGreaterAtThreshold", "Float", "Greater", 0.5f, 0.5f, false},
                      CondCase{"FloatLess", "Float", "Less", 0.5f, 0.4f, true},
                      CondCase{"FloatLessAbove", "Float", "Less", 0.5f, 0.7f, false},
                      CondCase{"IntEquals", "Int", "Equals", 3, 3, true},
                      CondCase{"IntEqualsOther", "Int", "Equals", 3, 2, false},
                      CondCase{"IntNotEqual", "Int", "NotEqual", 3, 2, true},
                      CondCase{"IntGreater", "Int", "Greater", 2, 3, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnimatorTest, AllConditionsOfATransitionMustHold) {
    Animator* a = MakeAnimator(AddController("and", R"(
        "parameters": [{"name": "walk", "kind": "Bool"}, {"name": "speed", "kind": "Float"}],
        "states": [{"name": "A", "loop": true}, {"name": "B"}],
        "transitions": [{"from": "A", "to": "B", "duration": 0, "conditions": [
            {"parameter": "walk", "mode": "If"}, {"parameter": "speed", "mode": "Greater", "threshold": 0.5}]}])"));
    a->SetBool("walk", true);
    // The speed is still 0 and fails its test against 0.5. Unlike a trigger, the bool survives
    // these passes, so setting the speed later completes the pair.
    Frames(world, 2);
    EXPECT_EQ(StateOf(a), "A");
    a->SetFloat("speed", 0.6f);
    EXPECT_FLOAT_EQ(a->GetFloat("speed"), 0.6f);
    Frames(world, 1);
    EXPECT_EQ(StateOf(a), "B");
}

// A fade's duration is a fraction of the source state's length, not seconds. Half of Idle's 2 s is
// 1 s, so the blend takes 60 frames: 30 are half of it and 61 are past its end.
TEST_F(AnimatorTest, CrossFadeByNameBlendsOverTheSourceLength) {
    Animator* a = MakeAnimator(AddController("soldier", kSoldier));
    a->CrossFade("Run", 0.5f);  // half of Idle's 2 s
    // The fade begins inside the call, with no frame needed; the source stays current and the
    // target is reported as next.
    EXPECT_TRUE(a->IsInTransition());
    EXPECT_EQ(StateOf(a), "Idle");
    EXPECT_EQ(a->NextState().name, "Run");
    Frames(world, 30);
    EXPECT_TRUE(a->IsInTransition());
    // The tolerance is a little over one frame of this blend, which is 1/60 or 0.017.
    EXPECT_NEAR(a->TransitionProgress(), 0.5f, 0.02f);
    Frames(world, 31);
    EXPECT_FALSE(a->IsInTransition());
    EXPECT_TRUE(a->CurrentState().IsName("Run"));
    // Run lasts 1 s, so 61 frames give 1.017. Normalized time is not wrapped for a looping state;
    // it goes on counting loops.
    EXPECT_NEAR(a->CurrentState().normalizedTime, 61 * kFrame, 1e-3)
        << "the target plays during the blend";

    // Play switches without a blend, and its second argument is the normalized time to start from.
    a->Play("Walk", 0.5f);
    EXPECT_FALSE(a->IsInTransition());
    EXPECT_EQ(a->CurrentState().clip, "walk");
    EXPECT_FLOAT_EQ(a->CurrentState().normalizedTime, 0.5f);

    // A graph transition with a duration blends too: Walk -> Idle is at once, Idle -> Walk
    // takes a quarter of Idle.
    a->SetBool("walk", false);
    Frames(world, 1);
    EXPECT_EQ(StateOf(a), "Idle");
    a->SetBool("walk", true);
    Frames(world, 1);
    EXPECT_TRUE(a->IsInTransition());
    // A quarter of Idle's 2 s is 0.5 s or 30 frames, so 31 more frames end the blend.
    Frames(world, 31);
    EXPECT_EQ(StateOf(a), "Walk");
    EXPECT_FALSE(a->IsInTransition());
}

// Bad names and wrong kinds are reported and otherwise ignored. The warning is kept per animator
// and name, so two animators on one controller each log their own, told apart by the entity name
// at the head of the line.
TEST_F(AnimatorTest, UnknownNamesWarnOncePerAnimatorAndChangeNothing) {
    LogCapture log;
    AnimatorController* c = AddController("soldier", kSoldier);
    Animator* a = MakeAnimator(c, "A");
    Animator* b = MakeAnimator(c, "B");
    const std::string nope = "nope";
    // The name arrives as a literal, a string and a string_view, through two setters and a getter,
    // and must still be counted as one unknown parameter. The getter answers false for it.
    a->SetBool("nope", true);
    a->SetBool(nope, true);
    a->SetTrigger(std::string_view(nope));
    EXPECT_FALSE(a->GetBool("nope"));
    a->SetFloat("walk", 2);  // wrong kind
    a->SetFloat("walk", 3);
    // Play and CrossFade share one warning for a missing state, so the two calls log a single
    // line.
    a->CrossFade("Nowhere", 0.2f);
    a->Play("Nowhere");
    b->SetBool("nope", true);
    Frames(world, 1);

    EXPECT_EQ(log.Count("A:Animator: no parameter \"nope\""), 1);
    EXPECT_EQ(log.Count("B:Animator: no parameter \"nope\""), 1);
    EXPECT_EQ(log.Count("not a float parameter: \"walk\""), 1);
    EXPECT_EQ(log.Count("no state \"Nowhere\""), 1);
    EXPECT_EQ(StateOf(a), "Idle");
    EXPECT_FALSE(a->IsInTransition());
    // The refused float sets must not have turned into true on this Bool parameter.
    EXPECT_FALSE(a->GetBool("walk"));
    EXPECT_EQ(a->GetInteger("ammo"), 3) << "defaults stand";
}

// Adding such a controller succeeds; its faulty transitions are reported later, by index in JSON
// order. The errors belong to the controller, so two animators sharing it still produce one line
// each.
TEST_F(AnimatorTest, ControllerErrorsAreLoggedOnceAndOtherTransitionsWork) {
    LogCapture log;
    AnimatorController* c = AddController("broken", R"(
        "parameters": [{"name": "go", "kind": "Bool"}, {"name": "f", "kind": "Float"}],
        "states": [{"name": "A", "loop": true}, {"name": "B"}],
        "transitions": [
            {"from": "A", "to": "Ghost", "conditions": [{"parameter": "go", "mode": "If"}]},
            {"from": "A", "to": "B", "conditions": [{"parameter": "f", "mode": "If"}]},
            {"from": "A", "to": "B", "conditions": [{"parameter": "missing", "mode": "If"}]},
            {"from": "A", "to": "B", "duration": 0, "conditions": [{"parameter": "go", "mode": "If"}]}])");
    Animator* a = MakeAnimator(c, "A");
    Animator* b = MakeAnimator(c, "B");
    a->SetBool("go", true);
    // Even with "f" at 1, the If condition on a Float must not move b, and its "go" is unset, so
    // it stays in A. The first animator reaches B through the last transition, which is sound.
    b->SetFloat("f", 1);
    Frames(world, 1);
    EXPECT_EQ(StateOf(a), "B");
    EXPECT_EQ(StateOf(b), "A");
    EXPECT_EQ(log.Count("transition 0 (A -> Ghost) names an unknown state"), 1);
    EXPECT_EQ(log.Count("transition 1 cannot test parameter \"f\""), 1);
    EXPECT_EQ(log.Count("transition 2 tests unknown parameter \"missing\""), 1);
}

// After editing a controller in place, Invalidate makes its animators bind to it again. That
// happens at their next use, without a frame: the new parameter can be set straight away.
TEST_F(AnimatorTest, EditedControllerRebindsItsAnimators) {
    LogCapture log;
    AnimatorController* c = AddController("soldier", kSoldier);
    Animator* a = MakeAnimator(c);
    // Moves off the default state first, so that the later check can tell a restart from a state
    // that was kept.
    a->Play("Walk");
    // Only the name is filled in; SetBool accepts the parameter, so its default kind is Bool.
    AnimatorParameter run;
    run.name = "run";
    c->parameters.push_back(run);
    c->Invalidate();
    a->SetBool("run", true);
    EXPECT_TRUE(a->GetBool("run"));
    EXPECT_EQ(StateOf(a), "Idle") << "a rebound animator starts at the default state";
    EXPECT_EQ(log.Count("no parameter"), 0);
}

TEST_F(AnimatorTest, LoadsFromSceneTextAndSpeedScalesTime) {
    AddController("soldier", kSoldier);
    std::vector<std::string> errors;
    ASSERT_TRUE(InstantiateScene(world, lib, json::parse(R"({"entities": [{"name": "Soldier",
        "components": [{"type": "Animator", "controller": "soldier", "speed": 2, "applyRootMotion": true}]}]})"),
                                 "scenes/s.json", errors))
        << errors[0];
    auto* a = world.Find("Soldier")->GetComponent<Animator>();
    EXPECT_TRUE(a->applyRootMotion);
    Frames(world, 30);
    // Speed 2 turns 30 frames, or 0.5 s, into 1 s of Idle's 2 s: a normalized time of 0.5.
    EXPECT_NEAR(a->CurrentState().normalizedTime, 2 * 30 * kFrame / 2, 1e-3);

    errors.clear();
    // Loading fails but does not stop at the first fault. Both are listed in document order, each
    // with the file and the path to the value. The transition lacks its "from" and "to", yet that
    // adds no third error here.
    EXPECT_FALSE(
        lib.AddAssets(json::parse(R"({"assets": [{"type": "AnimatorController", "id": "bad",
        "parameters": [{"name": "x", "kind": "Boolean"}], "transitions": [{"conditions": [{"mode": "If", "threshold": "1"}]}]}]})"),
                      "assets/bad.json", errors));
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0],
              "assets/bad.json: /assets/0/parameters/0/kind: expected one of Bool, Int, Float, "
              "Trigger, found \"Boolean\"");
    EXPECT_EQ(errors[1],
              "assets/bad.json: /assets/0/transitions/0/conditions/0/threshold: expected finite "
              "number, found string");
}

// Triggers are dropped by a pass, not by the passing of frames. Without an animation system, or
// while the animator is disabled, no pass visits it and the trigger waits.
TEST_F(AnimatorTest, DisabledAnimatorHoldsItsTriggerUntilAPassSeesIt) {
    World w;  // no animation system yet
    Animator* a = w.CreateEntity("S")->AddComponent<Animator>();
    a->controller = AddController("soldier", kSoldier);
    a->SetTrigger("hit");
    Frames(w, 2);
    EXPECT_EQ(StateOf(a), "Idle");
    // Has to come before the install, which would otherwise take in the animator and let the first
    // frame consume the trigger.
    a->SetEnabled(false);
    InstallAnimation(w);  // takes in animators enabled before it existed (none enabled now)
    Frames(w, 2);
    EXPECT_EQ(StateOf(a), "Idle");
    // Enabling adds the animator to the system that now exists, and the first pass finds the
    // trigger set before four frames of waiting.
    a->SetEnabled(true);
    Frames(w, 1);
    EXPECT_EQ(StateOf(a), "Hit");

    // The other order: this animator is enabled when the system is installed, so it is picked up
    // then, with its trigger still set.
    World w2;
    Animator* b = w2.CreateEntity("S")->AddComponent<Animator>();
    b->controller = a->controller;
    b->SetTrigger("hit");
    InstallAnimation(w2);
    Frames(w2, 1);
    EXPECT_EQ(StateOf(b), "Hit");
}

// Sets hand goals in the IK hook; fires "hit" from its per-frame hook when asked.
class HandIK : public Component {
    IH_OBJECT(HandIK, Component)
public:
    static void Describe(TypeBuilder<HandIK>&) {}
    bool use = true, fire = false;
    int calls = 0;
    std::vector<std::string> statesSeen;
    void OnFrame() override {
        if (fire) GetComponent<Animator>()->SetTrigger("hit");
        // Cleared after use, so one request gives one trigger and not one in each frame.
        fire = false;
    }
    void OnIK() override {
        ++calls;
        auto* a = GetComponent<Animator>();
        // Recorded before the early return, so calls and states are still counted in frames that
        // set no goals.
        statesSeen.emplace_back(a->CurrentState().name);
        if (!use) return;
        // The frame number is put into the goals, so a reader can tell which frame wrote them.
        const float f = float(world().time().frameCount);
        a->SetIKPosition(AvatarIKGoal::LeftHand, Vec3(f, 1, 2));
        a->SetIKPositionWeight(AvatarIKGoal::LeftHand, 1);
        a->SetIKRotation(AvatarIKGoal::RightHand, EulerToQuat({0, 90, 0}));
        a->SetIKRotationWeight(AvatarIKGoal::RightHand, 0.5f);
        a->SetLookAtPosition(Vec3(0, 2, f));
        a->SetLookAtWeight(3);  // clamped
    }
};

// Within a frame the order is per-frame hook, animation pass, IK hook. That is why a trigger fired
// in the third frame already shows as Hit in that frame's IK call.
TEST_F(AnimatorTest, IKHookRunsOncePerFrameAfterThePassAndItsGoalsStay) {
    Entity* e = world.CreateEntity("Soldier");
    auto* a = e->AddComponent<Animator>();
    a->controller = AddController("soldier", kSoldier);
    auto* ik = e->AddComponent<HandIK>();
    Frames(world, 2);
    ik->fire = true;  // set in this frame's per-frame hook; the pass and the IK hook see it
    Frames(world, 1);
    EXPECT_EQ(ik->calls, 3);
    EXPECT_EQ(ik->statesSeen, (std::vector<std::string>{"Idle", "Idle", "Hit"}));

    // Between frames the renderer reads what the last IK hook set.
    EXPECT_EQ(a->GetIKPosition(AvatarIKGoal::LeftHand), Vec3(3, 1, 2));
    EXPECT_FLOAT_EQ(a->GetIKPositionWeight(AvatarIKGoal::LeftHand), 1);
    EXPECT_FLOAT_EQ(a->GetIKRotationWeight(AvatarIKGoal::RightHand), 0.5f);
    EXPECT_NEAR(QuatToEuler(a->GetIKRotation(AvatarIKGoal::RightHand)).y, 90, 1e-3);
    // No hook touched this goal, so its weight is zero.
    EXPECT_FLOAT_EQ(a->GetIKPositionWeight(AvatarIKGoal::RightFoot), 0);
    EXPECT_EQ(a->GetLookAtPosition(), Vec3(0, 2, 3));
    EXPECT_FLOAT_EQ(a->GetLookAtWeight(), 1);

    ik->use = false;  // goals are per frame: not set again, they weigh nothing
    Frames(world, 1);
    EXPECT_EQ(ik->calls, 4);
    // Weights are cleared for each frame before the hook runs, so a component that stops setting a
    // goal lets go of it without an explicit reset.
    EXPECT_FLOAT_EQ(a->GetIKPositionWeight(AvatarIKGoal::LeftHand), 0);
    EXPECT_FLOAT_EQ(a->GetLookAtWeight(), 0);

    LogCapture log;
    // An index outside the goals and a NaN position are both refused with a warning. The position
    // still reads as frame 3 left it, which also shows that the frame without goals cleared the
    // weight but kept the position.
    a->SetIKPosition(AvatarIKGoal(7), Vec3(1));
    a->SetIKPosition(AvatarIKGoal::LeftHand, Vec3(NAN, 0, 0));
    EXPECT_EQ(a->GetIKPosition(AvatarIKGoal::LeftHand), Vec3(3, 1, 2));
    EXPECT_EQ(log.Count("no such IK goal"), 1);
    EXPECT_EQ(log.Count("non-finite IK position ignored"), 1);
}

}  // namespace
