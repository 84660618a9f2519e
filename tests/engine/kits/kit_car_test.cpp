// The car-physics kit: a car drives on its rigid body and ignores driving input while it does
// not accept control; the AI driver reaches points on the navigation mesh; the car camera
// follows and can be moved.
#include <gtest/gtest.h>

#include "engine/kits/car_ai.h"
#include "engine/kits/car_camera.h"
#include "engine/kits/car_controller.h"
#include "engine/physics/rigidbody.h"
#include "kit_fixtures.h"

namespace kittest {
namespace {

float Flat(const Vec3& a, const Vec3& b) {
    return glm::length(Vec2(a.x - b.x, a.z - b.z));
}

std::string CarScene(const std::string& carFields, const std::string& extra = "",
                     const std::string& more = "") {
    return std::string(R"({"entities": [)") + kFloor + R"(,
        {"name": "Car", "id": "car", "position": [0, 0.05, 0], "components": [
            {"type": "Rigidbody", "mass": 1200},
            {"type": "BoxCollider", "center": [0, 0.5, 0], "size": [2, 1, 4]},
            {"type": "CarController")" +
           carFields + "}" + more + "]}" + extra + "]}";
}

class Car : public KitWorld {
protected:
    void LoadCar(const std::string& fields = "", const std::string& extra = "",
                 const std::string& components = "") {
        Load(CarScene(fields, extra, components));
        car = Find("Car");
        controller = car->GetComponent<CarController>();
        Seconds(0.5f);  // settle on the floor
    }
    Entity* car = nullptr;
    CarController* controller = nullptr;
};

TEST_F(Car, ACarDrivesAndSteersOnItsBody) {
    LoadCar();
    const Vec3 start = car->position();
    controller->SetInput(1, 0);
    Seconds(2);
    EXPECT_GT(car->position().z - start.z, 8) << "12 m/s² less the floor's friction, for 2 s";
    EXPECT_NEAR(car->position().x, start.x, 0.1f);
    EXPECT_GT(controller->speed(), 5);
    controller->SetInput(1, 1);
    Seconds(1);
    const float yaw = car->eulerAngles().y;
    EXPECT_GT(yaw, 30);
    EXPECT_LT(yaw, 180) << "turned right";
    EXPECT_GT(car->up().y, 0.98f) << "upright";
    controller->SetInput(0, 0, true);
    Seconds(2);
    EXPECT_NEAR(glm::length(controller->body()->velocity()), 0, 0.1f) << "braked to a stop";
}

TEST_F(Car, ACarThatDoesNotAcceptControlIgnoresDrivingInput) {
    LoadCar(R"(, "acceptsControl": false, "readJoystick": true)");
    const Vec3 start = car->position();
    input->SetAxis("Vertical", 1);
    input->SetAxis("Horizontal", 1);
    controller->SetInput(1, 1);
    Seconds(2);
    EXPECT_LT(Flat(car->position(), start), 0.02f);
    EXPECT_EQ(controller->input().throttle, 0);
    // Given control back, the same joystick drives it.
    controller->SetAcceptsControl(true);
    Seconds(1);
    EXPECT_GT(Flat(car->position(), start), 1);
    controller->SetAcceptsControl(false);
    EXPECT_EQ(controller->input().throttle, 0) << "taking control away drops the input";
}

TEST_F(Car, TheAiCarDrivesAroundABlockToAPointOnTheMesh) {
    WithNav();
    LoadCar("", R"(,
        {"name": "Settings", "components": [{"type": "NavMeshSettings", "agentRadius": 1.5}]},
        {"name": "Block", "position": [0, 2, 20], "components": [{"type": "BoxCollider", "size": [16, 4, 6]}]},
        {"name": "Goal", "id": "goal", "position": [0, 0, 40]}
    )",
            R"(, {"type": "AiCarController", "points": ["goal"]})");
    auto* ai = car->GetComponent<AiCarController>();
    ASSERT_TRUE(ai);
    float closest = 1e9f;
    const bool arrived = RunUntil(40, [&] {
        const Vec3 p = car->position();
        EXPECT_FALSE(std::abs(p.x) < 8 && std::abs(p.z - 20) < 3)
            << "through the block at " << p.x << "," << p.z;
        closest = std::min(closest, Flat(p, Find("Goal")->position()));
        return ai->arrivals() > 0;
    });
    ASSERT_TRUE(arrived) << "closest " << closest << ", at " << car->position().x << ","
                         << car->position().z;
    EXPECT_LT(Flat(car->position(), Vec3(0, 0, 40)), ai->arriveDistance + 1);
    EXPECT_GE(ai->path().size(), 1u);
}

TEST_F(Car, WithoutPointsTheAiCarWandersToRandomMeshPoints) {
    WithNav();
    LoadCar();
    auto* ai = car->AddComponent<AiCarController>();
    ai->wanderRadius = 30;
    Frames(2);
    ASSERT_TRUE(ai->destination());
    const Vec3 first = *ai->destination();
    EXPECT_LE(Flat(first, car->position()), 30 + 0.5f);
    ASSERT_TRUE(nav->mesh());
    EXPECT_TRUE(nav->mesh()->SamplePosition(first, 0.5f)) << "on the mesh";
    ASSERT_TRUE(RunUntil(30, [&] { return ai->arrivals() > 0; }));
    ASSERT_TRUE(ai->destination());
    EXPECT_NE(*ai->destination(), first) << "then on to another";
    // Control taken away: the AI gives nothing and the car only rolls on, slowing.
    controller->SetAcceptsControl(false);
    float speed = glm::length(controller->body()->velocity());
    for (int i = 0; i < 4; ++i) {
        Seconds(0.5f);
        EXPECT_EQ(controller->input().throttle, 0);
        EXPECT_EQ(controller->input().steer, 0);
        const float now = glm::length(controller->body()->velocity());
        EXPECT_LT(now, speed + 1e-3f);
        speed = now;
    }
}

// A wandering car on a floor not much wider than its wander circle: it keeps to the floor for
// minutes of driving at full speed, turning at its destinations with room to spare.
TEST_F(Car, AWanderingCarKeepsToTheMeshAndNeverRunsOffItsEdge) {
    WithNav();
    Load(R"({"entities": [
        {"name": "Floor", "position": [0, -0.5, 0], "components": [
            {"type": "BoxCollider", "size": [70, 1, 70], "walkable": true}]},
        {"name": "Car", "position": [0, 0.05, 0], "components": [
            {"type": "Rigidbody", "mass": 1200},
            {"type": "BoxCollider", "center": [0, 0.5, 0], "size": [2, 1, 4]},
            {"type": "CarController", "maxSpeed": 12},
            {"type": "AiCarController", "wanderRadius": 30, "cruiseThrottle": 0.6}]}
    ]})");
    car = Find("Car");
    auto* ai = car->GetComponent<AiCarController>();
    float lowest = 0, farthest = 0;
    for (int s = 0; s < 240; ++s) {
        Seconds(1);
        lowest = std::min(lowest, car->position().y);
        farthest = std::max({farthest, std::abs(car->position().x), std::abs(car->position().z)});
    }
    EXPECT_GT(lowest, -0.5f) << "fell off the floor";
    EXPECT_LT(farthest, 35.0f);
    EXPECT_GE(ai->arrivals(), 10) << "and kept driving from point to point";
}

// A point close by and off to the side asks for so little throttle that the car cannot get
// going: held up, it backs up and comes at the point again until it gets there.
TEST_F(Car, AnAiCarTooSlowToTurnToANearPointBacksUpAndReachesIt) {
    WithNav();
    LoadCar(R"(, "maxSpeed": 12)", R"(,
        {"name": "Side", "id": "side", "position": [5.5, 0, 0]})",
            R"(, {"type": "AiCarController", "points": ["side"], "cruiseThrottle": 0.6})");
    auto* ai = car->GetComponent<AiCarController>();
    EXPECT_TRUE(RunUntil(30, [&] { return ai->arrivals() > 0; }))
        << "stuck at " << car->position().x << "," << car->position().z;
}

TEST_F(Car, TheCarCameraFollowsAndGlidesBackWhenMoved) {
    LoadCar("", R"(, {"name": "View", "components": [
        {"type": "CarCamera", "target": "car", "distance": 8, "height": 3, "damping": 5}]})");
    // The scene's id for the car is its name here; point the camera in code as well.
    auto* cam = Get<CarCamera>("View");
    cam->SetTarget(car);
    cam->SnapToTarget();
    const Vec3 behind = car->position() + Vec3(0, 3, -8);
    EXPECT_NEAR(glm::distance(Find("View")->position(), behind), 0, 1e-3f);
    cam->MoveTo({50, 10, 50});
    Frames(1);
    EXPECT_GT(glm::distance(Find("View")->position(), behind), 40) << "glides, not jumps";
    Seconds(3);
    EXPECT_NEAR(glm::distance(Find("View")->position(), behind), 0, 0.05f);
    EXPECT_NEAR(
        glm::dot(Find("View")->forward(), glm::normalize(car->position() + Vec3(0, 1, 0) - behind)),
        1, 1e-3f)
        << "looking at the car";
}

}  // namespace
}  // namespace kittest
