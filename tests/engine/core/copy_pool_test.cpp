// The copy pool: a copy handed back is parked switched off and handed out again, placed and
// switched on, by the next take of its template; foreign and destroyed entities are refused.
#include <gtest/gtest.h>

#include "core_fixtures.h"
#include "engine/core/copy_pool.h"
#include "fixtures/log_capture.h"

using namespace ih;
using namespace coretest;

namespace {

// Gives each test a world with its pool and two loaded templates.
class CopyPools : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTestTypes();
        std::vector<std::string> errs;
        // Two templates with the same content but different names, so a test can tell whether
        // parked copies are kept apart by template.
        for (const char* name : {"Spark", "Smoke"})
            ASSERT_TRUE(lib.AddTemplate(name, json::parse(std::string(R"({"entities": [{"name": ")") + name +
                                                          R"(", "components": [{"type": "Probe"}]}]})"),
                                        std::string("templates/") + name + ".json", errs));
        pool = &CopyPool::Of(world);
        world.RunFrame(1 / 60.f);
    }
    // Dereferences the lookup unchecked, so pass only names that SetUp has loaded.
    const Template& T(const char* name) { return *lib.FindTemplate(name); }
    ContentLibrary lib;
    World world;
    // Points at the world's own pool; the fixture does not delete it.
    CopyPool* pool = nullptr;
};

TEST_F(CopyPools, AGivenCopyIsHandedOutAgainPlacedAndSwitchedOn) {
    EXPECT_EQ(&CopyPool::Of(world), pool) << "one per world";
    Entity* a = pool->Take(T("Spark"), {1, 2, 3}, Quat(1, 0, 0, 0));
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->activeSelf());
    EXPECT_EQ(a->parent(), nullptr);
    Entity* b = pool->Take(T("Spark"), {0, 0, 0}, Quat(1, 0, 0, 0));
    EXPECT_NE(a, b) << "in use: a new copy";
    world.RunFrame(1 / 60.f);
    // One frame has run since the take, so a copy in use is updated like other entities.
    EXPECT_EQ(a->GetComponent<Probe>()->frames, 1);

    EXPECT_TRUE(pool->Give(a));
    EXPECT_TRUE(pool->Give(a)) << "given twice, parked once";
    EXPECT_FALSE(a->activeSelf());
    EXPECT_EQ(pool->parkedCount(), 1);
    // A Spark copy is parked at this point, but a take of Smoke must not receive it.
    EXPECT_NE(pool->Take(T("Smoke"), {0, 0, 0}, Quat(1, 0, 0, 0)), a) << "shelves are per template";
    const Quat turned = EulerToQuat({0, 90, 0});
    EXPECT_EQ(pool->Take(T("Spark"), {5, 0, 5}, turned), a);
    EXPECT_TRUE(a->activeSelf());
    EXPECT_EQ(a->position(), Vec3(5, 0, 5));
    // A quaternion and its negative are the same rotation, so the absolute dot product is
    // compared: 1 means equal.
    EXPECT_NEAR(std::fabs(glm::dot(a->rotation(), turned)), 1.0f, 1e-6f);
    EXPECT_EQ(pool->parkedCount(), 0);
    // Taking a copy removes it from the shelf; otherwise two callers would share one entity.
    EXPECT_NE(pool->Take(T("Spark"), {0, 0, 0}, Quat(1, 0, 0, 0)), a) << "handed out once";
}

TEST_F(CopyPools, ForeignAndDestroyedEntitiesAreNeverHandedOut) {
    // Named like a template but not made by the pool: where an entity came from decides, not its
    // name.
    Entity* own = world.CreateEntity("Spark");
    EXPECT_FALSE(pool->Give(own));
    EXPECT_TRUE(own->activeSelf()) << "left to its owner";
    EXPECT_FALSE(pool->Give(nullptr));

    Entity* parked = pool->Take(T("Spark"), {0, 0, 0}, Quat(1, 0, 0, 0));
    Entity* inUse = pool->Take(T("Spark"), {0, 0, 0}, Quat(1, 0, 0, 0));
    ASSERT_TRUE(pool->Give(parked));
    // Refs read empty once their entity is gone, so the test can check that without touching a
    // dead pointer.
    Ref<Entity> gone(parked), alsoGone(inUse);
    world.Destroy(parked);  // a scene load takes parked copies too
    world.Destroy(inUse);
    // The checks on destroyed entities come after this frame, not straight after Destroy.
    world.RunFrame(1 / 60.f);
    ASSERT_FALSE(gone);
    ASSERT_FALSE(alsoGone);
    EXPECT_EQ(pool->parkedCount(), 0);
    // Checked for being alive rather than for a different address, because a new entity may reuse
    // the freed memory.
    Entity* fresh = pool->Take(T("Spark"), {0, 0, 0}, Quat(1, 0, 0, 0));
    ASSERT_TRUE(fresh);
    EXPECT_TRUE(fresh->IsAlive());
    EXPECT_TRUE(fresh->activeSelf());
}

TEST_F(CopyPools, ATemplateThatDidNotLoadGivesNothing) {
    fixtures::ExpectedErrors expected{"did not load"};
    // Built empty, never filled by a library. Take answers with nullptr, so callers have to check
    // the result.
    Template broken;
    EXPECT_EQ(pool->Take(broken, {0, 0, 0}, Quat(1, 0, 0, 0)), nullptr);
}

}  // namespace
