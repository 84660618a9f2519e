// The hover eagle on real physics: the control panel's commands from both sticks, the
// controller's ramps, engine sound and grounding, the engine switch, the landing check's roof
// rays and perfect park, and the bomb it drops on props and enemies.
#include <gtest/gtest.h>

#include "enemies/mech_enemy_ai.h"
#include "engine/anim/animator.h"
#include "engine/input/input.h"
#include "engine/kits/joystick_axes.h"
#include "fixtures/guard_world.h"
#include "missions/destructable_items.h"
#include "missions/parkdistance.h"
#include "player/control_panel.h"
#include "player/helicopter_controller.h"

namespace guardtest {
namespace {

using ironhawk::ControlPanel;
using ironhawk::HelicopterController;
using ironhawk::parkdistance;
using ironhawk::PressedKeyCode;
using K = ironhawk::PressedKeyCode;

// The scene's Animator refers to this controller by the id "hoverAnim". Both bools are declared so
// that the engine switch test can read them back; Sitting alone drives a transition here.
const char* kHoverAssets = R"({"assets": [
    {"type": "AnimatorController", "id": "hoverAnim", "defaultState": "Fly",
     "parameters": [{"name": "Sitting", "kind": "Bool"}, {"name": "BackToFly", "kind": "Bool"}],
     "states": [{"name": "Fly", "loop": true}, {"name": "Sit"}],
     "transitions": [{"to": "Sit", "conditions": [{"parameter": "Sitting"}]}]}]})";

// Ground, a 10 m tower (roof at 10), a landing pad with its four markers, props and an
// anti-aircraft model near the origin, the eagle at `eagleAt` and its control panel.
std::string HoverScene(const ih::Vec3& eagleAt) {
    // Writes a vector as a JSON array, for splicing the eagle's position into the scene text.
    auto v = [](const ih::Vec3& p) {
        return "[" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + "]";
    };
    // Ids tie the parts together: the controller and the landing check name their panel, rays,
    // markers and bomb by them. The eagle's box is centred at 0.4 and 0.8 high, so its position is
    // the height of its soles. Ground top is at 0, the pad's at 0.2 and the tower's roof at 10,
    // spanning x from -5 to 5. Tests place the eagle 0.01 below such a surface to have contact
    // from the start.
    return R"({"entities": [
      {"name": "Ground", "tag": "roadandfloor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [200, 1, 200]}]},
      {"name": "Tower", "tag": "Buildings", "position": [0, 5, 30], "components": [{"type": "BoxCollider", "size": [10, 10, 10]}]},
      {"name": "Pad", "tag": "Landing", "position": [0, 0.1, -20], "components": [{"type": "BoxCollider", "size": [8, 0.2, 8]}],
        "children": [{"id": "fr", "name": "FR", "position": [3, 0, 3]}, {"id": "fl", "name": "FL", "position": [-3, 0, 3]},
                     {"id": "rr", "name": "RR", "position": [3, 0, -3]}, {"id": "rl", "name": "RL", "position": [-3, 0, -3]}]},
      {"name": "NearProp", "position": [5, 0, 0], "components": [{"type": "BoxCollider", "center": [0, 0.5, 0], "size": [1, 1, 1]},
          {"type": "DestructableItems", "isActive": true, "isAlive": true, "currentHealth": 80}]},
      {"name": "FarProp", "position": [40, 0, 0], "components": [{"type": "BoxCollider", "center": [0, 0.5, 0], "size": [1, 1, 1]},
          {"type": "DestructableItems", "isActive": true, "isAlive": true, "currentHealth": 80}]},
      {"name": "Gun", "position": [-8, 0, 0], "components": [{"type": "BoxCollider", "center": [0, 1, 0], "size": [2, 2, 2]},
          {"type": "MechEnemyAi", "modelType": "antiAircraft", "health": {"totalHealth": 50}}]},
      {"id": "eagle", "name": "Eagle", "tag": "Player", "position": )" +
           v(eagleAt) + R"(, "components": [
          {"type": "BoxCollider", "center": [0, 0.4, 0], "size": [1.6, 0.8, 1.6]},
          {"type": "Rigidbody", "mass": 20, "drag": 1},
          {"type": "AudioSource", "id": "engine"},
          {"type": "Animator", "controller": "hoverAnim"},
          {"type": "HelicopterController", "HelicopterSound": "engine", "ControlPanel": "panel", "HelicopterModel": "eagle",
           "helionoff": "indicator", "eagleAnimator": "eagle", "bomb": "bomb", "upForce": 400, "myMin": -2, "MyMax": 2},
          {"type": "parkdistance", "ray1Point": "rayF", "ray2Point": "rayB", "RayCastRange": 1,
           "parkPointFr": "fr", "parkPointFl": "fl", "parkPointRr": "rr", "parkPointRl": "rl"}],
        "children": [
          {"id": "rayF", "name": "RayF", "position": [0, 0.1, 0.6]},
          {"id": "rayB", "name": "RayB", "position": [0, 0.1, -0.6]},
          {"id": "indicator", "name": "Indicator", "active": false},
          {"id": "bomb", "name": "Bomb", "active": false, "position": [0, -0.6, 0], "components": [
              {"type": "SphereCollider", "radius": 0.3}, {"type": "Rigidbody", "mass": 20},
              {"type": "bombExplosionScript"}]}]},
      {"name": "Panel", "components": [{"type": "ControlPanel", "id": "panel", "js1": "js1", "js2": "js2"}]},
      {"id": "js1", "name": "LeftStick"},
      {"id": "js2", "name": "RightStick"}]})";
}

// Fixture that loads the hover scene with the eagle at a chosen spot and keeps pointers to its
// three main components, null until LoadAt has run.
class Hover : public GuardWorld {
protected:
    void LoadAt(const ih::Vec3& eagleAt) {
        world->AddSystem<ih::Input>();
        std::vector<std::string> errors;
        // The controller asset goes in before Load, as the scene's Animator refers to it by id.
        lib->AddAssets(json::parse(kHoverAssets), "assets/hover.json", errors);
        // A failure here returns from LoadAt but not from the calling test. The message is built
        // just on failure, so front() is not called on an empty list.
        ASSERT_TRUE(errors.empty()) << errors.front();
        Load(HoverScene(eagleAt));
        heli = Find("Eagle")->GetComponent<HelicopterController>();
        panel = Find("Panel")->GetComponent<ControlPanel>();
        park = Find("Eagle")->GetComponent<parkdistance>();
    }
    // Sets all four axes at once, so nothing lingers from an earlier call. The values stand until
    // the next call, which lets a test set them once and then run many steps.
    void Sticks(float h, float v, float h1, float v1) {
        ih::joystick::SetAxis(*world, "Horizontal", h);
        ih::joystick::SetAxis(*world, "Vertical", v);
        ih::joystick::SetAxis(*world, "H1", h1);
        ih::joystick::SetAxis(*world, "V1", v1);
    }
    ih::Rigidbody& body() const { return *heli->HelicopterModel; }
    bool IndicatorShown() const { return Any("Eagle/Indicator")->activeSelf(); }

    HelicopterController* heli = nullptr;
    ControlPanel* panel = nullptr;
    parkdistance* park = nullptr;
};

TEST_F(Hover, TheSticksBecomeTheStepsCommandsPastTheirDeadZones) {
    LoadAt({0, 5, 0});
    struct Case {
        float h, v, h1, v1;
        std::vector<PressedKeyCode> codes;
    };
    // The limits themselves give nothing: 0.6 sideways, 0.5 forward and 0.2 lift yield no command,
    // while 0.61, -0.51 and 0.21 do. Sideways produces a turn and a side command together, and H1
    // at 0.9 produces none. The codes are compared in order: forward or back, turn, side, then
    // speed.
    const Case cases[] = {
        {0.55f, 0.7f, 0, 0, {K::ForwardPressed}},
        {-0.8f, 0, 0, 0, {K::TurnLeftPressed, K::LeftPressed}},
        {0.61f, -0.51f, 0, 0, {K::BackPressed, K::TurnRightPressed, K::RightPressed}},
        {0.6f, 0.5f, 0, 0.2f, {}},
        {0, 0, 0.9f, 0.21f, {K::SpeedUpPressed}},
        {0.7f, 0.9f, 0, -0.3f, {K::ForwardPressed, K::TurnRightPressed, K::RightPressed, K::SpeedDownPressed}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.h << ", " << c.v << " / " << c.h1 << ", " << c.v1);
        Sticks(c.h, c.v, c.h1, c.v1);
        // The step is called directly, so each case is judged on its own without the world moving
        // in between.
        panel->OnPhysicsStep();
        EXPECT_EQ(panel->commands(), c.codes);
        // The raw stick values are kept even inside the dead zones: the fourth case gives no
        // command but still stores 0.6 and 0.5.
        EXPECT_EQ(panel->leftJoystick, ih::Vec3(c.h, c.v, 0));
        EXPECT_EQ(panel->rightJoystick, ih::Vec3(c.h1, c.v1, 0));
    }
}

TEST_F(Hover, InputsRampByOneStepAndReturnToRestWithoutOvershoot) {
    LoadAt({0, 5, 0});
    // Set by hand because a grounded eagle ignores movement and the ramp would stay at 0.
    heli->IsOnGround = false;
    Sticks(0, 1, 0, 0);
    // Ten steps reach 0.2, so one step adds 0.02.
    for (int i = 0; i < 10; ++i) panel->OnPhysicsStep();
    EXPECT_NEAR(heli->hMove.y, 0.2f, 1e-5);
    // Seventy steps in all would add up to 1.4 without the limit.
    for (int i = 0; i < 60; ++i) panel->OnPhysicsStep();
    EXPECT_EQ(heli->hMove.y, 1.0f) << "held within -1..1";
    Sticks(-1, 0, 0, 0);
    // Fifty steps of 0.02 take x from 0 to -1, while y, now released, runs back from 1.
    for (int i = 0; i < 50; ++i) panel->OnPhysicsStep();
    EXPECT_NEAR(heli->hMove.x, -1.0f, 1e-5);
    Sticks(0, 0, 0, 0);
    // Fifty steps cover the distance of 1 on paper; one more absorbs the rounding of repeated 0.02
    // additions.
    for (int i = 0; i < 51; ++i) panel->OnPhysicsStep();
    EXPECT_EQ(heli->hMove.y, 0.0f);
    EXPECT_EQ(heli->hMove.x, 0.0f);
    for (int i = 0; i < 3; ++i) {
        panel->OnPhysicsStep();
        // Compared exactly: a return that stepped past 0 would swing between small positive and
        // negative values from one step to the next.
        EXPECT_EQ(heli->hMove, ih::Vec2(0.0f)) << "a released axis rests at 0";
    }
}

TEST_F(Hover, TheEngineSoundStepsDownToItsIdleAndUpToItsCeiling) {
    LoadAt({0, 5, 0});
    EXPECT_FLOAT_EQ(heli->EngineForceSound(), 30);
    EXPECT_FLOAT_EQ(heli->HelicopterSound->pitch, 0.75f);
    // With an argument EngineForceSound sets the value, without one it reads it. 30.1 is just
    // above the idle of 30, so one more step of 0.2 is still taken, down to 29.9. The next press
    // finds the value no longer above 30 and puts it back to 30.
    heli->EngineForceSound(30.1f);
    heli->OnKeyPressed({K::SpeedDownPressed});
    EXPECT_NEAR(heli->EngineForceSound(), 29.9f, 1e-4) << "it was above 30";
    heli->OnKeyPressed({K::SpeedDownPressed});
    EXPECT_FLOAT_EQ(heli->EngineForceSound(), 30);
    EXPECT_EQ(heli->EngineForce, 0) << "never below 0";
    // Just under the ceiling, so a full step would overshoot and the exact 75 shows the cap.
    heli->EngineForce = 74.9f;
    heli->OnKeyPressed({K::SpeedUpPressed});
    EXPECT_EQ(heli->EngineForce, 75);
    EXPECT_EQ(heli->EngineForceSound(), 75);
    // The pitch does not grow in proportion to the sound: 0.75 at 30 would make 1.875 at 75, but
    // it stops at 1.2.
    EXPECT_FLOAT_EQ(heli->HelicopterSound->pitch, 1.2f);
}

TEST_F(Hover, AGroundedEagleIgnoresMovementButStillClimbs) {
    LoadAt({0, -0.01f, 0});
    Run(0.2);
    ASSERT_TRUE(heli->IsOnGround) << "standing on the road";
    Sticks(-1, 1, 0, 0);
    Run(0.5);
    EXPECT_EQ(heli->hMove, ih::Vec2(0.0f));
    // The commands are still issued on the ground; it is the controller that leaves hMove at 0.
    EXPECT_EQ(panel->commands(), (std::vector<PressedKeyCode>{K::ForwardPressed, K::TurnLeftPressed, K::LeftPressed}));
    heli->EngineForce = 5;
    Sticks(0, 0, 0, 0.2f);  // no speed command at 0.2, but a lift of 0.2 × upForce
    Run(0.1);
    EXPECT_TRUE(panel->commands().empty());
    EXPECT_EQ(heli->EngineForce, 5) << "only a released stick clears the climb";
    // The lift is 0.2 × 400 = 80 N against a weight of about 196 N.
    EXPECT_TRUE(heli->IsOnGround) << "80 N do not lift 20 kg";
    Sticks(0, 0, 0, 0);
    Run(0.1);
    EXPECT_EQ(heli->EngineForce, 0);
    // The full stick gives 400 N, about twice the weight, so the eagle rises.
    Sticks(0, 0, 0, 1);
    Run(1);
    EXPECT_GT(Find("Eagle")->position().y, 0.3f);
    EXPECT_FALSE(heli->IsOnGround) << "off the ground once the contact ends";
    // 0.6 × 400 = 240 N still exceeds the weight, which keeps the eagle off the ground while the
    // forward ramp is measured.
    Sticks(0, 1, 0, 0.6f);
    Run(0.5);
    EXPECT_GT(heli->hMove.y, 0.3f) << "airborne, it moves";
}

TEST_F(Hover, TheEngineSwitchPerchesAndFliesWithTheMatchingAnimation) {
    LoadAt({0, 5, 0});
    ih::Animator* a = Find("Eagle")->GetComponent<ih::Animator>();
    // The flag is static and so outlives a single test's scene; this checks that loading the panel
    // sets it afresh.
    ASSERT_TRUE(ControlPanel::heliEngineOnOff) << "enabling the panel starts in flight";
    EXPECT_FALSE(heli->IsOnGround);
    struct Phase {
        bool flying;
    };
    // Starting in flight, three switches give perched, flying, perched. Going down twice shows
    // that flying again restores everything, and accounts for the two engine-off lines in the log.
    for (Phase p : {Phase{false}, Phase{true}, Phase{false}}) {
        panel->EngineOnOff();
        Frame();
        EXPECT_EQ(ControlPanel::heliEngineOnOff, p.flying);
        EXPECT_EQ(body().isKinematic, !p.flying);
        // Looked up with Any, since the sticks are inactive while the eagle is perched.
        EXPECT_EQ(Any("LeftStick")->activeSelf(), p.flying);
        EXPECT_EQ(Any("RightStick")->activeSelf(), p.flying);
        EXPECT_EQ(a->GetBool("Sitting"), !p.flying);
        EXPECT_EQ(a->GetBool("BackToFly"), p.flying);
        EXPECT_EQ(heli->HelicopterSound->mute, !p.flying);
    }
    EXPECT_EQ(Lines({{"ev", "hover"}, {"engine", false}}).size(), 2u);
}

TEST_F(Hover, TheRoofRaysApproveOnlyABuildingRoofJustBelowBothOfThem) {
    LoadAt({0, 9.99f, 30});  // on the tower's roof
    Run(0.2);
    EXPECT_TRUE(park->dontdestroy);
    EXPECT_TRUE(IndicatorShown());
    EXPECT_NEAR(park->hit1.distance, 0.1f, 0.02f) << "the feet rays start 0.1 above the soles";
    EXPECT_TRUE(heli->IsOnGround) << "a building contact counts once the rays approve";

    ih::Entity* eagle = Find("Eagle");
    struct Case {
        ih::Vec3 at;
        float yaw;
        bool onRoof;
    };
    // The rays start at z 0.6 and -0.6 on the eagle. Turned by 90 degrees at x 5.2 they lie at x
    // 5.8 and 4.6, one past the roof's edge at 5 and one above it, so the previous answer must
    // stand, whether true or false. At 10.5 the roof is 0.6 below the rays: within their range of
    // 1, yet too far to approve. The cases depend on their order, as each starts from the state
    // the one before it left.
    const Case cases[] = {
        {{0, 10.5f, 30}, 0, false},   // lifted: both rays 0.6 above
        {{0, 9.99f, 30}, 0, true},    // back down
        {{5.2f, 9.99f, 30}, 90, true},   // one ray over the edge, one on the roof: unchanged
        {{0, 10.5f, 30}, 0, false},
        {{5.2f, 9.99f, 30}, 90, false},  // unchanged the other way too
        {{0, -0.01f, 0}, 0, false},   // the road is no roof
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << ", " << c.at.y << ", " << c.at.z);
        eagle->SetPositionAndRotation(c.at, ih::EulerToQuat({0, c.yaw, 0}));
        // Speed gathered in the previous case would otherwise carry the eagle away from its new
        // spot.
        body().SetVelocity(ih::Vec3(0.0f));
        Run(0.1);
        EXPECT_EQ(park->dontdestroy, c.onRoof);
        EXPECT_EQ(IndicatorShown(), c.onRoof);
    }
    // Approval is gained twice, on loading and in the second case; the cases where it is unchanged
    // add no line.
    EXPECT_EQ(Lines({{"ev", "landing"}, {"roof", true}}).size(), 2u);
}

TEST_F(Hover, RestingOnTheLandingPadWithinRangeOfEveryMarkerIsAPerfectPark) {
    // The pad's top is at 0.2, so the eagle touches it at once. Each marker is 3 units off along x
    // and z, a distance of √18 or about 4.24.
    LoadAt({0, 0.19f, -20});
    EXPECT_TRUE(RunUntil(0.5, [&] { return park->inperfection; }));
    const double parked = Lines({{"ev", "park"}, {"perfect", true}}).at(0)["t"].get<double>();
    EXPECT_NEAR(parked, 0.2 + 0.02, 0.04) << "0.2 s after touching the pad";
    EXPECT_EQ(park->onetime, 1);
    EXPECT_EQ(park->oneetime, 1);
    EXPECT_NEAR(park->distanceFr, std::sqrt(18.0f), 0.3f);

    // A single marker out of range is enough to end the perfect park and set both counters back to
    // 0; the other three stay where they were.
    Find("Pad/FR")->SetPosition({0, 0.2f, 13});  // 33 away from the eagle
    Frame();
    Frame();
    EXPECT_FALSE(park->inperfection);
    EXPECT_EQ(park->onetime, 0);
    EXPECT_EQ(park->oneetime, 0);
}

TEST_F(Hover, ABombFallsAndHurtsThePropsAndEnemiesWithinItsRadiusOnly) {
    // The bomb hangs 0.6 below the eagle and so falls from about 5.4, with NearProp 5 and Gun 8
    // units to the side.
    LoadAt({0, 6, 0});
    heli->DropBomb();
    EXPECT_EQ(Lines({{"ev", "bomb"}}).size(), 1u);
    EXPECT_TRUE(RunUntil(3, [&] { return !Lines({{"ev", "explosion"}}).empty(); }));
    auto* near = Find("NearProp")->GetComponent<ironhawk::DestructableItems>();
    auto* far = Find("FarProp")->GetComponent<ironhawk::DestructableItems>();
    EXPECT_FALSE(near->isAlive);
    EXPECT_TRUE(near->isDestructed);
    // 80 - 100 = -20: the health is not held at 0, so the full damage of one hit can be read from
    // it.
    EXPECT_FLOAT_EQ(near->currentHealth, -20);
    EXPECT_TRUE(far->isAlive);
    EXPECT_FLOAT_EQ(far->currentHealth, 80);
    // Its total health of 50 is less than the 100 of one hit.
    EXPECT_TRUE(Find("Gun")->GetComponent<ironhawk::MechEnemyAi>()->dead());
    // What fell was therefore not the eagle's own Bomb child, which would be gone if it had been
    // used up.
    EXPECT_TRUE(Any("Eagle/Bomb")) << "the hanging bomb is still there for the next drop";
}

}  // namespace
}  // namespace guardtest
