// Bodies: gravity, force and torque modes, kinematic bodies, explosions, handles, bad input.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "fixtures/log_capture.h"
#include "physics_test_util.h"

namespace ih {
namespace {

using test::At;
using test::DynamicBody;
using test::KinematicBody;

TEST(PhysicsBody, FallsHalfGTSquaredOverOneSecond) {
    // The second body tests the useGravity flag: it goes through the same steps and must not sink.
    PhysicsWorld w;
    BodyId falling = DynamicBody(w, {0, 100, 0});
    w.CreateCollider(falling, SphereDef(0.5f));
    BodyId floating = DynamicBody(w, {10, 100, 0}, 1.0f, /*useGravity=*/false);
    test::StepFor(w, 1.0f, 0.02f);

    float drop = 100.0f - w.GetPose(falling).position.y;
    // In 50 steps of 0.02 s the velocity is updated before the position, so the drop is 9.81 *
    // 0.0004 * (1 + ... + 50) = 5.003 against the exact 4.905. The gap of 0.098 is inside the
    // tolerance.
    EXPECT_NEAR(drop, 0.5f * 9.81f * 1.0f * 1.0f, 0.15f);  // semi-implicit Euler: +2%
    EXPECT_NEAR(w.Velocity(falling).y, -9.81f, 0.02f);
    EXPECT_FLOAT_EQ(w.GetPose(floating).position.y, 100.0f);
}

// `expected` is a plain function pointer, which the captureless lambdas in the list below convert
// to.
struct ModeCase {
    ForceMode mode;
    // Velocity change along x after one step of dt with input 10 on a body of this mass.
    float (*expected)(float mass, float dt);
};

class PhysicsForceMode : public ::testing::TestWithParam<ModeCase> {};

TEST_P(PhysicsForceMode, LinearAndAngularFollowTheMode) {
    const ModeCase& c = GetParam();
    const float dt = 0.02f;
    PhysicsWorld w;
    // Two spheres of different mass: inertia 0.4·m·r² with r = 0.5.
    std::vector<BodyId> bodies;
    for (float mass : {1.0f, 4.0f}) {
        // Places the spheres at x = 10 and x = 40, so they cannot touch and disturb each other's
        // velocity.
        BodyId b = DynamicBody(w, {mass * 10, 0, 0}, mass, false);
        w.CreateCollider(b, SphereDef(0.5f));
        w.AddForce(b, {10, 0, 0}, c.mode);
        // With 10 under Impulse the lighter sphere, inertia 0.1, would reach 100 rad/s, or 2 rad
        // in one step, past the cap of 1.57. With 1 it turns 0.2 rad.
        w.AddTorque(b, {0, 1, 0}, c.mode);  // 1, not 10: Bullet caps spin at 90° a step
        bodies.push_back(b);
    }
    w.Step(dt);
    for (BodyId b : bodies) {
        float m = w.Mass(b);
        // 0.25 is r squared, giving inertia 0.1 for mass 1 and 0.4 for mass 4.
        float inertia = 0.4f * m * 0.25f;
        // For mass 4 this is 10 / 4 * 0.02 = 0.05 under Force and 2.5 under Impulse; Acceleration
        // gives 0.2 and VelocityChange 10 for both masses.
        EXPECT_NEAR(w.Velocity(b).x, c.expected(m, dt), 1e-4f) << "mass " << m;
        // Same law with inertia in place of mass (input 1: a tenth).
        EXPECT_NEAR(w.AngularVelocity(b).y, c.expected(inertia, dt) / 10, 1e-3f) << "mass " << m;
    }
}

// Each entry becomes a test of its own. Parameters that a mode does not depend on are left
// unnamed.
INSTANTIATE_TEST_SUITE_P(
    Modes, PhysicsForceMode,
    ::testing::Values(ModeCase{ForceMode::Force, [](float m, float dt) { return 10 / m * dt; }},
                      ModeCase{ForceMode::Acceleration, [](float, float dt) { return 10 * dt; }},
                      ModeCase{ForceMode::Impulse, [](float m, float) { return 10 / m; }},
                      ModeCase{ForceMode::VelocityChange, [](float, float) { return 10.0f; }}));

TEST(PhysicsBody, AccelerationIgnoresMassOverTime) {
    PhysicsWorld w;
    BodyId light = DynamicBody(w, {0, 0, 0}, 1.0f, false);
    BodyId heavy = DynamicBody(w, {5, 0, 0}, 8.0f, false);
    BodyId lightF = DynamicBody(w, {10, 0, 0}, 1.0f, false);
    BodyId heavyF = DynamicBody(w, {15, 0, 0}, 8.0f, false);
    for (int i = 0; i < 25; ++i) {
        // Applied again before each step because a force lasts for one step. If it piled up
        // instead, the light body would end at 4 * 0.02 * 325 = 26 and not at 2.
        w.AddForce(light, {0, 0, 4}, ForceMode::Acceleration);
        w.AddForce(heavy, {0, 0, 4}, ForceMode::Acceleration);
        w.AddForce(lightF, {0, 0, 4}, ForceMode::Force);
        w.AddForce(heavyF, {0, 0, 4}, ForceMode::Force);
        w.Step(0.02f);
    }
    EXPECT_NEAR(w.Velocity(light).z, 2.0f, 1e-4f);
    EXPECT_NEAR(w.Velocity(heavy).z, 2.0f, 1e-4f);
    EXPECT_NEAR(w.Velocity(lightF).z, 2.0f, 1e-4f);
    // 25 steps of 0.02 s make 0.5 s, so an acceleration of 4 gives 2. Under Force the mass of 8
    // divides that to 0.25, while the body of mass 1 cannot tell the two modes apart.
    EXPECT_NEAR(w.Velocity(heavyF).z, 0.25f, 1e-4f);
}

TEST(PhysicsBody, RelativeForceAndTorqueUseTheBodyFrame) {
    PhysicsWorld w;
    BodyDef d;
    d.pose = At({0, 0, 0}, 90.0f);  // local +Z is world +X, local +X is world -Z
    d.useGravity = false;
    d.angularDamping = 0.0f;
    BodyId b = w.CreateBody(d);
    w.CreateCollider(b, SphereDef(0.5f));
    w.AddRelativeForce(b, {0, 0, 3}, ForceMode::VelocityChange);
    w.AddRelativeTorque(b, {2, 0, 0}, ForceMode::VelocityChange);
    // Read without a step in between, so VelocityChange has to take effect at once. A force
    // applied in world axes by mistake would show up in v.z and not in v.x.
    glm::vec3 v = w.Velocity(b), av = w.AngularVelocity(b);
    EXPECT_NEAR(v.x, 3.0f, 1e-5f);
    EXPECT_NEAR(v.z, 0.0f, 1e-5f);
    EXPECT_NEAR(av.z, -2.0f, 1e-5f);
    EXPECT_NEAR(av.x, 0.0f, 1e-5f);
}

TEST(PhysicsBody, KinematicIgnoresForcesAndCarriesItsCollider) {
    PhysicsWorld w;
    BodyId k = KinematicBody(w, {0, 5, 0});
    ColliderId box = w.CreateCollider(k, BoxDef({1, 1, 1}));
    w.AddForce(k, {100, 0, 0}, ForceMode::Impulse);
    w.AddForce(k, {100, 0, 0}, ForceMode::Force);
    // A set velocity must not move a kinematic body either; the exact comparison below covers this
    // along with both forces and gravity.
    w.SetVelocity(k, {5, 0, 0});
    test::StepFor(w, 0.5f);
    EXPECT_EQ(w.GetPose(k).position, glm::vec3(0, 5, 0));  // and no gravity either

    w.SetPose(k, At({20, 5, 0}));
    // Both rays are cast before the next step, so SetPose has to update what queries see straight
    // away.
    auto oldPlace = w.Raycast({0, 5, -10}, {0, 0, 1});
    auto newPlace = w.Raycast({20, 5, -10}, {0, 0, 1});
    EXPECT_FALSE(oldPlace.has_value());
    ASSERT_TRUE(newPlace.has_value());
    EXPECT_EQ(newPlace->collider, box);
    // The ray starts at z = -10 and the box reaches from -1 to 1, so it hits after 9.
    EXPECT_NEAR(newPlace->distance, 9.0f, 1e-4f);
    w.Step(0.02f);
    // Had the jump counted as motion, 20 units in 0.02 s would read as a velocity of 1000.
    EXPECT_NEAR(glm::length(w.Velocity(k)), 0.0f, 1e-4f);  // a teleport, not a move
}

TEST(PhysicsBody, MoveKinematicGivesVelocityAndTogglingKindWorks) {
    PhysicsWorld w;
    BodyId k = KinematicBody(w, {0, 5, 0});
    w.CreateCollider(k, BoxDef({0.5f, 0.5f, 0.5f}));
    w.MoveKinematic(k, At({0.1f, 5, 0}));
    w.Step(0.02f);
    // The move of 0.1 over a 0.02 s step reads as a velocity of 5, which SetPose above does not
    // give.
    EXPECT_NEAR(w.Velocity(k).x, 5.0f, 1e-3f);
    EXPECT_NEAR(w.GetPose(k).position.x, 0.1f, 1e-6f);

    w.SetKinematic(k, false);
    EXPECT_FALSE(w.IsKinematic(k));
    // Removes motion left over from the move, so the fall that follows comes from gravity alone.
    w.SetVelocity(k, {0, 0, 0});
    test::StepFor(w, 0.2f);
    // 0.2 s of free fall is about 0.2 units, twice what this bound asks for.
    EXPECT_LT(w.GetPose(k).position.y, 4.9f);  // falls once dynamic
    w.SetKinematic(k, true);
    // The body is still moving when it turns kinematic; the height must hold from this moment on.
    float y = w.GetPose(k).position.y;
    test::StepFor(w, 0.2f);
    EXPECT_FLOAT_EQ(w.GetPose(k).position.y, y);
}

TEST(PhysicsBody, ExplosionPushesInsideRadiusOnly) {
    PhysicsWorld w;
    BodyId inside = DynamicBody(w, {3, 0, 0}, 2.0f, false);
    BodyId outside = DynamicBody(w, {0, 0, 10}, 2.0f, false);
    BodyId lifted = DynamicBody(w, {0, 0, -4}, 1.0f, false);
    for (BodyId b : {inside, outside, lifted}) {
        w.AddExplosionForce(b, 10.0f, {0, 0, 0}, 5.0f, 0.0f, ForceMode::Impulse);
    }
    // The last number, 4, lowers the centre to (0, -4, 0) for the direction only. Strength still
    // follows the distance to the real centre, which is 4; measured from the lowered one it would
    // be 5.66, beyond the radius, and nothing would happen.
    w.AddExplosionForce(lifted, 10.0f, {0, 0, 0}, 5.0f, 4.0f, ForceMode::VelocityChange);
    glm::vec3 vi = w.Velocity(inside);
    // Strength falls off linearly to zero at the radius: 10 * (1 - 3/5) = 4, and the mass of 2
    // turns that into a velocity of 2.
    EXPECT_NEAR(vi.x, 10.0f * (1 - 3.0f / 5.0f) / 2.0f, 1e-5f);
    EXPECT_NEAR(vi.y, 0.0f, 1e-6f);
    // Exactly zero, since distance 10 is past the radius of 5 and not merely weak.
    EXPECT_EQ(w.Velocity(outside), glm::vec3(0.0f));
    // Impulse 10·(1-4/5) = 2 straight out along -z, then a change of 2 from (0,-4,0): 45° up.
    glm::vec3 vl = w.Velocity(lifted);
    // The second push is split evenly between up and outward, so z ends at -2 - 1.414 = -3.414.
    EXPECT_NEAR(vl.z, -2.0f - 2.0f * std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(vl.y, 2.0f * std::sqrt(0.5f), 1e-4f);
    w.Step(0.02f);
    EXPECT_GT(w.GetPose(inside).position.x, 3.0f);
    EXPECT_EQ(w.GetPose(outside).position, glm::vec3(0, 0, 10));
}

TEST(PhysicsBody, SleepingBodyWakesWhenItsStaticFloorMovesOrGoes) {
    PhysicsWorld w;
    // The floor tops are at y = 0, and the cubes made below start at 0.5 with half-size 0.5, so
    // they rest from the start.
    ColliderId floorA = test::StaticBox(w, {0, -0.5f, 0}, {2, 0.5f, 2});
    ColliderId floorB = test::StaticBox(w, {10, -0.5f, 0}, {2, 0.5f, 2});
    BodyId a = DynamicBody(w, {0, 0.5f, 0});
    BodyId b = DynamicBody(w, {10, 0.5f, 0});
    for (BodyId body : {a, b}) w.CreateCollider(body, BoxDef({0.5f, 0.5f, 0.5f}));
    test::StepFor(w, 4.0f);
    // The test proves nothing unless both bodies really sleep: an awake body would fall anyway.
    ASSERT_TRUE(w.IsSleeping(a));
    ASSERT_TRUE(w.IsSleeping(b));
    w.SetColliderEnabled(floorA, false);
    // Lowers the floor's top to -2.5. In 0.5 s a woken body falls about 1.2 units, which passes
    // the bound of -0.5 before it lands.
    w.SetPose(floorB, At({10, -3, 0}));
    test::StepFor(w, 0.5f);
    EXPECT_LT(w.GetPose(a).position.y, -0.5f);
    EXPECT_LT(w.GetPose(b).position.y, -0.5f);
}

TEST(PhysicsBody, StaleHandlesAreIgnoredAndLogged) {
    PhysicsWorld w;
    BodyId old = DynamicBody(w, {0, 0, 0}, 1.0f, false);
    ColliderId oldCol = w.CreateCollider(old, BoxDef({1, 1, 1}));
    w.DestroyBody(old);
    EXPECT_FALSE(w.IsValid(old));
    EXPECT_FALSE(w.IsValid(oldCol));  // a body takes its colliders with it
    EXPECT_EQ(w.colliderCount(), 0);

    BodyId fresh = DynamicBody(w, {0, 0, 0}, 1.0f, false);  // same slot, next generation
    // The reused slot is what makes this matter: by index alone the old handle would now reach the
    // new body.
    EXPECT_EQ(fresh.index, old.index);
    EXPECT_NE(fresh.generation, old.generation);

    // Created after the IsValid calls, so the count below covers just the four calls that follow.
    fixtures::LogCapture logs;
    logs.ExpectErrors();
    w.SetVelocity(old, {1, 0, 0});
    w.DestroyBody(old);
    w.SetPose(oldCol, At({1, 1, 1}));
    EXPECT_TRUE(w.CreateCollider(old, SphereDef(1)).IsNull());
    EXPECT_EQ(logs.Problems(), 4);
    // Shows that the stale SetVelocity did not land on the body now in that slot.
    EXPECT_EQ(w.Velocity(fresh), glm::vec3(0.0f));
    EXPECT_TRUE(w.IsValid(fresh));
    EXPECT_EQ(w.bodyCount(), 1);
}

TEST(PhysicsBody, HandlesOfAnotherWorldAreRefused) {
    PhysicsWorld first, second;
    BodyId mine = DynamicBody(first, {0, 0, 0}, 1.0f, false);
    ColliderId mineCol = first.CreateCollider(mine, BoxDef({1, 1, 1}));
    BodyId theirs = DynamicBody(second, {0, 0, 0}, 1.0f, false);  // same slot and generation
    ColliderId theirsCol = second.CreateCollider(theirs, BoxDef({1, 1, 1}));
    ASSERT_EQ(mine.index, theirs.index);
    ASSERT_EQ(mine.generation, theirs.generation);
    // Index and generation are equal here, so the handles can differ only through something that
    // tells the worlds apart.
    EXPECT_NE(mine, theirs);

    fixtures::LogCapture log;
    log.ExpectErrors("belongs to another world");
    EXPECT_FALSE(second.IsValid(mine));
    EXPECT_FALSE(second.IsValid(mineCol));
    second.SetVelocity(mine, {5, 0, 0});
    second.SetPose(mineCol, At({3, 3, 3}));
    second.DestroyBody(mine);
    EXPECT_TRUE(second.CreateCollider(mine, SphereDef(1)).IsNull());
    // Two SetXxx calls, DestroyBody and CreateCollider make 4; the two IsValid queries above
    // answer false without logging.
    EXPECT_EQ(log.Count("belongs to another world"), 4);
    EXPECT_EQ(second.Velocity(theirs), glm::vec3(0.0f));
    EXPECT_TRUE(second.IsValid(theirs));
    EXPECT_TRUE(second.IsValid(theirsCol));
    EXPECT_EQ(second.colliderCount(), 1);
    // The refused DestroyBody must not reach back into the owner's world either.
    EXPECT_TRUE(first.IsValid(mine));
    EXPECT_EQ(first.Velocity(mine), glm::vec3(0.0f));
}

TEST(PhysicsBody, BadInputIsRejectedAndTheWorldStaysFinite) {
    PhysicsWorld w;
    // Adds the first of the two colliders counted at the end; the cube's is the second.
    test::Ground(w);
    BodyId b = DynamicBody(w, {0, 2, 0});
    ColliderId c = w.CreateCollider(b, BoxDef({0.5f, 0.5f, 0.5f}));
    const float nan = std::nanf("");
    const float inf = INFINITY;
    // Collects the handles returned by refused creations; they are checked for null after the
    // loop.
    std::vector<BodyId> made;
    std::vector<ColliderId> madeColliders;

    struct Case {
        const char* what;
        std::function<void()> call;
    };
    // Each definition starts out good and has one value spoiled, so a refusal can be traced to
    // that value.
    ColliderDef negBox = BoxDef({1, -1, 1});
    ColliderDef zeroSphere = SphereDef(0.0f);
    ColliderDef nanCapsule = CapsuleDef(0.5f, nan);
    ColliderDef badLayer = BoxDef({1, 1, 1});
    badLayer.layer = 32;
    ColliderDef nanPose = BoxDef({1, 1, 1});
    nanPose.pose.position.x = nan;
    BodyDef zeroMass;
    zeroMass.mass = 0.0f;
    BodyDef infVelocity;
    infVelocity.velocity.y = inf;
    const Case cases[] = {
        {"NaN force",
         [&] {
             w.AddForce(b, {nan, 0, 0});
         }},
        {"inf impulse",
         [&] {
             w.AddForce(b, {0, inf, 0}, ForceMode::Impulse);
         }},
        {"huge torque",
         [&] {
             // Finite but enormous, so a test for NaN and infinity alone would let it through.
             w.AddTorque(b, {0, 1e30f, 0});
         }},
        {"NaN velocity",
         [&] {
             w.SetVelocity(b, {0, nan, 0});
         }},
        {"inf angular velocity",
         [&] {
             w.SetAngularVelocity(b, {inf, 0, 0});
         }},
        {"NaN pose",
         [&] {
             w.SetPose(b, At({nan, 0, 0}));
         }},
        {"zero rotation",
         [&] {
             // A quaternion of length zero cannot be normalised into a rotation.
             w.SetPose(b, Pose{{0, 2, 0}, glm::quat(0, 0, 0, 0)});
         }},
        {"negative mass", [&] { w.SetMass(b, -1.0f); }},
        {"NaN explosion",
         [&] {
             w.AddExplosionForce(b, nan, {0, 0, 0}, 5.0f);
         }},
        {"zero explosion radius",
         [&] {
             w.AddExplosionForce(b, 10, {0, 0, 0}, 0.0f);
         }},
        {"negative box", [&] { madeColliders.push_back(w.CreateCollider(b, negBox)); }},
        {"zero sphere",
         [&] { madeColliders.push_back(w.CreateCollider(kStaticBody, zeroSphere)); }},
        {"NaN capsule", [&] { madeColliders.push_back(w.CreateCollider(b, nanCapsule)); }},
        {"layer 32", [&] { madeColliders.push_back(w.CreateCollider(b, badLayer)); }},
        {"NaN collider pose",
         [&] { madeColliders.push_back(w.CreateCollider(kStaticBody, nanPose)); }},
        {"zero mass body", [&] { made.push_back(w.CreateBody(zeroMass)); }},
        {"inf velocity body", [&] { made.push_back(w.CreateBody(infVelocity)); }},
        {"NaN step", [&] { w.Step(nan); }},
        {"negative step", [&] { w.Step(-0.02f); }},
        {"NaN gravity",
         [&] {
             w.SetGravity({0, nan, 0});
         }},
        {"NaN ray",
         [&] {
             EXPECT_FALSE(w.Raycast({nan, 0, 0}, {0, 1, 0}).has_value());
         }},
        {"zero ray direction",
         [&] {
             EXPECT_FALSE(w.Raycast({0, 5, 0}, {0, 0, 0}).has_value());
         }},
        {"NaN ray length",
         [&] {
             EXPECT_FALSE(w.Raycast({0, 5, 0}, {0, -1, 0}, nan).has_value());
         }},
        {"negative overlap",
         [&] {
             // Starts with one entry so that the check below shows a refused query clears the list
             // and does not leave an old result in it.
             std::vector<ColliderId> out{c};
             EXPECT_EQ(w.OverlapSphere({0, 0, 0}, -1.0f, out), 0);
             EXPECT_TRUE(out.empty());
         }},
        {"bad layer name", [&] { EXPECT_FALSE(w.SetLayerName(-1, "x")); }},
    };
    // The cases share one world, so a bad value that was stored would carry over into the steps at
    // the end. A new capture for each case ties the log entry to the call that caused it.
    for (const Case& k : cases) {
        fixtures::LogCapture logs;
        logs.ExpectErrors();
        k.call();
        EXPECT_GE(logs.Problems(), 1) << k.what;
    }
    for (BodyId id : made) EXPECT_TRUE(id.IsNull());
    for (ColliderId id : madeColliders) EXPECT_TRUE(id.IsNull());
    EXPECT_EQ(w.bodyCount(), 1);
    // The ground and the cube's box: no refused collider was left behind half made.
    EXPECT_EQ(w.colliderCount(), 2);

    test::StepFor(w, 1.0f);
    // NaN spreads through later arithmetic, so one that slipped into pose, velocity or gravity
    // would still be visible after a second of steps.
    EXPECT_TRUE(test::Finite(w.GetPose(b).position));
    EXPECT_TRUE(test::Finite(w.Velocity(b)));
    EXPECT_TRUE(test::Finite(w.AngularVelocity(b)));
    // From y = 2 the cube falls 1.5 units in about 0.55 s, which leaves the rest of the second to
    // settle with its centre half a unit above the ground.
    EXPECT_NEAR(w.GetPose(b).position.y, 0.5f, 0.05f);  // came to rest on the ground
}

}  // namespace
}  // namespace ih
