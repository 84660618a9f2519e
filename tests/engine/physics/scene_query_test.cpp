// Casts and overlaps at entity level: layers, triggers, activation.
#include <gtest/gtest.h>

#include <algorithm>

#include "physics_scene.h"

namespace ih {
namespace {

using test::PhysicsScene;

// All four boxes stand on one ray, so only the mask and the trigger setting decide which of them a
// cast reports. Each reaches half a unit towards the origin: a box at z 10 is hit at 9.5.
class SceneQueries : public PhysicsScene {
protected:
    // Along +Z from the origin: Near (z 10, layer 8 "Props"), Sensor (trigger, z 5),
    // Hidden (z 3, layer 2 "Ignore Raycast"), Far (z 20).
    void SetUp() override {
        // The base goes first: the boxes below are made with what it sets up.
        PhysicsScene::SetUp();
        LayerMask::SetLayerName(8, "Props");
        nearBox = Box("Near", {0, 0, 10});
        nearBox->SetLayer(8);
        sensor = Box("Sensor", {0, 0, 5});
        sensor->GetComponent<BoxCollider>()->isTrigger = true;
        hidden = Box("Hidden", {0, 0, 3});
        hidden->SetLayer(kIgnoreRaycastLayer);
        farBox = Box("Far", {0, 0, 20});
    }
    // Unset until SetUp runs; each test gets a fresh fixture with its own four.
    Entity *nearBox, *sensor, *hidden, *farBox;
};

struct CastCase {
    const char* name;
    uint32_t mask;
    QueryTriggers triggers;
    const char* expect;  // entity hit, "" for none
    // From the origin to the box's near face, so its z less 0.5. Not read when no hit is expected.
    float distance;
};

class Casts : public SceneQueries, public ::testing::WithParamInterface<CastCase> {};

// Runs each case twice, as an endless ray and as a line, which must agree. The line ends at z 30,
// past Far's back face at 20.5, so its length never changes the outcome.
TEST_P(Casts, RayAndLineFindTheNearestPassingCollider) {
    const CastCase& c = GetParam();
    auto ray = Raycast(world, {0, 0, 0}, {0, 0, 1}, INFINITY, c.mask, c.triggers);
    auto line = Linecast(world, {0, 0, 0}, {0, 0, 30}, c.mask, c.triggers);
    // Returning here keeps the checks below from reading through an empty result.
    if (!*c.expect) {
        EXPECT_FALSE(ray);
        EXPECT_FALSE(line);
        return;
    }
    ASSERT_TRUE(ray);
    ASSERT_TRUE(line);
    EXPECT_EQ(ray->entity->name(), c.expect);
    EXPECT_EQ(ray->collider, ray->entity->GetComponent<BoxCollider>());
    EXPECT_EQ(ray->rigidbody, nullptr);
    EXPECT_NEAR(ray->distance, c.distance, 1e-4f);
    // The ray leaves the origin along +Z, so the hit point's z is the distance itself, and the
    // face it meets points back along −Z.
    EXPECT_NEAR(ray->point.z, c.distance, 1e-4f);
    EXPECT_NEAR(ray->normal.z, -1, 1e-4f);
    EXPECT_EQ(line->entity, ray->entity);
    EXPECT_NEAR(line->distance, c.distance, 1e-4f);
}

// Each case strips away the nearer boxes. The default mask lacks layer 2, so Hidden at 2.5 is
// passed over and Sensor answers at 4.5. Ignoring triggers moves the hit on to Near at 9.5, and
// dropping layer 8 as well leaves Far at 19.5. The lambda supplies the test names, which gtest
// needs to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Table, Casts,
                         ::testing::Values(CastCase{"DefaultHitsTheTrigger", LayerMask::kDefault,
                                                    QueryTriggers::Collide, "Sensor", 4.5f},
                                           CastCase{"TriggersIgnored", LayerMask::kDefault,
                                                    QueryTriggers::Ignore, "Near", 9.5f},
                                           CastCase{"AllLayersHitIgnoreRaycast", LayerMask::kAll,
                                                    QueryTriggers::Collide, "Hidden", 2.5f},
                                           CastCase{"OnlyProps", 1u << 8, QueryTriggers::Collide,
                                                    "Near", 9.5f},
                                           CastCase{"NoProps", LayerMask::kDefault & ~(1u << 8),
                                                    QueryTriggers::Ignore, "Far", 19.5f},
                                           CastCase{"EmptyMask", 0, QueryTriggers::Collide, "", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Hidden's face lies at 2.5, so a reach of 2.4 misses it and 2.6 finds it. The line from 11 to 19
// fits in the gap between Near's back at 10.5 and Far's front at 19.5.
TEST_F(SceneQueries, LimitedRaysAndShortLinesStopShort) {
    EXPECT_FALSE(Raycast(world, {0, 0, 0}, {0, 0, 1}, 2.4f, LayerMask::kAll));
    EXPECT_TRUE(Raycast(world, {0, 0, 0}, {0, 0, 1}, 2.6f, LayerMask::kAll));
    EXPECT_FALSE(Linecast(world, {0, 0, 11}, {0, 0, 19}));
    EXPECT_FALSE(Raycast(world, {0, 0, 0}, {0, 0, 0}));  // no direction: a warning, no hit
}

TEST_F(SceneQueries, LayerNamesAndMasks) {
    EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
    EXPECT_EQ(LayerMask::NameToLayer("Ignore Raycast"), 2);
    EXPECT_EQ(LayerMask::NameToLayer("Props"), 8);
    EXPECT_EQ(LayerMask::NameToLayer("Nope"), -1);
    EXPECT_EQ(LayerMask::LayerToName(8), "Props");
    EXPECT_EQ(LayerMask::GetMask({"Default", "Props"}), (1u << 0) | (1u << 8));
    fixtures::LogCapture log;
    log.ExpectErrors();
    // An unknown name adds no bit and is reported once, while the known name beside it still
    // counts.
    EXPECT_EQ(LayerMask::GetMask({"Props", "Nope"}), 1u << 8);
    EXPECT_EQ(log.Problems(), 1);
    EXPECT_EQ(LayerMask::kDefault, ~(1u << 2));
}

// The ray starts at z 15, behind Near, so Far is the only box ahead. Once Far is on layer 2, a
// cast that gives no mask must find nothing.
TEST_F(SceneQueries, AnEntityChangingLayerIsFilteredFromTheNextStep) {
    farBox->SetLayer(kIgnoreRaycastLayer);
    Run(0.05f);
    auto hit = Raycast(world, {0, 0, 15}, {0, 0, 1});
    EXPECT_FALSE(hit);
}

// Colliders follow only what the world's changed list names: moves of an ancestor, after a
// long rest, and entities that move and go within one frame.
TEST_F(SceneQueries, IdleCollidersFollowTheirParentAndMovedThenDestroyedOnesGo) {
    Entity* group = world.CreateEntity("Group");
    Entity* child = Box("Child", {0, 0, 30});
    child->SetParent(group);
    Run(1.0f);
    // Names the first solid box met along +Z at a given x, or "-" for none. All layers count, so
    // at x 0 that is Hidden.
    auto hitAt = [&](float x) {
        auto hit = Raycast(world, {x, 0, 0}, {0, 0, 1}, INFINITY, LayerMask::kAll,
                           QueryTriggers::Ignore);
        return hit ? hit->entity->name() : std::string("-");
    };
    EXPECT_EQ(hitAt(40), "-");
    // Only the parent is moved. Its child at z 30 must be carried along to (40, 0, 30).
    group->SetPosition({40, 0, 0});
    Run(0.05f);
    EXPECT_EQ(hitAt(40), "Child");
    EXPECT_EQ(hitAt(0), "Hidden");

    Entity* brief = Box("Brief", {60, 0, 5});
    Run(0.05f);
    // Brief has been through a step by now, so its collider exists when the move and the
    // destruction fall together before the next one.
    brief->SetPosition({60, 0, 6});
    world.Destroy(brief);
    Run(0.05f);
    EXPECT_EQ(hitAt(60), "-");
    // The four boxes of SetUp and Child.
    EXPECT_EQ(system->colliderCount(), 5);
}

TEST_F(SceneQueries, OverlapSphereFindsWhatItTouches) {
    Entity* at15 = Box("At15", {0, 0, -15});
    Box("At25", {0, 0, -25});
    Entity* ball = world.CreateEntity("Ball");
    ball->SetPosition({15, 0, 0});
    ball->AddComponent<SphereCollider>()->radius = 0.5f;
    // A collider counts when any part of it lies within the radius: Far is centred at 20 but
    // starts at 19.5, while At25 starts at 24.5. The names are sorted so that the check doesn't
    // depend on the order of results.
    std::vector<Collider*> found = OverlapSphere(world, {0, 0, 0}, 20);
    std::vector<std::string> names;
    for (Collider* c : found) names.push_back(c->entity()->name());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"At15", "Ball", "Far", "Hidden", "Near", "Sensor"}));
    std::vector<Collider*> out;
    // This form returns the count and fills the caller's vector from the front, so one vector
    // serves several calls.
    EXPECT_EQ(OverlapSphere(world, {0, 0, 0}, 20, out, 1u << 8), 1);
    EXPECT_EQ(out[0]->entity(), nearBox);
    EXPECT_EQ(OverlapSphere(world, {0, 0, 0}, 20, out, LayerMask::kAll, QueryTriggers::Ignore), 5);
    // The sphere spans z −19 to −15 and so reaches into At15 (−15.5 to −14.5) but not At25.
    EXPECT_EQ(OverlapSphere(world, {0, 0, -17}, 2, out), 1);
    EXPECT_EQ(out[0]->entity(), at15);
}

TEST_F(SceneQueries, DeactivatedEntitiesAndDisabledCollidersLetRaysPass) {
    // Child's face at 0.5 comes before Hidden's at 2.5, so the answer tells whether Child's
    // collider takes part.
    auto first = [&] {
        auto hit =
            Raycast(world, {0, 0, 0}, {0, 0, 1}, INFINITY, LayerMask::kAll, QueryTriggers::Ignore);
        return hit ? hit->entity->name() : std::string("-");
    };
    Entity* group = world.CreateEntity("Group");
    Entity* child = Box("Child", {0, 0, 1});
    child->SetParent(group);
    Run(0.05f);
    EXPECT_EQ(first(), "Child");
    group->SetActive(false);
    EXPECT_EQ(first(), "Hidden") << "at once, without a step";
    // Steps run while the group is inactive must not bring the child's collider back.
    Run(0.5f);
    EXPECT_EQ(first(), "Hidden");
    group->SetActive(true);
    EXPECT_EQ(first(), "Child");
    child->GetComponent<BoxCollider>()->SetEnabled(false);
    EXPECT_EQ(first(), "Hidden");
    child->GetComponent<BoxCollider>()->SetEnabled(true);
    EXPECT_EQ(first(), "Child");
    world.Destroy(child);
    // Unlike the switches above, destruction is checked after a step.
    Run(0.05f);
    EXPECT_EQ(first(), "Hidden");
    EXPECT_EQ(system->colliderCount(), 4);
}

}  // namespace
}  // namespace ih
