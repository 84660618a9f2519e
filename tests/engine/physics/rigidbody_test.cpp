// Bodies and colliders on entities, stepped through the world's frame.
#include <gtest/gtest.h>

#include "physics_scene.h"

namespace ih {
namespace {

using test::PhysicsScene;

class Rigidbodies : public PhysicsScene {};

TEST_F(Rigidbodies, ABodyFromContentFallsAndItsEntityFollows) {
    Load(R"({"entities": [
        {"name": "Crate", "position": [0, 10, 0], "components": [
            {"type": "Rigidbody", "mass": 3, "angularDrag": 0},
            {"type": "BoxCollider", "size": [1, 1, 1]}]},
        {"name": "Floating", "position": [5, 10, 0], "components": [
            {"type": "Rigidbody", "useGravity": false},
            {"type": "SphereCollider", "radius": 0.5}]}]})");
    Entity* crate = world.Find("Crate");
    Entity* floating = world.Find("Floating");
    auto* rb = crate->GetComponent<Rigidbody>();
    // The 60 frames add up to 1 s, which the fixed step divides into 50 steps.
    Run(1.0f);  // 50 steps of 0.02 s
    // Semi-implicit Euler: v_n = n·g·dt, y drops by g·dt²·n(n+1)/2.
    const float drop = 9.81f * 0.02f * 0.02f * 50 * 51 / 2;
    EXPECT_NEAR(crate->position().y, 10 - drop, 1e-3f);
    EXPECT_NEAR(rb->velocity().y, -9.81f, 1e-3f);
    // Compared exactly: the entity must carry the very pose the body has.
    EXPECT_EQ(crate->position(), system->physics().GetPose(rb->id()).position);
    EXPECT_EQ(floating->position(), Vec3(5, 10, 0));
}

struct ModeCase {
    const char* name;
    ForceMode mode;
    bool everyStep;  // forces act over one step; impulses at once
    float expected;  // velocity after 10 steps of 0.02 s, mass 2, input 10
};

// Pushes the Rigidbody on its own entity from inside the physics step, so that it acts per step
// and not per frame.
class Pusher : public Component {
    IH_OBJECT(Pusher, Component)
public:
    static void Describe(TypeBuilder<Pusher>&) {}
    ForceMode mode = ForceMode::Force;
    bool everyStep = true;
    int steps = 0;
    void OnPhysicsStep() override {
        // The counter goes up on each step whether or not a push follows, since the test uses it
        // to know when to stop. With everyStep false the push happens on the first step alone.
        if (steps++ == 0 || everyStep) GetComponent<Rigidbody>()->AddForce({10, 0, 0}, mode);
    }
};

class ForceModes : public Rigidbodies, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ForceModes, VelocityAfterTenSteps) {
    const ModeCase& c = GetParam();
    Entity* e = Body("Pushed", {0, 5, 0});
    auto* rb = e->GetComponent<Rigidbody>();
    rb->mass = 2;
    rb->useGravity = false;
    auto* p = e->AddComponent<Pusher>();
    p->mode = c.mode;
    p->everyStep = c.everyStep;
    // A frame of 1/60 s is shorter than a step of 0.02 s, so a frame runs one step or none and the
    // loop stops at exactly 10.
    world.RunFrame(1 / 60.f);
    while (p->steps < 10) world.RunFrame(1 / 60.f);
    EXPECT_NEAR(rb->velocity().x, c.expected, 1e-3f);
}

// Ten steps make 0.2 s. Force divides by the mass: 10 / 2 · 0.2 = 1. Acceleration ignores it: 10 ·
// 0.2 = 2. The one-off modes have no time factor: the impulse gives 10 / 2 = 5 and the velocity
// change gives 10.
INSTANTIATE_TEST_SUITE_P(
    Table, ForceModes,
    ::testing::Values(ModeCase{"Force", ForceMode::Force, true, 10.f / 2 * 0.2f},
                      ModeCase{"Acceleration", ForceMode::Acceleration, true, 10 * 0.2f},
                      ModeCase{"Impulse", ForceMode::Impulse, false, 10.f / 2},
                      ModeCase{"VelocityChange", ForceMode::VelocityChange, false, 10}),
    [](const auto& info) { return std::string(info.param.name); });

// Moving the entity must move its collider, both for a kinematic body and for a collider without
// one. The run before the move puts them in the world at the old places, which have to be empty
// afterwards.
TEST_F(Rigidbodies, KinematicAndStaticCollidersFollowTheirEntity) {
    Entity* platform = Body("Platform", {0, 0, 0}, true);
    Entity* wall = Box("Wall", {0, 0, 20});
    Run(0.1f);
    platform->GetComponent<Rigidbody>()->AddForce({1000, 0, 0});  // kinematic: ignored
    platform->SetPosition({10, 0, 0});
    wall->SetPosition({-10, 0, 20});
    Run(0.1f);
    EXPECT_EQ(platform->position(), Vec3(10, 0, 0));
    // Casts straight down from 10 above the given point. The top of a unit box lies 0.5 above its
    // centre, which makes the distance 9.5.
    auto down = [&](Vec3 x) { return Raycast(world, x + Vec3(0, 10, 0), {0, -1, 0}); };
    auto hit = down({10, 0, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->entity, platform);
    EXPECT_EQ(hit->rigidbody, platform->GetComponent<Rigidbody>());
    EXPECT_NEAR(hit->distance, 9.5f, 1e-4f);
    EXPECT_FALSE(down({0, 0, 0}));
    ASSERT_TRUE(down({-10, 0, 20}));
    EXPECT_EQ(down({-10, 0, 20})->entity, wall);
    EXPECT_FALSE(down({0, 0, 20}));
}

TEST_F(Rigidbodies, KinematicMovePositionCarriesTheEntityAndPushesBodies) {
    Ground();
    Entity* pusher = Body("Pusher", {0, 0.5f, 0}, true);
    Entity* crate = Body("Crate", {2, 0.5f, 0});
    Run(0.2f);
    auto* rb = pusher->GetComponent<Rigidbody>();
    for (int i = 1; i <= 50; ++i) {
        // A new target for each frame of 0.02 s, so one step of 0.05. After 50 the pusher is at
        // 2.5 with its front face at x = 3, and the crate, which began at x = 2, has been in its
        // way.
        rb->MovePosition({0.05f * i, 0.5f, 0});
        world.RunFrame(0.02f);
    }
    EXPECT_NEAR(pusher->position().x, 2.5f, 1e-5f);
    EXPECT_GT(crate->position().x, 3.0f) << "the moving kinematic body pushed the crate";
}

TEST_F(Rigidbodies, TeleportingADynamicBodyMovesIt) {
    Ground();
    Entity* crate = Body("Crate", {0, 0.5f, 0});
    Run(0.5f);
    // Setting the entity's position on a dynamic body has to win over the pose the body had,
    // instead of being overwritten by it on the next frame.
    crate->SetPosition({20, 3, 0});
    world.RunFrame(0.02f);
    EXPECT_NEAR(crate->position().x, 20, 1e-4f);
    // One step of gravity takes about 0.004 off the height, which shows that the body goes on
    // simulating from the new place.
    EXPECT_LT(crate->position().y, 3.0f);
    Run(1.0f);
    EXPECT_NEAR(crate->position().y, 0.5f, 0.05f);
}

// The body has no collider of its own; the box and the sphere on its children hold it up. Both
// reach 0.5 below the car's origin, so it comes to rest at y = 0.5.
TEST_F(Rigidbodies, ChildCollidersMakeOneCompoundBody) {
    Ground();
    Entity* car = world.CreateEntity("Car");
    car->SetPosition({0, 3, 0});
    auto* rb = car->AddComponent<Rigidbody>();
    Entity* front = world.CreateEntity("Front", car);
    front->SetLocalPosition({0, 0, 1});
    auto* frontBox = front->AddComponent<BoxCollider>();
    Entity* back = world.CreateEntity("Back", car);
    back->SetLocalPosition({0, 0, -1});
    back->AddComponent<SphereCollider>();
    // Resolved through the parent right away, before a frame has run.
    EXPECT_EQ(frontBox->attachedRigidbody(), rb);
    Run(1.5f);
    EXPECT_NEAR(car->position().y, 0.5f, 0.05f) << "rests on its colliders";
    EXPECT_EQ(system->physics().ColliderBody(frontBox->id()), rb->id());
    auto hit = Raycast(world, front->position() + Vec3(0, 5, 0), {0, -1, 0});
    ASSERT_TRUE(hit);
    // The hit names the child that owns the collider, while the rigidbody is the one on the
    // parent.
    EXPECT_EQ(hit->entity, front);
    EXPECT_EQ(hit->rigidbody, rb);

    // Without its body the colliders stay where they are, static.
    rb->SetEnabled(false);
    EXPECT_EQ(frontBox->attachedRigidbody(), nullptr);
    // A copy, taken before the run, to compare the position with afterwards.
    const Vec3 at = front->position();
    Run(0.5f);
    EXPECT_EQ(front->position(), at);
    ASSERT_TRUE(Raycast(world, at + Vec3(0, 5, 0), {0, -1, 0}));
    // The collider stays in the world but now belongs to the static body, which is why the ray
    // above still finds it.
    EXPECT_EQ(system->physics().ColliderBody(frontBox->id()), kStaticBody);
}

// `center` and `size` are in the collider's own space, before scale and rotation; the expected
// values are in world space, with extents as half sizes.
struct BoundsCase {
    const char* name;
    Vec3 position, euler, scale;
    Vec3 center, size;
    Vec3 expectCenter, expectExtents;
};

class ColliderBounds : public Rigidbodies, public ::testing::WithParamInterface<BoundsCase> {};

TEST_P(ColliderBounds, FromTheEntityTransform) {
    const BoundsCase& c = GetParam();
    Entity* e = world.CreateEntity("Shape");
    e->SetPosition(c.position);
    e->SetEulerAngles(c.euler);
    e->SetLocalScale(c.scale);
    auto* box = e->AddComponent<BoxCollider>();
    box->center = c.center;
    box->size = c.size;
    // Read before a frame has run, so the bounds have to come from the entity's transform and the
    // collider's fields.
    Bounds b = box->bounds();
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(b.center[i], c.expectCenter[i], 1e-4f) << i;
        EXPECT_NEAR(b.extents[i], c.expectExtents[i], 1e-4f) << i;
        EXPECT_NEAR(b.size()[i], 2 * c.expectExtents[i], 1e-4f) << i;
    }
    // The world's own box agrees once it is in.
    Run(0.05f);
    Bounds w = system->physics().ColliderBounds(box->id());
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(w.extents[i], b.extents[i], 1e-3f) << i;
}

// In the scaled row the scale applies to the offset too: 1 · 2 gives a centre at x = 2, and a unit
// size gives half sizes 1, 0.5 and 1.5. In the yawed row the offset turns from +z to +x, and the x
// and z extents 1 and 3 change places.
INSTANTIATE_TEST_SUITE_P(
    Table, ColliderBounds,
    ::testing::Values(
        BoundsCase{
            "Plain", {1, 2, 3}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {2, 4, 6}, {1, 2, 3}, {1, 2, 3}},
        BoundsCase{
            "Centred", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {0, 1, 0}, {2, 2, 2}, {0, 1, 0}, {1, 1, 1}},
        BoundsCase{"Scaled",
                   {0, 0, 0},
                   {0, 0, 0},
                   {2, 1, 3},
                   {1, 0, 0},
                   {1, 1, 1},
                   {2, 0, 0},
                   {1, 0.5f, 1.5f}},
        BoundsCase{"Yawed90",
                   {0, 0, 0},
                   {0, 90, 0},
                   {1, 1, 1},
                   {0, 0, 1},
                   {2, 4, 6},
                   {1, 0, 0},
                   {3, 2, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Rigidbodies, SphereAndCapsuleBoundsAndScale) {
    Entity* e = world.CreateEntity("Pill");
    e->SetPosition({0, 1, 0});
    e->SetLocalScale({2, 1, 1});
    auto* capsule = e->AddComponent<CapsuleCollider>();
    capsule->radius = 0.5f;
    capsule->height = 3;
    Bounds b = capsule->bounds();
    EXPECT_NEAR(b.extents.x, 1, 1e-5f);  // radius × the larger of x and z scale
    EXPECT_NEAR(b.extents.y, 1.5f, 1e-5f);
    // The scale stays in the capsule's own axes: the long half of 1.5 moves to x and the scaled
    // radius of 1 to y.
    e->SetEulerAngles({0, 0, 90});  // lying along X
    b = capsule->bounds();
    EXPECT_NEAR(b.extents.x, 1.5f, 1e-5f);
    EXPECT_NEAR(b.extents.y, 1, 1e-5f);
    auto* sphere = world.CreateEntity("Ball")->AddComponent<SphereCollider>();
    sphere->entity()->SetLocalScale({1, 3, 1});
    // A sphere takes the largest of the three scales, here 3 from y, so z grows as well although
    // its own scale is 1.
    EXPECT_NEAR(sphere->bounds().extents.z, 1.5f, 1e-5f);
}

// Bad values come in two ways, as fields set before the first frame and as calls on a running
// body. Each must be logged and dropped, leaving the previous good state in force.
TEST_F(Rigidbodies, BadInputIsRejectedWithALogLineAndNeverNaN) {
    fixtures::LogCapture log;
    log.ExpectErrors();
    Ground();
    Entity* flat = Box("Flat", {0, 5, 0}, {1, -1, 1});
    auto* box = flat->GetComponent<BoxCollider>();
    Entity* crate = Body("Crate", {5, 3, 0});
    auto* rb = crate->GetComponent<Rigidbody>();
    rb->mass = 0;
    Run(0.1f);
    // A negative size keeps the collider out of the world, so it has no id.
    EXPECT_TRUE(box->id().IsNull());
    const int lines = log.Problems();
    EXPECT_GE(lines, 2);  // the size and the mass
    rb->AddForce({NAN, 0, 0});
    rb->MovePosition({INFINITY, 0, 0});
    rb->SetVelocity({0, NAN, 0});
    rb->SetMass(-1);
    Run(1.0f);
    EXPECT_TRUE(test::Finite(crate->position()));
    EXPECT_NEAR(crate->position().y, 0.5f, 0.05f);
    EXPECT_FLOAT_EQ(system->physics().Mass(rb->id()), 1) << "the bad masses were not taken";
    const int later = log.Problems();
    // One more line at least for each of the four bad calls above.
    EXPECT_GE(later, lines + 4);
    Run(0.5f);
    EXPECT_EQ(log.Problems(), later) << "a bad value is logged once, not every step";

    // A valid size makes up for the earlier refusal: the collider enters the world on a following
    // frame.
    box->SetSize({1, 1, 1});
    Run(0.05f);
    EXPECT_FALSE(box->id().IsNull());
}

// Uses a world of its own, because the fixture's already has physics. The colliders exist before
// the install, which has to pick them up without a frame being run.
TEST_F(Rigidbodies, InstalledAfterTheSceneTakesItsObjects) {
    World other;
    Entity* ground = other.CreateEntity("Ground");
    ground->AddComponent<BoxCollider>()->size = {10, 1, 10};
    Entity* off = other.CreateEntity("Off");
    off->AddComponent<BoxCollider>();
    off->SetActive(false);
    PhysicsSystem* s = InstallPhysics(other);
    // A second install returns the existing system.
    EXPECT_EQ(InstallPhysics(other), s);
    // The inactive entity's collider is not counted.
    EXPECT_EQ(s->colliderCount(), 1);
    auto hit = Raycast(other, {0, 5, 0}, {0, -1, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->entity, ground);
}

}  // namespace
}  // namespace ih
