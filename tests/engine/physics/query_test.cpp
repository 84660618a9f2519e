// Casts, overlaps, layers, bounds and static poses.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "physics_test_util.h"

namespace ih {
namespace {

using test::At;
using test::StaticBox;

bool Contains(const std::vector<ColliderId>& v, ColliderId c) {
    return std::find(v.begin(), v.end(), c) != v.end();
}

// The tolerance is absolute and applies to each axis. EXPECT rather than ASSERT, so one wrong axis
// does not hide the others.
void ExpectVec(glm::vec3 got, glm::vec3 want, float tol = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

// The boxes span z 9 to 11 and 19 to 21. From the origin the near face is 9 away, and with the
// near box masked out the far one is 19 away.
TEST(PhysicsQueries, RayAndLineFindTheNearerBoxAndMasksSkipIt) {
    PhysicsWorld w;
    ColliderId nearBox = StaticBox(w, {0, 0, 10}, {1, 1, 1});
    ColliderId farBox = StaticBox(w, {0, 0, 20}, {1, 1, 1});

    // The direction has length 2, yet the distance must come back as 9 in world units, not as 4.5
    // multiples of it.
    auto ray = w.Raycast({0, 0, 0}, {0, 0, 2});  // direction need not be unit
    ASSERT_TRUE(ray.has_value());
    EXPECT_EQ(ray->collider, nearBox);
    EXPECT_NEAR(ray->distance, 9.0f, 1e-4f);
    ExpectVec(ray->normal, {0, 0, -1});
    ExpectVec(ray->point, {0, 0, 9});

    // Runs backwards from z = 30, so it meets the far box first, at its z = 21 face: 30 - 21 = 9,
    // with the normal facing +z.
    auto line = w.Linecast({0, 0, 30}, {0, 0, 0});
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(line->collider, farBox);
    EXPECT_NEAR(line->distance, 9.0f, 1e-4f);
    ExpectVec(line->normal, {0, 0, 1});
    // Stops 0.1 short of the face at z = 9; the same limit is then given to the ray as a maximum
    // distance.
    EXPECT_FALSE(w.Linecast({0, 0, 0}, {0, 0, 8.9f}).has_value());
    EXPECT_FALSE(w.Raycast({0, 0, 0}, {0, 0, 1}, 8.9f).has_value());
    EXPECT_FALSE(w.Raycast({0, 0, 0}, {0, 0, -1}).has_value());

    w.SetColliderLayer(nearBox, 5);
    // Clears bit 5 of the mask, the layer the near box was just moved to. The second field keeps
    // triggers included.
    QueryFilter skip5{kDefaultQueryMask & ~(1u << 5), true};
    auto masked = w.Raycast({0, 0, 0}, {0, 0, 1}, INFINITY, skip5);
    ASSERT_TRUE(masked.has_value());
    EXPECT_EQ(masked->collider, farBox);
    EXPECT_NEAR(masked->distance, 19.0f, 1e-4f);
    auto maskedLine = w.Linecast({0, 0, 0}, {0, 0, 30}, skip5);
    ASSERT_TRUE(maskedLine.has_value());
    EXPECT_EQ(maskedLine->collider, farBox);

    // This layer is missing from the default mask, so a plain ray passes through to the far box,
    // while a mask of all layers brings the near one back.
    w.SetColliderLayer(nearBox, kIgnoreRaycastLayer);
    EXPECT_EQ(w.Raycast({0, 0, 0}, {0, 0, 1})->collider, farBox);
    EXPECT_EQ(w.Raycast({0, 0, 0}, {0, 0, 1}, INFINITY, {kAllLayers, true})->collider, nearBox);
}

// One row of the table: a ray, the collider it meets and the surface point expected, given as
// distance and normal. The pose inside `def` is a world pose.
struct ShapeRay {
    const char* name;
    ColliderDef def;
    glm::vec3 origin, dir;
    float distance;
    glm::vec3 normal;
};

class PhysicsShapeRay : public ::testing::TestWithParam<ShapeRay> {};

TEST_P(PhysicsShapeRay, HitsAtTheExactSurface) {
    const ShapeRay& c = GetParam();
    // Once static, once on a body that carries it (compound when it has an offset).
    for (bool onBody : {false, true}) {
        PhysicsWorld w;
        ColliderId id;
        if (onBody) {
            // The body takes over the pose and the collider keeps a default one, so the surface
            // lies at the same place in the world as in the static round and the same expectations
            // hold.
            BodyDef bd;
            bd.type = BodyType::Kinematic;
            bd.pose = c.def.pose;
            BodyId b = w.CreateBody(bd);
            ColliderDef local = c.def;
            local.pose = Pose{};
            id = w.CreateCollider(b, local);
        } else {
            id = w.CreateCollider(kStaticBody, c.def);
        }
        auto hit = w.Raycast(c.origin, c.dir);
        ASSERT_TRUE(hit.has_value()) << c.name << (onBody ? " on body" : "");
        EXPECT_EQ(hit->collider, id);
        EXPECT_NEAR(hit->distance, c.distance, 1e-3f) << c.name;
        ExpectVec(hit->normal, c.normal, 1e-3f);
    }
}

// Takes the definition by value and returns the changed copy, so a table row can be written as one
// expression.
ColliderDef Posed(ColliderDef d, Pose p) {
    d.pose = p;
    return d;
}

// sin 45° = cos 45°, the size of the x and z parts of a unit normal on a face yawed by 45 degrees.
const float kS = std::sqrt(0.5f);

INSTANTIATE_TEST_SUITE_P(
    Shapes, PhysicsShapeRay,
    ::testing::Values(ShapeRay{"box",
                               Posed(BoxDef({1, 2, 3}), At({0, 0, 10})),
                               {0, 0, 0},
                               {0, 0, 1},
                               7,
                               {0, 0, -1}},
                      ShapeRay{"box yawed 45",
                               Posed(BoxDef({1, 1, 1}), At({0, 0, 10}, 45)),
                               {0.2f, 0, 0},
                               {0, 0, 1},
                               10.2f - std::sqrt(2.0f),
                               {kS, 0, -kS}},
                      ShapeRay{"box with centre",
                               Posed(BoxDef({1, 1, 1}, {0, 0, 3}), At({0, 0, 10}, 90)),
                               {-20, 0, 10},
                               {1, 0, 0},
                               22,
                               {-1, 0, 0}},
                      ShapeRay{"box sized",
                               Posed(BoxDefSized({2, 2, 2}), At({0, 5, 0})),
                               {0, 0, 0},
                               {0, 1, 0},
                               4,
                               {0, -1, 0}},
                      ShapeRay{"sphere",
                               Posed(SphereDef(2), At({0, 0, 10})),
                               {0, 0, 0},
                               {0, 0, 1},
                               8,
                               {0, 0, -1}},
                      ShapeRay{"sphere off axis",
                               Posed(SphereDef(2), At({1, 0, 10})),
                               {0, 0, 0},
                               {0, 0, 1},
                               10 - std::sqrt(3.0f),
                               {-0.5f, 0, -std::sqrt(3.0f) / 2}},
                      ShapeRay{"capsule side",
                               Posed(CapsuleDef(0.5f, 3), At({0, 0, 10})),
                               {0, 0.5f, 0},
                               {0, 0, 1},
                               9.5f,
                               {0, 0, -1}},
                      ShapeRay{"capsule cap",
                               Posed(CapsuleDef(0.5f, 3), At({0, 0, 10})),
                               {0, 10, 10},
                               {0, -1, 0},
                               8.5f,
                               {0, 1, 0}},
                      ShapeRay{"capsule lying",
                               Posed(CapsuleDef(0.5f, 3),
                                     Pose{{0, 0, 10},
                                          glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0))}),
                               {0, 0, 0},
                               {0, 0, 1},
                               8.5f,
                               {0, 0, -1}},
                      ShapeRay{"short capsule is a sphere",
                               Posed(CapsuleDef(1, 1), At({0, 0, 10})),
                               {0, 0.5f, 0},
                               {0, 0, 1},
                               10 - std::sqrt(0.75f),
                               {0, 0.5f, -std::sqrt(0.75f)}}),
    [](const auto& info) {
        // gtest accepts letters, digits and underscores in a parameter name, so the spaces have to
        // go.
        std::string n = info.param.name;
        std::replace(n.begin(), n.end(), ' ', '_');
        return n;
    });

// The ray starts in the middle of the first box, which must not be reported. Beyond it come the
// trigger, from z = 5, and the wall, from z = 9.
TEST(PhysicsQueries, RayFromInsideSkipsThatColliderAndTriggersAreOptional) {
    PhysicsWorld w;
    StaticBox(w, {0, 0, 0}, {2, 2, 2});
    ColliderId trigger = StaticBox(w, {0, 0, 6}, {1, 1, 1}, 0, true);
    ColliderId wall = StaticBox(w, {0, 0, 10}, {1, 1, 1});
    auto hit = w.Raycast({0, 0, 0}, {0, 0, 1});
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider, trigger);
    EXPECT_NEAR(hit->distance, 5.0f, 1e-4f);
    // The false in the filter leaves triggers out, so the ray goes on to the wall.
    auto solid = w.Raycast({0, 0, 0}, {0, 0, 1}, INFINITY, {kDefaultQueryMask, false});
    ASSERT_TRUE(solid.has_value());
    EXPECT_EQ(solid->collider, wall);

    std::vector<ColliderId> out;
    w.OverlapSphere({0, 0, 6}, 0.5f, out);
    EXPECT_TRUE(Contains(out, trigger));
    // The same vector is passed again while it still holds the trigger; that it ends up empty
    // shows that a query replaces the old contents instead of adding to them.
    w.OverlapSphere({0, 0, 6}, 0.5f, out, {kDefaultQueryMask, false});
    EXPECT_TRUE(out.empty());
}

// Shapes sit just inside or just outside a radius of 20, so a test by bounding boxes alone would
// give wrong answers. The nearest face of the box at 15 is 14.5 away, that of the box at 25 is
// 24.5 away.
TEST(PhysicsQueries, OverlapSphereIsExact) {
    PhysicsWorld w;
    ColliderId at15 = StaticBox(w, {15, 0, 0}, {0.5f, 0.5f, 0.5f});
    ColliderId at25 = StaticBox(w, {25, 0, 0}, {0.5f, 0.5f, 0.5f});
    ColliderDef ball = SphereDef(1);
    ball.pose = At({0, 0, -20.5f});  // surface 19.5 away
    ColliderId sphere = w.CreateCollider(kStaticBody, ball);
    ColliderDef pill = CapsuleDef(0.5f, 10);
    pill.pose = At({0, 25.1f, 0});  // lower tip at y = 20.1, just out of reach
    ColliderId capsule = w.CreateCollider(kStaticBody, pill);
    // Its AABB reaches into the sphere's AABB, its corner (14.85, 14.85) stays outside.
    ColliderId corner = StaticBox(w, {15.35f, 15.35f, 0}, {0.5f, 0.5f, 0.5f});
    // Well within reach, so its layer is the sole reason for it to be left out.
    ColliderId ignored = StaticBox(w, {0, 0, 5}, {1, 1, 1}, kIgnoreRaycastLayer);

    std::vector<ColliderId> out;
    // The return value is the number of colliders found.
    EXPECT_EQ(w.OverlapSphere({0, 0, 0}, 20.0f, out), 2);
    EXPECT_TRUE(Contains(out, at15));
    EXPECT_TRUE(Contains(out, sphere));
    EXPECT_FALSE(Contains(out, ignored));  // layer 2 is out of the default mask
    EXPECT_FALSE(Contains(out, at25));
    EXPECT_FALSE(Contains(out, capsule));
    EXPECT_FALSE(Contains(out, corner));

    // Raising the centre to y = 0.5 brings the capsule's tip to 19.6, within reach. The corner is
    // still about 20.65 away, and the mask of all layers now admits the ignored box.
    w.OverlapSphere({0, 0.5f, 0}, 20.0f, out, {kAllLayers, true});
    EXPECT_TRUE(Contains(out, capsule));
    EXPECT_TRUE(Contains(out, ignored));
    EXPECT_FALSE(Contains(out, corner));
}

// Covers a static collider and one on a body. No step is taken in between: queries must see the
// change at once.
TEST(PhysicsQueries, DisabledColliderIsNotFoundUntilReenabled) {
    PhysicsWorld w;
    ColliderId box = StaticBox(w, {0, 0, 10}, {1, 1, 1});
    // Without gravity, and never stepped, the body stays in front of its ray. At x = 5 it is also
    // clear of the ray aimed at the static box.
    BodyId body = test::DynamicBody(w, {5, 0, 10}, 1.0f, false);
    ColliderId part = w.CreateCollider(body, BoxDef({1, 1, 1}));
    std::vector<ColliderId> out;
    for (ColliderId c : {box, part}) {
        w.SetColliderEnabled(c, false);
        EXPECT_FALSE(w.IsColliderEnabled(c));
        auto hit = w.Raycast({w.GetPose(c).position.x, 0, 0}, {0, 0, 1});
        // A miss is fine and so is a hit on something else; what may not come back is the disabled
        // collider.
        EXPECT_FALSE(hit && hit->collider == c);
        w.OverlapSphere(w.GetPose(c).position, 0.5f, out);
        EXPECT_FALSE(Contains(out, c));
        w.SetColliderEnabled(c, true);
        hit = w.Raycast({w.GetPose(c).position.x, 0, 0}, {0, 0, 1});
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(hit->collider, c);
        w.OverlapSphere(w.GetPose(c).position, 0.5f, out);
        EXPECT_TRUE(Contains(out, c));
    }
}

TEST(PhysicsQueries, StaticPoseMovesAndBodiesCarryTheirColliders) {
    PhysicsWorld w;
    ColliderId wall = StaticBox(w, {0, 0, 10}, {1, 1, 1});
    // Queries follow without a step: the near face is now at 30 - 1 = 29.
    w.SetPose(wall, At({0, 0, 30}));
    EXPECT_NEAR(w.Raycast({0, 0, 0}, {0, 0, 1})->distance, 29.0f, 1e-4f);
    EXPECT_EQ(w.GetPose(wall).position, glm::vec3(0, 0, 30));

    BodyId body = test::DynamicBody(w, {0, 0, 0}, 1.0f, false);
    ColliderId part = w.CreateCollider(body, BoxDef({1, 1, 1}, {0, 0, 2}));
    fixtures::LogCapture logs;
    logs.ExpectErrors();
    // The call must be refused with one logged problem and leave the collider where its body puts
    // it.
    w.SetPose(part, At({9, 9, 9}));  // attached: moves with its body only
    EXPECT_EQ(logs.Problems(), 1);
    // The yaw of 180 turns the offset (0, 0, 2) into (0, 0, -2), and the half size of 1 brings the
    // near face to z = 12.
    w.SetPose(body, At({0, 0, 15}, 180));  // the centre offset turns with the body: z = 13
    auto hit = w.Raycast({0, 0, 0}, {0, 0, 1});
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider, part);
    EXPECT_NEAR(hit->distance, 12.0f, 1e-3f);
    // The pose of an attached collider is that of its body; the shape's centre offset is not part
    // of it, hence 15 and not 13.
    ExpectVec(w.GetPose(part).position, {0, 0, 15}, 1e-4f);
}

TEST(PhysicsQueries, BoundsAreWorldAabbs) {
    PhysicsWorld w;
    ColliderDef box = BoxDef({1, 2, 3}, {0, 0, 1});
    box.pose = At({10, 0, 0}, 90);  // centre goes to +x, x and z extents swap
    Bounds b = w.ColliderBounds(w.CreateCollider(kStaticBody, box));
    ExpectVec(b.center, {11, 0, 0});
    // Extents are half sizes: the yaw of 90 turns (1, 2, 3) into (3, 2, 1), and size() is double
    // that.
    ExpectVec(b.extents, {3, 2, 1});
    ExpectVec(b.size(), {6, 4, 2});

    ColliderDef yawed = BoxDef({1, 1, 1});
    yawed.pose = At({0, 0, 0}, 45);
    Bounds y = w.ColliderBounds(w.CreateCollider(kStaticBody, yawed));
    // A unit half size at 45° reaches cos 45° + sin 45° = √2 along x and z, while y is untouched
    // by the yaw.
    ExpectVec(y.extents, {std::sqrt(2.0f), 1, std::sqrt(2.0f)});

    BodyId body = test::DynamicBody(w, {0, 5, 0}, 1.0f, false);
    Bounds c = w.ColliderBounds(w.CreateCollider(body, CapsuleDef(0.5f, 3, {1, 0, 0})));
    ExpectVec(c.center, {1, 5, 0});
    // Height 3 counts the caps, so the half height is 1.5 and not 1.5 plus the radius.
    ExpectVec(c.extents, {0.5f, 1.5f, 0.5f});
}

TEST(PhysicsQueries, LayerNames) {
    PhysicsWorld w;
    EXPECT_EQ(w.LayerName(0), "Default");
    EXPECT_EQ(w.LayerName(2), "Ignore Raycast");
    EXPECT_EQ(w.LayerFromName("Ignore Raycast"), 2);
    // An unknown name gives -1 and not layer 0, which is a real layer. Once the name is set, the
    // lookup works both ways.
    EXPECT_EQ(w.LayerFromName("Enemy"), -1);
    EXPECT_TRUE(w.SetLayerName(8, "Enemy"));
    EXPECT_EQ(w.LayerFromName("Enemy"), 8);
    EXPECT_EQ(w.LayerName(8), "Enemy");
    EXPECT_EQ(w.LayerName(40), "");
    EXPECT_EQ(w.LayerFromName(""), -1);
    // All 32 bits except bit 2: the last hex digit b is 1011.
    EXPECT_EQ(kDefaultQueryMask, 0xfffffffbu);
}

}  // namespace
}  // namespace ih
