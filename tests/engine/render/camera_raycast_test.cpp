// Picking through the camera: a ray from a screen point cast into the physics world.
#include <gtest/gtest.h>

#include "engine/core/entity.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/physics_types_register.h"
#include "engine/physics/scene_queries.h"
#include "engine/render/camera.h"
#include "engine/render/render_types.h"

using namespace ih;

namespace {

void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// A camera turned and tilted away from the axes, and a 2 m box 10 m along its forward, turned
// with it so that the centre ray meets a face square on.
class CameraPick : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterRenderTypes();
        RegisterPhysicsTypes();
        world.AddSystem<Input>()->SetScreenSize({800, 600});
        InstallPhysics(world);
        Entity* e = world.CreateEntity("Cam");
        e->SetPosition({3, 2, -4});
        e->SetEulerAngles({15, 130, 0});
        cam = e->AddComponent<Camera>();
        cam->nearClipPlane = 0.5f;
        forward = e->forward();
        box = world.CreateEntity("Box");
        box->SetPositionAndRotation(e->position() + forward * 10.f, e->rotation());
        box->AddComponent<BoxCollider>()->size = Vec3(2);
        world.RunFrame(1 / 60.f);  // a physics step
    }
    World world;
    Camera* cam = nullptr;
    Entity* box = nullptr;
    Vec3 forward{0};
};

TEST_F(CameraPick, CentreRayHitsTheBoxAtItsNearFace) {
    const Ray r = cam->ScreenPointToRay({400, 300});
    ExpectNear(r.direction, forward);
    const auto hit = Raycast(world, r.origin, r.direction);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->entity, box);
    // The face is 9 m from the camera; the ray starts on the near plane.
    EXPECT_NEAR(hit->distance, 9.f - cam->nearClipPlane, 1e-3f);
    ExpectNear(hit->point, cam->entity()->position() + forward * 9.f);
    ExpectNear(hit->normal, -forward);
}

TEST_F(CameraPick, CornerRaysMissIt) {
    for (const Vec2 corner : {Vec2(0, 0), Vec2(800, 0), Vec2(0, 600), Vec2(800, 600)}) {
        SCOPED_TRACE(testing::Message() << corner.x << "," << corner.y);
        const Ray r = cam->ScreenPointToRay(corner);
        EXPECT_FALSE(Raycast(world, r.origin, r.direction, cam->farClipPlane));
    }
}

}  // namespace
