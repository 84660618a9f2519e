// The motorbike kit and the follow cameras: the bike rides by the joystick, the flying bike
// also climbs; the bike and flight cameras follow what they are given and refresh their
// health bars from the game's health source.
#include <gtest/gtest.h>

#include <optional>

#include "engine/core/events.h"
#include "engine/kits/bike_controller.h"
#include "engine/kits/follow_camera.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/graphics.h"
#include "kit_fixtures.h"

namespace kittest {
namespace {

// Objects refer to each other by id, and SetUp puts the floor entity in place of %FLOOR%. Rider
// steers a bike that is another entity, while FlyBike carries its own controller. The cameras have
// no damping, so their positions can be compared directly with the offsets given here.
constexpr const char* kBikeScene = R"({"entities": [%FLOOR%,
    {"name": "Bike", "id": "bike", "position": [0, 0.05, 0], "components": [
        {"type": "Rigidbody", "mass": 200},
        {"type": "BoxCollider", "center": [0, 0.5, 0], "size": [0.6, 1, 2]}],
     "children": [{"name": "Model", "id": "model"}]},
    {"name": "Rider", "components": [{"type": "BikeController", "bike": "bike", "leanModel": "model"}]},
    {"name": "FlyBike", "id": "flybike", "position": [20, 5, 0], "components": [
        {"type": "Rigidbody", "mass": 200}, {"type": "BoxCollider", "size": [1, 0.5, 2]},
        {"type": "BikeController", "fly": true}]},
    {"name": "Bar", "id": "bar", "components": [{"type": "Image"}]},
    {"name": "BikeCam", "components": [
        {"type": "BikeCamera", "target": "bike", "healthBar": "bar", "distance": 5, "height": 2, "damping": 0}]},
    {"name": "FlyCam", "components": [
        {"type": "FlightCamera", "Target": "flybike", "distance": 6, "height": 1, "damping": 0}]}]})";

class Bike : public KitWorld {
protected:
    void SetUp() override {
        KitWorld::SetUp();
        std::string text = kBikeScene;
        // 7 is the length of %FLOOR%. The marker must be in the text: replace throws if find comes
        // back with npos.
        text.replace(text.find("%FLOOR%"), 7, kFloor);
        Load(text);
        bike = Find("Bike");
        // Gives the bike time to settle before a test takes its starting position.
        Seconds(0.5f);
    }
    Entity* bike = nullptr;
};

TEST_F(Bike, TheBikeFollowsTheJoystick) {
    const Vec3 start = bike->position();
    input->SetAxis("Vertical", 1);
    Seconds(2);
    EXPECT_GT(bike->position().z - start.z, 8);
    EXPECT_NEAR(bike->position().x, start.x, 0.1f);
    input->SetAxis("Horizontal", -1);
    Seconds(0.5f);
    // A left turn takes the yaw below 0, which reads back as, say, 330; DeltaAngle from there to 0
    // is then +30.
    EXPECT_GT(DeltaAngle(bike->eulerAngles().y, 0), 20) << "turned left";
    EXPECT_GT(Find("Bike/Model")->localEulerAngles().z, 5) << "leaning into the turn";
    // Only the model leans. The body itself stays within about 11 degrees of upright, as cos 11.5
    // is 0.98.
    EXPECT_GT(bike->up().y, 0.98f);

    input->SetAxis("Horizontal", 0);
    input->SetAxis("Vertical", 0);
    auto* rider = Get<BikeController>("Rider");
    // The brake stays on from BrakeDown until BrakeUp, so it is let go before the bike is asked to
    // back up.
    rider->BrakeDown();
    Seconds(2);
    EXPECT_LT(std::abs(rider->speed()), 0.1f);
    rider->BrakeUp();
    input->SetAxis("Vertical", -1);
    Seconds(1);
    // speed is signed and negative in reverse, which is why the standstill check above takes its
    // absolute value.
    EXPECT_LT(rider->speed(), -1) << "backing up";
}

TEST_F(Bike, TheFlyingBikeClimbsBySecondStick) {
    Entity* fly = Find("FlyBike");
    const float y = fly->position().y;
    Seconds(1);
    EXPECT_NEAR(fly->position().y, y, 0.05f) << "floats";
    input->SetAxis("V1", 1);
    Seconds(1);
    // Full stick for one second climbs about 8 units.
    EXPECT_NEAR(fly->position().y - y, 8, 0.5f);
    Find("FlyBike")->GetComponent<BikeController>()->SetEnabled(false);
    // No frame runs in between, so gravity has to be restored within SetEnabled itself.
    EXPECT_TRUE(fly->GetComponent<Rigidbody>()->useGravity)
        << "gravity back once it stops flying it";
}

TEST_F(Bike, CamerasFollowTheirTargets) {
    auto* bikeCam = Get<BikeCamera>("BikeCam");
    input->SetAxis("Vertical", 1);
    Seconds(1);
    Frames(1);
    // This is the bike's forward with the height taken out; subtracting 5 of it and adding 2 in Y
    // gives the place behind and above.
    const Vec3 back = glm::normalize(Vec3(bike->forward().x, 0, bike->forward().z));
    EXPECT_NEAR(
        glm::distance(Find("BikeCam")->position(), bike->position() - back * 5.f + Vec3(0, 2, 0)),
        0, 0.3f);

    Entity* fly = Find("FlyBike");
    fly->SetEulerAngles({-30, 0, 0});  // nose up
    Frames(1);
    // This camera shares the bike's tilt: 6 behind a nose raised by 30 degrees is 3 lower, and 1
    // along the tilted up adds 0.87, so it sits about 2.1 below the bike.
    const Vec3 flyCam = Find("FlyCam")->position();
    EXPECT_NEAR(glm::distance(flyCam, fly->position() - fly->forward() * 6.f + fly->up() * 1.f), 0,
                0.3f)
        << "behind along its pitch";

    bikeCam->SetTarget(fly);
    Frames(1);
    // The bike is still pitched, yet the camera is a plain 2 above it. Following the pitch over a
    // distance of 5 would have put it 2.5 lower.
    EXPECT_NEAR(Find("BikeCam")->position().y, fly->position().y + 2, 0.3f)
        << "level, heading only";
}

TEST_F(Bike, TheHealthBarMovesTowardTheHealthTheGameHandsOver) {
    auto* cam = Get<BikeCamera>("BikeCam");
    auto* bar = Get<Image>("Bar");
    cam->RefreshHealthBar();
    EXPECT_FLOAT_EQ(bar->fillAmount(), 1) << "no source yet";
    std::optional<float> health = 0.5f;
    // health is captured by reference, so each assignment below changes what the next event reads.
    cam->healthSource = [&](Entity& e) -> std::optional<float> {
        return &e == bike ? health : std::nullopt;
    };
    // The game's health event: a list of float callbacks.
    CallbackList<float> event;
    event.Add(Callback<float>::Bind<FollowCamera>(cam, &FollowCamera::OnHealthEvent));
    event.Invoke(123);  // the value is not used
    // Each event closes a fifth of the gap to 0.5: 1 goes to 0.9, and 0.9 less a fifth of 0.4 is
    // 0.82.
    EXPECT_FLOAT_EQ(bar->fillAmount(), 0.9f);
    event.Invoke(0);
    EXPECT_FLOAT_EQ(bar->fillAmount(), 0.82f);
    health = std::nullopt;  // no health on the followed object
    event.Invoke(0);
    // Without a value the bar stays where it is; it is not emptied.
    EXPECT_FLOAT_EQ(bar->fillAmount(), 0.82f);
    health = -3;  // limited to 0..1
    // Closing a fifth at a time would still leave about 0.0001 after 40 events, so the exact 0
    // expected here means the bar is also brought fully to its end.
    for (int i = 0; i < 40; ++i) event.Invoke(0);
    EXPECT_FLOAT_EQ(bar->fillAmount(), 0);
    cam->SetTarget(Find("FlyBike"));
    health = 1;
    event.Invoke(0);
    EXPECT_FLOAT_EQ(bar->fillAmount(), 0) << "the source has nothing for the flying bike";
}

}  // namespace
}  // namespace kittest
