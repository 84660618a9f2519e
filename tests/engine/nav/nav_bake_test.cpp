/*
 * Bakes navigation meshes directly from triangles and boxes, with no world or entities, and checks
 * where the result can be walked on. Geometry is collected in a NavGeometry and handed with
 * NavBuildSettings to BakeNavMesh, which returns a mesh, or null and a reason in the error string.
 * Meshes are then judged by point samples, path lengths or their serialized bytes. The bytes serve
 * to show that threads change nothing, the path lengths that tile borders cost nothing. City()
 * hands out a ready mesh, while the other tests bake their own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "nav_test_city.h"

namespace ih {
namespace {

using navtest::Box;
using navtest::City;

// Turns the offset by the box's yaw, then moves it to the centre. Yaw leaves height alone, so a
// local y of -centre.y lands on the ground at world height 0 for every box.
glm::vec3 Local(const Box& b, float x, float y, float z) {
    return b.centre + navtest::Yaw(b.yawDegrees) * glm::vec3(x, y, z);
}

TEST(NavBake, WalkableAroundEveryBoxNothingInsideOrOnObstacles) {
    NavMesh& mesh = City();
    for (const Box& b : navtest::Boxes()) {
        SCOPED_TRACE(b.name);
        const float groundY = -b.centre.y;  // box-local height of the ground
        // One point beyond the middle of each side, 1.5 out, which leaves room for the strip that
        // the bake keeps free around obstacles.
        const glm::vec3 around[] = {
            Local(b, b.half.x + 1.5f, groundY, 0), Local(b, -b.half.x - 1.5f, groundY, 0),
            Local(b, 0, groundY, b.half.z + 1.5f), Local(b, 0, groundY, -b.half.z - 1.5f)};
        for (const glm::vec3& p : around) {
            const auto hit = mesh.SamplePosition(p, 0.3f);
            ASSERT_TRUE(hit) << p.x << "," << p.z;
            EXPECT_NEAR(hit->y, 0.0f, 0.25f);
        }
        // The ground under the box is gone.
        EXPECT_FALSE(mesh.SamplePosition(Local(b, 0, groundY, 0), 1.0f));
        const glm::vec3 top = Local(b, 0, b.half.y + 0.1f, 0);
        const auto onTop = mesh.SamplePosition(top, 0.5f);
        // Every box removes the ground beneath it, walkable or not; the flag only decides whether
        // its top can be stood on.
        if (b.walkable) {
            ASSERT_TRUE(onTop);
            EXPECT_NEAR(onTop->y, b.centre.y + b.half.y, 0.25f);
        } else {
            EXPECT_FALSE(onTop);
        }
    }
}

TEST(NavBake, NothingWalkableGivesNoMesh) {
    struct Case {
        const char* name;
        NavGeometry geometry;
        // Part of the expected message, searched for as a substring, so that a case cannot pass by
        // failing for another reason.
        const char* reason;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", NavGeometry{}, "no geometry"});
    {
        NavGeometry g;
        g.AddBox({0, 1, 0}, {5, 1, 5}, navtest::Yaw(0), false);
        cases.push_back({"obstacles only", std::move(g), "no walkable triangles"});
    }
    {
        NavGeometry g;  // a walkable but vertical wall
        const glm::vec3 v[] = {{0, 0, 0}, {0, 5, 0}, {0, 5, 5}, {0, 0, 5}};
        const uint32_t i[] = {0, 1, 2, 0, 2, 3};
        // Flagged walkable, so it gets past the check that stops the case above and fails only
        // once its slope is looked at.
        g.AddTriangles(v, i, true);
        cases.push_back({"too steep", std::move(g), "no walkable area"});
    }
    {
        NavGeometry g;  // ground entirely covered by an obstacle
        navtest::AddGround(g, 5);
        // Larger than the ground (6 against 5), so no walkable rim is left around it.
        g.AddBox({0, 1, 0}, {6, 1, 6}, navtest::Yaw(0), false);
        cases.push_back({"covered", std::move(g), "no walkable area"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_EQ(BakeNavMesh(c.geometry, NavBuildSettings{}, &error), nullptr);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(NavBake, BadSettingsAreRefused) {
    // Each case starts from the defaults and changes one field, so a refusal can only come from
    // that field.
    auto with = [](auto change) {
        NavBuildSettings s;
        change(s);
        return s;
    };
    // NAN makes every ordered comparison false and INFINITY counts as positive, so a plain test
    // for values of zero or less would let both through. With cells of 0.001, a 50 m side alone
    // needs 50,000 cells.
    const NavBuildSettings cases[] = {
        with([](NavBuildSettings& s) { s.cellSize = 0; }),
        with([](NavBuildSettings& s) { s.cellHeight = NAN; }),
        with([](NavBuildSettings& s) { s.tileSize = -1; }),
        with([](NavBuildSettings& s) { s.agentMaxSlope = 120; }),
        with([](NavBuildSettings& s) { s.agentRadius = INFINITY; }),
        with([](NavBuildSettings& s) { s.cellSize = 0.001f; }),  // far too many cells
    };
    const NavGeometry g = navtest::CityGeometry();
    for (const NavBuildSettings& s : cases) {
        std::string error;
        EXPECT_EQ(BakeNavMesh(g, s, &error), nullptr);
        EXPECT_FALSE(error.empty());
    }
}

TEST(NavBake, ThreadCountDoesNotChangeTheMesh) {
    const NavGeometry g = navtest::CityGeometry();
    NavBuildSettings s;
    s.tileSize = 8;  // many small tiles, so that workers finish out of order
    s.threads = 1;
    std::string error;
    auto single = BakeNavMesh(g, s, &error);
    ASSERT_TRUE(single) << error;
    // Guards the test itself: with few tiles there would be little for the threads to finish out
    // of order.
    EXPECT_GT(single->tileCount(), 40);
    const std::vector<uint8_t> expected = single->Serialize();
    for (int threads : {2, 7, 0}) {
        s.threads = threads;
        auto multi = BakeNavMesh(g, s, &error);
        ASSERT_TRUE(multi) << error;
        // A plain comparison inside EXPECT_TRUE keeps a failure from printing both byte arrays.
        EXPECT_TRUE(multi->Serialize() == expected) << threads << " threads";
    }
}

TEST(NavBake, TilesMeetSeamlessly) {
    // Paths across many tile borders are as short as across one big tile.
    const NavGeometry g = navtest::CityGeometry();
    NavBuildSettings small, large;
    small.tileSize = 8;
    large.tileSize = 100;
    std::string error;
    auto a = BakeNavMesh(g, small, &error);
    auto b = BakeNavMesh(g, large, &error);
    ASSERT_TRUE(a && b) << error;
    // A single tile has no inner borders, which makes this mesh the reference for the other.
    EXPECT_EQ(b->tileCount(), 1);
    // Opposite corners, 50 m apart on both axes, so with 8 m tiles the path crosses at least six
    // borders each way.
    const glm::vec3 from(-25, 0, 25), to(25, 0, -25);
    const auto la = a->PathLength(from, to), lb = b->PathLength(from, to);
    ASSERT_TRUE(la && lb);
    EXPECT_NEAR(*la, *lb, 0.5f);
}

TEST(NavGeometry, BadTrianglesAreRefusedWhole) {
    NavGeometry g;
    const glm::vec3 v[] = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    // Three vertices allow indices 0 to 2, so 3 is the first one out of range.
    const uint32_t outOfRange[] = {0, 1, 3};
    const uint32_t notTriangles[] = {0, 1};
    const glm::vec3 nan[] = {{0, 0, 0}, {0, NAN, 1}, {1, 0, 0}};
    const uint32_t ok[] = {0, 1, 2};
    EXPECT_FALSE(g.AddTriangles(v, outOfRange, true));
    EXPECT_FALSE(g.AddTriangles(v, notTriangles, true));
    EXPECT_FALSE(g.AddTriangles(nan, ok, true));
    EXPECT_EQ(g.triangleCount(), 0u);
    // Vertices are checked besides the triangle count, since a call that copied them before
    // looking at the indices would leave them behind.
    EXPECT_TRUE(g.Vertices().empty());
    EXPECT_TRUE(g.AddTriangles(v, ok, true));
    EXPECT_EQ(g.triangleCount(), 1u);
}

// A closed obstacle mesh given as triangles: hollow unless marked solid.
TEST(NavBake, SolidMeshesHaveNoFloorInside) {
    // Builds an eight-sided prism of radius 4 and height 4. Corner i has its bottom vertex at
    // index 2i and its top vertex at 2i + 1. The lambda must return void because ASSERT_TRUE
    // leaves it with a bare return.
    auto prism = [](NavGeometry& g, bool solid) {
        std::vector<glm::vec3> v;
        std::vector<uint32_t> idx;
        const int n = 8;
        for (int i = 0; i < n; ++i) {
            const float a = 2.0f * std::numbers::pi_v<float> * i / n;
            v.push_back({4 * std::cos(a), 0, 4 * std::sin(a)});
            v.push_back({4 * std::cos(a), 4, 4 * std::sin(a)});
        }
        for (int i = 0; i < n; ++i) {
            // The modulo closes the ring: for i = 7, b0 is 14 and b1 wraps to 0.
            const uint32_t b0 = 2 * i, t0 = b0 + 1, b1 = 2 * ((i + 1) % n), t1 = b1 + 1;
            idx.insert(idx.end(), {b0, t0, t1, b0, t1, b1});  // sides
            // The caps are fans from vertices 0 and 1. The first and last side touch those
            // vertices themselves and would give triangles with a repeated corner, so six are left
            // for each cap. Top and bottom are wound in opposite directions so that both face
            // outward.
            if (i > 0 && i < n - 1) {
                idx.insert(idx.end(), {1, t1, t0});  // top
                idx.insert(idx.end(), {0, b0, b1});  // bottom
            }
        }
        ASSERT_TRUE(g.AddTriangles(v, idx, false, solid));
    };
    for (bool solid : {false, true}) {
        NavGeometry g;
        navtest::AddGround(g, 15);
        prism(g, solid);
        std::string error;
        auto mesh = BakeNavMesh(g, NavBuildSettings{}, &error);
        ASSERT_TRUE(mesh) << error;
        // The walls are at least 3.7 from the centre, so a search of 1 cannot find the ground
        // outside. A hit means floor inside the prism, expected only when it is hollow.
        EXPECT_EQ(mesh->SamplePosition({0, 0, 0}, 1.0f).has_value(), !solid) << solid;
        // Ground outside the prism has to remain in both cases, or an empty result at the centre
        // would prove nothing.
        EXPECT_TRUE(mesh->SamplePosition({7, 0, 0}, 0.5f));
    }
}

}  // namespace
}  // namespace ih
