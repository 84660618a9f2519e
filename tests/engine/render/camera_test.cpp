/*
 * Checks how a camera turns screen pixels into rays and world points and back, and which camera
 * counts as the main one. The fixture reads a one-camera scene from JSON, after registering the
 * types it names, and gives the Input system an 800 by 600 screen. That camera stands at (0, 1,
 * 10) and faces world −Z, so its right is world −X. Several checks go both ways: a point found
 * from a pixel must project back onto that pixel.
 */
#include "engine/render/camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/content.h"
#include "engine/input/input.h"
#include "engine/render/render_types.h"

using namespace ih;

namespace {

constexpr float kEps = 1e-5f;

void ExpectNear(const Vec3& a, const Vec3& b, float eps = kEps) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterRenderTypes();
        input = world.AddSystem<Input>();
        input->SetScreenSize({800, 600});
        std::vector<std::string> errors;
        // Looking down −z: rotated 180° about Y.
        ASSERT_TRUE(InstantiateScene(world, lib, json::parse(R"({"entities": [
            {"name": "Cam", "tag": "MainCamera", "position": [0, 1, 10], "rotation": [0, 180, 0],
             "components": [{"type": "Camera", "fieldOfView": 60, "nearClipPlane": 0.5}]}]})"),
                                     "scene.json", errors))
            << errors[0];
        cam = Camera::Main(world);
        // Stops here on null, since the tests use cam without checking it.
        ASSERT_TRUE(cam);
    }
    ContentLibrary lib;
    World world;
    Input* input = nullptr;
    Camera* cam = nullptr;
};

TEST_F(CameraTest, RayFromTheScreenCentreLooksAlongForward) {
    // The near plane is 0.5 ahead of the camera, so the ray starts at z 10 − 0.5 = 9.5 and two
    // units on is at 7.5.
    const Ray r = cam->ScreenPointToRay({400, 300});
    ExpectNear(r.direction, {0, 0, -1});
    ExpectNear(r.origin, {0, 1, 9.5f});  // on the near plane
    ExpectNear(r.GetPoint(2), {0, 1, 7.5f});
}

TEST_F(CameraTest, RaysFromCornersTiltByHalfTheFieldOfView) {
    // Half of the 60° vertical field gives t = tan 30° ≈ 0.577; the 4:3 screen widens that to
    // about 0.770 sideways.
    const float t = std::tan(glm::radians(30.f)), aspect = 800.f / 600.f;
    struct Case {
        Vec2 screen;
        Vec3 dir;  // unnormalised; the camera's right is world −X
    };
    const Case cases[] = {
        {{800, 600}, {-t * aspect, t, -1}},  // top right
        {{0, 0}, {t * aspect, -t, -1}},      // bottom left
        {{400, 600}, {0, t, -1}},            // top middle: exactly half the vertical field up
        {{800, 300}, {-t * aspect, 0, -1}},
    };
    for (const Case& c : cases) {
        const Ray r = cam->ScreenPointToRay(c.screen);
        ExpectNear(r.direction, glm::normalize(c.dir));
        EXPECT_NEAR(glm::length(r.direction), 1, kEps);
        // And back: any point on the ray projects to the same screen point.
        const Vec3 s = cam->WorldToScreenPoint(r.GetPoint(7));
        EXPECT_NEAR(s.x, c.screen.x, 1e-2f);
        EXPECT_NEAR(s.y, c.screen.y, 1e-2f);
    }
    const Ray up = cam->ScreenPointToRay({400, 600});
    // Forward is −Z, so z is negated to measure the tilt from it.
    EXPECT_NEAR(glm::degrees(std::atan2(up.direction.y, -up.direction.z)), 30, 1e-3f);
}

TEST_F(CameraTest, WorldToScreenPointGivesPixelsAndDepth) {
    // The third value is depth along forward, 10 − 4 = 6 here. The point at z 12 lies behind and
    // gets a negative depth.
    const Vec3 ahead = cam->WorldToScreenPoint({0, 1, 4});
    ExpectNear(ahead, {400, 300, 6}, 1e-3f);
    const Vec3 behind = cam->WorldToScreenPoint({0, 1, 12});
    EXPECT_LT(behind.z, 0) << "behind the camera";
    const Vec3 w = cam->ScreenToWorldPoint({800, 300, 6});
    const Vec3 back = cam->WorldToScreenPoint(w);
    ExpectNear(back, {800, 300, 6}, 1e-3f);
}

TEST_F(CameraTest, ScreenSizeComesFromInputOrDefaults) {
    // The aspect follows the new size at once, 1000 / 500 = 2, with no frame run.
    input->SetScreenSize({1000, 500});
    EXPECT_FLOAT_EQ(cam->aspect(), 2);
    // This world has no Input system, so the size falls back to 1280 by 720. The camera isn't
    // turned and looks along +Z.
    World bare;
    auto* c = bare.CreateEntity("Cam")->AddComponent<Camera>();
    EXPECT_EQ(c->pixelSize(), Vec2(1280, 720));
    ExpectNear(c->ScreenPointToRay({640, 360}).direction, {0, 0, 1});
}

// Both ways of switching a camera off, its component or its entity, pass the choice on to the next
// tagged one. With both tagged cameras off the result is null, though the untagged one is still
// enabled.
TEST_F(CameraTest, MainIsTheFirstActiveTaggedEnabledCamera) {
    Entity* first = cam->entity();
    Entity* second = world.CreateEntity("Cam2");
    second->SetTag("MainCamera");
    auto* other = second->AddComponent<Camera>();
    world.CreateEntity("Untagged")->AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(world), cam);
    cam->SetEnabled(false);
    EXPECT_EQ(Camera::Main(world), other);
    cam->SetEnabled(true);
    first->SetActive(false);
    EXPECT_EQ(Camera::Main(world), other);
    second->SetActive(false);
    EXPECT_EQ(Camera::Main(world), nullptr);
}

}  // namespace
