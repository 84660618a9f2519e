// The eagle's flight model: throttle and boost, attitude limits, altitude limits, damage and
// the death that fails the level once.
#include "player_world.h"

#include "base/clamp_angle.h"
#include "engine/kits/joystick_axes.h"
#include "engine/render/model_renderer.h"
#include "player/event_manager_tamsel.h"

namespace playertest {
namespace {

TEST(ClampAngle, BringsEngineAnglesIntoSignedRanges) {
    struct Case {
        float angle, min, max, want;
    };
    // Angles are first brought into -180..180, then limited: 350 becomes -10 and stays, 200
    // becomes -160 and is raised to -30, and -300 becomes 60, inside 10..80. 180 ends at the upper
    // limit, so it counts as positive.
    for (const Case c : {Case{350, -30, 30, -10}, Case{40, -30, 30, 30}, Case{200, -30, 30, -30},
                         Case{10, -30, 30, 10}, Case{330, -30, 30, -30}, Case{180, -30, 30, 30},
                         Case{5, 10, 80, 10}, Case{100, 10, 80, 80}, Case{-300, 10, 80, 60},
                         Case{45, 0, 90, 45}}) {
        SCOPED_TRACE(testing::Message() << c.angle << " in " << c.min << ".." << c.max);
        EXPECT_FLOAT_EQ(ironhawk::ClampAngle(c.angle, c.min, c.max), c.want);
    }
}

class JetTest : public PlayerWorld {
protected:
    // Loads the level and runs one frame, so the tests start from a jet that has been through an
    // update.
    void Fly() {
        LoadWithTutorial(true);
        Frame();
    }
    // Limits of -180 and 180 cut nothing off; the call merely turns an engine angle such as 350
    // into -10.
    float Pitch() const { return ironhawk::ClampAngle(eagle().localEulerAngles().x, -180, 180); }
    float Roll() const { return ironhawk::ClampAngle(eagle().localEulerAngles().z, -180, 180); }
};

TEST_F(JetTest, BoostDoublesTheThrottleWhileItsReserveLastsThenRefills) {
    Fly();
    auto* model = eagle().AddComponent<ih::ModelRenderer>();  // its wings beat while boosting
    jet().sld->SetValue(1);
    Frame();
    EXPECT_EQ(model->state, "Fly");
    // A small reserve, so that the boost runs out within the test.
    jet().boostPower = 0.5f;
    jet().OnBoostDown();
    Frame();
    EXPECT_EQ(jet().movementFactor, 2);
    EXPECT_EQ(model->state, "Flap");
    while (jet().boostPower > 0) Frame();
    // One more frame lets the throttle be worked out again with the reserve already empty.
    Frame();
    EXPECT_EQ(jet().movementFactor, 1) << "reserve gone: the slider's throttle although held";
    EXPECT_EQ(jet().boostPower <= 0, true);
    // The button is let go before the refill is measured; from about 0, two seconds bring the
    // reserve to 2.
    jet().OnBoostUp();
    EXPECT_EQ(Logged("JetController: Boost Button Pressed"), 1u);
    Run(2);
    EXPECT_NEAR(jet().boostPower, 2, 0.05) << "refills one second a second";
    // 2 + 25 would be 27, so the refill must have stopped at 20; the bound of 20.1 allows for the
    // last frame's step.
    Run(25);
    EXPECT_GE(jet().boostPower, 20.0f);
    EXPECT_LT(jet().boostPower, 20.1f);
}

TEST_F(JetTest, ThrustPushesAlongTheHeadingAndIsWeakerInAHardTurn) {
    Fly();
    jet().sld->SetValue(1);
    Run(2);
    const ih::Vec3 v = eagle().GetComponent<ih::Rigidbody>()->velocity();
    EXPECT_GT(glm::dot(v, eagle().forward()), 5.0f);

    // The same throttle in a full turn and at 0.4: the turn flies slower.
    auto speedAfter = [&](float steer) {
        // The world is rebuilt for each run so that both start from rest. The eagle and jet are
        // fetched anew afterwards, as the old ones went with their world.
        TearDown();
        SetUp();
        Fly();
        jet().sld->SetValue(1);
        ih::joystick::SetAxis(*world, "Horizontal", steer);
        Run(1);
        return glm::length(eagle().GetComponent<ih::Rigidbody>()->velocity());
    };
    const float full = speedAfter(1), gentle = speedAfter(0.4f);
    EXPECT_LT(full, gentle * 0.8f);
}

TEST_F(JetTest, PitchAndRollStayWithinThirtyDegreesAndTheStickReleasedLevelsOut) {
    Fly();
    ih::joystick::SetAxis(*world, "Vertical", 1);
    ih::joystick::SetAxis(*world, "Horizontal", 1);
    Run(3);
    // The magnitude is compared, so the test does not depend on which way the stick tilts the
    // eagle.
    EXPECT_NEAR(std::abs(Pitch()), 30, 0.01);
    EXPECT_NEAR(std::abs(Roll()), 30, 0.01);
    // A tiny stick is still a stick: no levelling.
    ih::joystick::SetAxis(*world, "Vertical", 0.001f);
    ih::joystick::SetAxis(*world, "Horizontal", 0);
    // Time enough for levelling to show if 0.001 were treated as released: the pitch would fall
    // well below 25.
    Run(2);
    EXPECT_GT(std::abs(Pitch()), 25);
    ih::joystick::SetAxis(*world, "Vertical", 0);
    Run(3);
    EXPECT_NEAR(Pitch(), 0, 0.5);
    EXPECT_NEAR(Roll(), 0, 0.5);
}

TEST_F(JetTest, HeightIsHeldBetweenEightAndThreeHundredTen) {
    Fly();
    for (const float start : {500.0f, 2.0f}) {
        eagle().SetPosition({4, start, 9});
        Frame();
        EXPECT_FLOAT_EQ(eagle().position().y, start > 100 ? 310.0f : 8.0f);
        // The limit acts on the height and leaves x where it was put.
        EXPECT_FLOAT_EQ(eagle().position().x, 4);
    }
}

TEST_F(JetTest, TheHitThatEndsTheEagleFailsTheLevelOnceAndLaterHitsAreIgnored) {
    Fly();
    ironhawk::EventManagerTamsel* events = ironhawk::EventManagerTamsel::Find(*world);
    ASSERT_NE(events, nullptr);
    std::vector<float> got;
    // The lambda writes to the local `got`, so it must not be called once this test has ended.
    events->genericHealthReducedEvent.Add(ih::Callback<float>::Lambda(nullptr, [&](float v) { got.push_back(v); }));
    // Exactly one hit's worth, so the first message brings the health to 0.
    jet().currentHealh = 5;
    // Raised beforehand, so that the slider's fall to 0 at the death can be seen.
    jet().sld->SetValue(1);
    world->SendMessage(&eagle(), "ApplyDamage", int32_t(5));
    EXPECT_EQ(jet().currentHealh, 0);
    EXPECT_EQ(Logged("Fail"), 1u);
    EXPECT_EQ(jet().sld->value(), 0);
    world->SendMessage(&eagle(), "ApplyDamage", int32_t(5));
    EXPECT_EQ(jet().currentHealh, -5) << "a hit at exactly 0 still lands";
    world->SendMessage(&eagle(), "ApplyDamage", int32_t(5));
    EXPECT_EQ(jet().currentHealh, -5) << "below 0 hits are ignored";
    EXPECT_EQ(Logged("Fail"), 1u) << "one death, one failure";
    // Two entries for three messages: the ignored hit does not raise the event either.
    EXPECT_EQ(got, (std::vector<float>{5, 5})) << "the other forms lose the hit points";
}

}  // namespace
}  // namespace playertest
