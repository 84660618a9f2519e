// The overlay's lines for the last casts, built on the CPU.
#if __has_include(<SDL.h>)
#include "app/window/overlay.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/entity.h"
#include "engine/core/world.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/physics_types_register.h"
#include "engine/physics/scene_queries.h"

namespace {

using namespace ih;

struct Seen {
    bool found = false;
    Color color{0};
};

// The line from a to b in the list, and its colour.
Seen FindLine(const LineList& l, const Vec3& a, const Vec3& b) {
    auto near = [](const Vec3& x, const Vec3& y) { return glm::length(x - y) < 1e-4f; };
    for (size_t i = 0; i + 1 < l.vertices.size(); i += 2)
        if (near(l.vertices[i].p, a) && near(l.vertices[i + 1].p, b))
            return {true, l.vertices[i].c};
    return {};
}

TEST(OverlayCasts, HitsEndAtTheHitPointMissesRunFullLengthInAnotherColour) {
    RegisterPhysicsTypes();
    World world;
    InstallPhysics(world);
    Entity* box = world.CreateEntity("Box");
    box->SetPosition({0, 0, 10});
    box->AddComponent<BoxCollider>();
    world.RunFrame(1 / 60.f);

    LineList lines;
    DebugOverlay overlay;
    overlay.CollectLines(world, lines);
    const size_t withoutCasts = lines.lineCount();

    ASSERT_TRUE(Raycast(world, {0, 0, 0}, {0, 0, 1}));
    ASSERT_FALSE(Linecast(world, {4, 0, 0}, {4, 0, 20}));
    overlay.CollectLines(world, lines);
    EXPECT_EQ(lines.lineCount(), withoutCasts + 1 + 3 + 1);  // hit with its cross, miss

    const Seen hit = FindLine(lines, {0, 0, 0}, {0, 0, 9.5f});
    const Seen miss = FindLine(lines, {4, 0, 0}, {4, 0, 20});
    ASSERT_TRUE(hit.found);
    ASSERT_TRUE(miss.found);
    EXPECT_NE(hit.color, miss.color);
    EXPECT_FALSE(FindLine(lines, {0, 0, 0}, {0, 0, 20}).found);  // not drawn past the hit
}

}  // namespace
#endif
