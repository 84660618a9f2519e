// The player switcher: the starting form, the hand-overs of position, heading and health, the
// transformation video, the delayed banner and the minimap marker.
#include "player_world.h"

#include <cmath>

namespace playertest {
namespace {

using ironhawk::Player;

// The tests load the two-form scene, switch forms through PlayerManager and read the result back
// from the scene objects and the event log. PlayerManager holds the state that ties them together:
// playerState, currentPlayer, and the minimap marker that moves with the player. TransforPlayer
// switches with a video and TransformPlayerwithoutVideo without one; both hand position over. The
// scene has to be loaded before the fixture's accessors are used, because they go through the
// manager's static instance.
class PlayerManagerTest : public PlayerWorld {};

TEST_F(PlayerManagerTest, StartsAsTheRobotUntilTheTutorialIsDoneThenAsTheEagle) {
    struct Case {
        bool tutorialDone;
        Player form;
        const char* active;
        const char* inactive;
    };
    for (const Case c : {Case{false, Player::robot, "Robot", "Eagle"},
                         Case{true, Player::car, "Eagle", "Robot"}}) {
        SCOPED_TRACE(c.tutorialDone ? "Tu = 1" : "Tu absent");
        // SetUp has already run once before the test body, so each case drops that world and
        // builds a new one before storing its own tutorial value.
        TearDown();
        SetUp();
        LoadWithTutorial(c.tutorialDone);
        EXPECT_EQ(pm().playerState, c.form);
        EXPECT_EQ(pm().currentPlayer->name(), c.active);
        EXPECT_TRUE(pm().currentPlayer->activeInHierarchy());
        EXPECT_FALSE(Any(c.inactive)->activeSelf());
        EXPECT_EQ(pm().minimapPlayer->parent(), pm().currentPlayer.get());
        EXPECT_EQ(pm().minimapPlayer->localPosition(), ih::Vec3(0));
        // Only the robot's health is checked for being filled at the start; the eagle's is left
        // out of this test.
        if (c.form == Player::robot) EXPECT_EQ(kit().currentHealth, kit().maxHealth);
        // Each form's control set and camera come with it.
        EXPECT_EQ(Any(c.form == Player::robot ? "RobotStuff" : "EagleStuff")->activeSelf(), true);
        EXPECT_EQ(Any(c.form == Player::robot ? "EagleStuff" : "RobotStuff")->activeSelf(), false);
    }
}

TEST_F(PlayerManagerTest, TheEagleRisesThreeUnitsAboveTheRobotWithItsHeadingAndTheRobotLandsWhereTheEagleWas) {
    LoadWithTutorial(false);
    // The eagle's pitch of 10 comes from the scene, so the expected angles mix both forms: pitch
    // 10 from the eagle, heading 90 from the robot. The height is 0 + 3.
    robot().SetPositionAndRotation({5, 0, 7}, ih::EulerToQuat({0, 90, 0}));
    pm().TransforPlayer();
    EXPECT_EQ(pm().playerState, Player::car);
    EXPECT_EQ(pm().currentPlayer.get(), &eagle());
    const ih::Vec3 p = eagle().position();
    EXPECT_NEAR(p.x, 5, 1e-4);
    EXPECT_NEAR(p.y, 3, 1e-4);
    EXPECT_NEAR(p.z, 7, 1e-4);
    const ih::Vec3 e = eagle().localEulerAngles();
    EXPECT_NEAR(e.x, 10, 1e-2) << "the eagle keeps its own pitch";
    EXPECT_NEAR(e.y, 90, 1e-2) << "and takes the robot's heading";
    EXPECT_EQ(pm()._MiniMap->target.get(), &eagle());
    EXPECT_EQ(pm().minimapPlayer->parent(), &eagle());

    // Starting at height 30 shows that the lift works one way only: the robot must land at 30, not
    // 33 or 27.
    eagle().SetPositionAndRotation({20, 30, -4}, ih::EulerToQuat({10, 200, 0}));
    pm().TransforPlayer();
    EXPECT_EQ(pm().playerState, Player::robot);
    const ih::Vec3 r = robot().position();
    EXPECT_NEAR(r.x, 20, 1e-4);
    EXPECT_NEAR(r.y, 30, 1e-4) << "no lift leaving the eagle";
    EXPECT_NEAR(r.z, -4, 1e-4);
    EXPECT_NEAR(robot().localEulerAngles().y, 200, 1e-2);
    EXPECT_EQ(pm().minimapPlayer->parent(), &robot());
}

TEST_F(PlayerManagerTest, HealthCrossesInWholePointsToTheEagleAndAsItIsBack) {
    LoadWithTutorial(false);
    // 57.8 tells dropping the fraction from rounding: the eagle gets 57, where rounding would give
    // 58. On the way back 41.5 crosses unchanged.
    kit().currentHealth = 57.8f;
    pm().TransforPlayer();
    EXPECT_EQ(jet().currentHealh, 57.0f);
    jet().currentHealh = 41.5f;
    pm().TransforPlayer();
    EXPECT_EQ(kit().currentHealth, 41.5f);
}

TEST_F(PlayerManagerTest, FromTheBikeTheTransformButtonGoesToTheRobotWithoutLift) {
    LoadWithTutorial(true);
    // This scene has no bike, so the state is set by hand while the eagle is still the active
    // form. The robot takes over at the eagle's height of 50.
    eagle().SetPosition({3, 50, 3});
    pm().playerState = Player::bike;
    pm().TransforPlayer();
    EXPECT_EQ(pm().playerState, Player::robot);
    EXPECT_NEAR(robot().position().y, 50, 1e-4);
    // Leaving a bike after the flying bike ends in the car form.
    pm().playerState = Player::bike;
    pm().TransformPlayerToPreviousState();
    EXPECT_EQ(pm().playerState, Player::car);
    EXPECT_EQ(pm().GetActiveControllerPosition(), &eagle());
    // Only the state field changes between the two calls, so the answer depends on playerState and
    // is null for a bike.
    pm().playerState = Player::bike;
    EXPECT_EQ(pm().GetActiveControllerPosition(), nullptr);
}

TEST_F(PlayerManagerTest, TheVideoStopsGameTimeForItsLength) {
    LoadWithTutorial(false);
    Frame();
    // Both clocks are read before the switch, because the test compares how far each one moves
    // while the video plays.
    const double t0 = world->time().time, r0 = world->time().realtime;
    pm().TransforPlayer();
    ASSERT_EQ(Lines({{"ev", "video"}, {"file", "Car.mp4"}}).size(), 1u);
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_NEAR(world->time().time, t0, 1e-6) << "one real second into a 1.5 s video";
    EXPECT_GT(world->time().realtime, r0 + 0.99);
    // The 120 frames make two real seconds, of which the video takes 1.5. About 0.5 s of game time
    // is left, and the 0.3 bound leaves room for frame steps.
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_GT(world->time().time, t0 + 0.3);
}

TEST_F(PlayerManagerTest, TheBannerAfterAVideoIsDroppedUnlessTheGameIsInPlay) {
    for (const bool paused : {false, true}) {
        SCOPED_TRACE(paused ? "pause panel up" : "in play");
        TearDown();
        SetUp();
        LoadWithTutorial(false);
        pm().TransforPlayer();
        // The panel goes up after the switch has begun, so the banner step has to look at the
        // state when it comes due, not when it is scheduled.
        if (paused) ironhawk::UIManager::instance->uiState = ironhawk::UIState::pause;
        Run(6.5);
        EXPECT_EQ(Logged("ShowBannerAfterTransformationVideo"), paused ? 0u : 1u);
        EXPECT_EQ(Logged("Current State is not Gameplay"), paused ? 1u : 0u);
    }
}

TEST_F(PlayerManagerTest, SwitchesWithoutVideoPlayNoVideoAndStillHandOver) {
    LoadWithTutorial(false);
    robot().SetPosition({1, 0, 1});
    pm().TransformPlayerwithoutVideo();
    EXPECT_EQ(pm().playerState, Player::car);
    EXPECT_NEAR(eagle().position().y, 3, 1e-4);
    pm().TransformPlayerwithoutVideo();
    EXPECT_EQ(pm().playerState, Player::robot);
    // This covers both switches above, since the log is searched from the start of the world.
    EXPECT_TRUE(Lines({{"ev", "video"}}).empty());
    pm().EnableActiveController(false);
    EXPECT_FALSE(robot().activeSelf());
    EXPECT_FALSE(Any("RobotStuff")->activeSelf());
}

}  // namespace
}  // namespace playertest
